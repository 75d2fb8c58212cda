/*
 * Turns the arguments after the program name into a filled CommandLine, or into one line of error
 * text. parseCommandLine walks the arguments and hands each option to takeOption, which tries a
 * table of flags and then a table of options with a value, where each row points to the function
 * that checks and stores its value. Arguments that are no options are gathered and get their
 * meaning after the walk, and checkCombinations then judges the options as a set. The error string
 * is the shared signal: the walk goes on only while it is empty, and an empty one at the end means
 * success.
 */
#include "core/command_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>

#include "state/text_pool.h"

namespace formulon {
namespace {

// Stores the value of an option; false when the value is not one the option takes.
using TakeValue = bool (*)(CommandLine& options, const std::string& value);

// The field is a template argument, so each file option gets a plain function of its own that fits
// TakeValue and can stand in the constexpr table.
template <std::string CommandLine::*field>
bool takeFileName(CommandLine& options, const std::string& value) {
  options.*field = value;
  // An empty name, as in "--keys=", is refused, because the checks further down read an empty
  // field as an option that was not given.
  return !value.empty();
}

// Appends instead of replacing, so -e and -b can be repeated and mixed and keep their order. Any
// text is accepted here, an empty one too, and "-" is stored as it stands.
template <ShellLine::Kind kind>
bool takeShellLine(CommandLine& options, const std::string& value) {
  options.shellLines.push_back(ShellLine{kind, value});
  return true;
}

// A byte count: digits, optionally followed by K (1024) or M (1024 * 1024); nothing when the text
// is not one or the count does not fit.
std::optional<std::int64_t> byteCount(std::string_view text) {
  std::int64_t unit = 1;
  if (!text.empty() && (text.back() == 'K' || text.back() == 'k')) unit = 1024;
  if (!text.empty() && (text.back() == 'M' || text.back() == 'm')) unit = 1024 * 1024;
  // Only a recognised suffix changes the unit, so a unit above 1 means there is one letter to cut.
  // "16K" becomes "16" with unit 1024 and gives 16384; "K" alone becomes empty and is refused
  // below.
  if (unit > 1) text.remove_suffix(1);
  std::int64_t count = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), count);
  // from_chars stops at the first character it cannot use, so the end must be compared too: "12x"
  // and "1.5M" parse a leading number but do not reach the end of the text.
  if (text.empty() || failure != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  // Divides the limit instead of multiplying the count, as a signed product that overflows is
  // undefined. With M the largest count let through is 8796093022207; one more is refused.
  if (count > std::numeric_limits<std::int64_t>::max() / unit) return std::nullopt;
  return count * unit;
}

// Nothing is stored unless the whole value is good, so a refused size leaves the default capacity
// in place.
bool takeTextMemory(CommandLine& options, const std::string& value) {
  const std::optional<std::int64_t> bytes = byteCount(value);
  if (!bytes || *bytes < SmallestTextMemory) return false;
  options.textMemoryBytes = *bytes;
  return true;
}

bool takeTimeLimit(CommandLine& options, const std::string& value) {
  char* end = nullptr;
  const double seconds = std::strtod(value.c_str(), &end);
  // An empty text must be tested by itself, since strtod then stops at the terminator as it does
  // after a full number. "10s" fails on the character left over, "1e999" and "inf" on isfinite,
  // and "nan" there too, before the comparison with 0.
  if (value.empty() || *end != '\0' || !std::isfinite(seconds) || seconds <= 0) return false;
  options.timeLimit = seconds;
  return true;
}

bool takeDigits(CommandLine& options, const std::string& value) {
  int digits = 0;
  const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), digits);
  // A number too large for an int is caught here as a from_chars failure; one that fits but lies
  // outside the range, such as 100001, is caught by the next test.
  if (value.empty() || failure != std::errc() || end != value.data() + value.size()) return false;
  if (digits < 0 || digits > MostDigits) return false;
  // The field is an optional, so 0 decimals still counts as given when checkCombinations looks at
  // it.
  options.digits = digits;
  return true;
}

bool takeFormat(CommandLine& options, const std::string& value) {
  if (value != "plain" && value != "json") return false;
  // "plain" stores the same value as the default, so later checks cannot tell it from no --format
  // at all.
  options.format = value == "json" ? ShellFormat::Json : ShellFormat::Plain;
  return true;
}

struct ValueOption {
  std::string_view name;
  // Also completes the sentence "option NAME needs ...", so it has to read as a noun phrase.
  std::string_view needs;  // what the message on a missing or bad value asks for
  TakeValue take;
};

// The limits in the texts are written by hand and have to follow MostDigits and
// SmallestTextMemory. The order of the rows does not matter for names that begin alike: takeValue
// lets "--screen" pass over "--screen-attrs".
constexpr auto ValueOptions = std::to_array<ValueOption>({
    {"--keys", "a file name", takeFileName<&CommandLine::keysFile>},
    {"--screen", "a file name", takeFileName<&CommandLine::screenFile>},
    {"--screen-attrs", "a file name", takeFileName<&CommandLine::screenAttrsFile>},
    {"--screen-state", "a file name", takeFileName<&CommandLine::screenStateFile>},
    {"--sounds", "a file name", takeFileName<&CommandLine::soundsFile>},
    {"-e", "a formula", takeShellLine<ShellLine::Kind::Formula>},
    {"-b", "a big-number command", takeShellLine<ShellLine::Kind::BigNumber>},
    {"--print", "a file name", takeFileName<&CommandLine::printFile>},
    {"--time-limit", "a number of seconds above 0", takeTimeLimit},
    {"--digits", "a number of decimals from 0 to 100000", takeDigits},
    {"--format", "plain or json", takeFormat},
    {"--text-memory", "a size of at least 16384 bytes (a number, or with K or M)", takeTextMemory},
});

struct FlagOption {
  std::string_view name;
  bool CommandLine::*field;
};

// The size is spelled out, so a new row needs a larger number here; with more rows than that the
// table does not compile.
constexpr std::array<FlagOption, 7> FlagOptions = {{
    {"--quiet", &CommandLine::quiet},
    {"--ext", &CommandLine::extMode},
    {"--factor", &CommandLine::factor},
    {"--recalculate", &CommandLine::recalculate},
    {"--help", &CommandLine::help},
    {"-h", &CommandLine::help},
    {"--version", &CommandLine::version},
}};

// Takes the value of an option given as "--name VALUE" or, for a long name, "--name=VALUE";
// false when the argument is not that option. index moves past a separate value.
bool takeValue(const std::vector<std::string>& arguments, std::size_t& index,
               const ValueOption& option, CommandLine& options, std::string& error) {
  // A view into the argument itself, which stays valid when index moves on to the value.
  const std::string_view argument = arguments[index];
  if (!argument.starts_with(option.name)) return false;
  const std::string_view rest = argument.substr(option.name.size());
  const bool longName = option.name.starts_with("--");
  // What follows the name must be nothing or, for a long name, "=". So "--screen-attrs" is not
  // taken for "--screen" (the rest is "-attrs"), and "-e=1" or "-e1" matches no option.
  if (!rest.empty() && (rest.front() != '=' || !longName)) return false;
  std::string value;
  if (!rest.empty()) {
    // Only the first "=" is cut: "--keys=a=b" gives the name "a=b".
    value = rest.substr(1);
  } else if (index + 1 < arguments.size()) {
    // The next argument is the value whatever it looks like, which lets "-e -" and a formula with
    // a leading minus through. Moving index keeps the caller's loop from reading it again as an
    // option.
    value = arguments[++index];
  } else {
    error = "option " + std::string(option.name) + " needs " + std::string(option.needs);
    // True means that the option was recognised, even though it failed; with false, takeOption
    // would go on and replace this message by "unknown option".
    return true;
  }
  if (!option.take(options, value)) {
    error = "option " + std::string(option.name) + " needs " + std::string(option.needs);
  }
  return true;
}

// Flags need an exact match, so "--quiet=1" falls through both tables and is reported as unknown.
// On return index stands on the last argument used, and the loop in parseCommandLine steps past
// it.
void takeOption(const std::vector<std::string>& arguments, std::size_t& index, CommandLine& options,
                std::string& error) {
  for (const FlagOption& flag : FlagOptions) {
    if (arguments[index] == flag.name) {
      options.*flag.field = true;
      return;
    }
  }
  for (const ValueOption& option : ValueOptions) {
    if (takeValue(arguments, index, option, options, error)) return;
  }
  error = "unknown option " + arguments[index] + " (try --help)";
}

constexpr std::string_view ExtOutsideLines = "--ext applies only to -e, -b and --print";

// The shell runs without the screen, the key script and the working file.
void checkCombinations(const CommandLine& options, std::string& error) {
  // The options that belong to a run with the screen. --quiet and --text-memory are left out, so
  // they go with either kind of run.
  const bool screenRun = !options.keysFile.empty() || !options.screenFile.empty() ||
                         !options.screenAttrsFile.empty() || !options.screenStateFile.empty() ||
                         !options.soundsFile.empty() || !options.workFile.empty() ||
                         options.recalculate;
  // The first test that holds gives the message, so a command line with several conflicts reports
  // just one.
  if (!options.printFile.empty() && !options.shellLines.empty()) {
    error = "--print cannot be combined with -e or -b";
  } else if (options.factor && (!options.printFile.empty() || !options.shellLines.empty())) {
    error = "--factor cannot be combined with -e, -b or --print";
  } else if (options.factor && options.extMode) {
    // Needs its own test: --factor counts as a run from the shell, so the later test of --ext
    // would let the pair through.
    error = ExtOutsideLines;
  } else if (runsFromShell(options) && screenRun) {
    error =
        "-e, -b, --print and --factor cannot be combined with --keys, --screen, "
        "--screen-attrs, --screen-state, --sounds, --recalculate or a working file";
  } else if (options.timeLimit && !runsFromShell(options)) {
    // Tests whether a limit was given, not its value.
    error = "--time-limit applies only to -e, -b, --print and --factor";
  } else if (options.format != ShellFormat::Plain && !runsFromShell(options)) {
    error = "--format applies only to -e, -b, --print and --factor";
  } else if (options.extMode && !runsFromShell(options)) {
    // none_of is true for an empty list, so this also refuses --digits with --print, with --factor
    // or in a run with the screen.
    error = ExtOutsideLines;
  } else if (options.digits && std::none_of(options.shellLines.begin(), options.shellLines.end(),
                                            [](const ShellLine& line) {
                                              return line.kind == ShellLine::Kind::BigNumber;
                                            })) {
    error = "--digits applies only to -b";
  }
}

}  // namespace

// --factor counts even without numbers, as its words may then come from standard input.
bool runsFromShell(const CommandLine& options) {
  return !options.shellLines.empty() || !options.printFile.empty() || options.factor;
}

// Expects error to be empty: with a text already in it no argument is read and the result is
// false. After a failure options may be partly filled.
bool parseCommandLine(const std::vector<std::string>& arguments, CommandLine& options,
                      std::string& error) {
  bool optionsEnded = false;
  std::vector<std::string> operands;
  for (std::size_t index = 0; index < arguments.size() && error.empty(); ++index) {
    const std::string& argument = arguments[index];
    // Only the first "--" ends the options; a second one is an operand. In "--factor -- -7" it
    // makes -7 a number instead of an unknown option.
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
      takeOption(arguments, index, options, error);
    } else {
      operands.push_back(argument);
    }
  }
  if (!error.empty()) return false;
  // Decided after the walk, because --factor may come behind its numbers, as in "12 --factor". The
  // numbers never reach workFile, which checkCombinations would refuse beside --factor.
  if (options.factor) {
    options.factorNumbers = std::move(operands);
  } else if (operands.size() > 1) {
    error = "more than one working file given: " + operands[1];
  } else if (!operands.empty()) {
    options.workFile = operands.front();
  }
  // Skipped after a surplus working file, so that its message is not overwritten.
  if (error.empty()) checkCombinations(options, error);
  return error.empty();
}

// One literal joined from adjacent pieces, so each row needs its own line break. The options,
// defaults and limits are repeated by hand: a change to the tables, to DefaultTimeLimit or to
// MostDigits has to be made here as well.
std::string usageText() {
  return "usage: formulon [options] [WORKFILE]\n"
         "       formulon [-e FORMULA | -b COMMAND]... [--ext] [--digits N]\n"
         "                [--format json] [--time-limit SECONDS]\n"
         "       formulon --print FILE [--ext] [--format json] [--time-limit SECONDS]\n"
         "       formulon --factor [NUMBER...] [--format json] [--time-limit SECONDS]\n"
         "A keyboard-driven formula calculator for the terminal.\n"
         "\n"
         "WORKFILE              the working file (used when longer than 3 characters);\n"
         "                       default TALLY.FML, looked for in the current directory,\n"
         "                       then in the program's directory\n"
         "\n"
         "options:\n"
         "  --keys FILE          play the keys of a key script, without a terminal; when\n"
         "                       the script runs out the program ends without saving\n"
         "  --screen FILE        at the end, write the work page as 25 lines of 80\n"
         "                       characters\n"
         "  --screen-attrs FILE  at the end, write the work page's colour attributes in\n"
         "                       hex\n"
         "  --screen-state FILE  at the end, write the page shown and the cursor (row,\n"
         "                       column, shape, visibility), then the rows of the page\n"
         "  --sounds FILE        write one line per sound cue (beep, tone HZ TICKS,\n"
         "                       play MACRO)\n"
         "  --text-memory BYTES  the capacity of the text memory that holds every text,\n"
         "                       in bytes or with K or M (at least 16384; default a\n"
         "                       quarter of the physical memory, at least 64M and at\n"
         "                       most 4096M)\n"
         "  --recalculate        evaluate every line of the sheet from the top at\n"
         "                       start-up, as Alt+A does, so that every line shows its\n"
         "                       value\n"
         "  --quiet              no bell\n"
         "  -h, --help           show this text\n"
         "  --version            show the version\n"
         "\n"
         "from the shell (no screen; no working file is written):\n"
         "  -e FORMULA           evaluate FORMULA as Enter does and print its value;\n"
         "                       formulas go one below the other on a fresh sheet and\n"
         "                       share registers\n"
         "  -b COMMAND           run a big-number command as Ctrl+Enter does and print\n"
         "                       its answer line, which is the line above the next\n"
         "                       command; a line that starts with no operator is a\n"
         "                       number for the next\n"
         "  -e -, -b -           the same for every line of standard input; blank and\n"
         "                       comment lines print nothing; past 2001 lines a fresh\n"
         "                       sheet goes on, with the registers kept\n"
         "  --print FILE         evaluate every line of the working file FILE from the\n"
         "                       top, as Enter does, and print each line's text and value\n"
         "  --ext                read the long function names (sin, sqr, ln ...), as\n"
         "                       Alt+E does\n"
         "  --digits N           write the operand of every -b command (but !, f and the\n"
         "                       line fetch) and number with N decimals (0 to 100000),\n"
         "                       which sets the answer's precision\n"
         "  --factor [NUMBER...] write the prime factors of each number (or of each word\n"
         "                       of standard input) as factor(1) does: N: p1 p2 p2 p3\n"
         "  --format json        write one JSON object a line on standard output instead:\n"
         "                       the line's number, its text, the value printed (or\n"
         "                       null), the sound cues, the notes and whether it is ok\n"
         "  --time-limit SECONDS stop a line (a number to factorise) that runs longer, as\n"
         "                       F1 stops it (default 10)\n"
         "\n"
         "keys beyond those of the F1 page:\n"
         "  Alt+U, Alt+Y         undo the last change to the sheet, redo it\n"
         "  Alt+W, Alt+L         copy the line's value (all its digits), its text, to the\n"
         "                       clipboard by OSC 52 (tmux needs its set-clipboard on)\n"
         "  Alt+A                recalculate: every line from the top, as Enter does; F1\n"
         "                       stops it\n"
         "\n"
         "exit status:\n"
         "  0  every line gave its answer\n"
         "  1  a line from the shell failed, with a note on standard error: a character,\n"
         "     bracket or label the evaluation could not use, a value it had to limit (an\n"
         "     exponent, a factorial, a negative argument), the loop limit, the time\n"
         "     limit, a jump to a label, a big-number answer that is no number,\n"
         "     characters dropped from an operand, a number no command follows, a line\n"
         "     that is not UTF-8 or has a character code page 437 lacks, a word of\n"
         "     --factor that is no number or a number it could not finish within the\n"
         "     time limit; the text memory was full; the output could not be written; the\n"
         "     working file could not be saved, or the terminal could not be used\n"
         "  2  bad usage: an unknown option, a missing or bad value, options that do not\n"
         "     go together, a file that cannot be read\n";
}

}  // namespace formulon
