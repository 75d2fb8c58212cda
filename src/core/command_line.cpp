#include "core/command_line.h"

#include <array>
#include <string_view>

namespace formulon {
namespace {

struct ValueOption {
  std::string_view name;
  std::string CommandLine::*field;
};

constexpr std::array<ValueOption, 5> ValueOptions = {{
    {"--keys", &CommandLine::keysFile},
    {"--screen", &CommandLine::screenFile},
    {"--screen-attrs", &CommandLine::screenAttrsFile},
    {"--screen-state", &CommandLine::screenStateFile},
    {"--sounds", &CommandLine::soundsFile},
}};

struct FlagOption {
  std::string_view name;
  bool CommandLine::*field;
};

constexpr std::array<FlagOption, 4> FlagOptions = {{
    {"--quiet", &CommandLine::quiet},
    {"--help", &CommandLine::help},
    {"-h", &CommandLine::help},
    {"--version", &CommandLine::version},
}};

// Takes the value of an option given as "--name=VALUE" or as "--name VALUE"; false when the
// argument is not that option. index moves past a separate value.
bool takeValue(const std::vector<std::string>& arguments, std::size_t& index,
               const ValueOption& option, CommandLine& options, std::string& error) {
  const std::string_view argument = arguments[index];
  if (!argument.starts_with(option.name)) return false;
  const std::string_view rest = argument.substr(option.name.size());
  if (!rest.empty() && rest.front() != '=') return false;
  std::string& value = options.*option.field;
  if (!rest.empty()) {
    value = rest.substr(1);
  } else if (index + 1 < arguments.size()) {
    value = arguments[++index];
  } else {
    error = "option " + std::string(option.name) + " needs a file name";
    return true;
  }
  if (value.empty()) error = "option " + std::string(option.name) + " needs a file name";
  return true;
}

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

}  // namespace

bool parseCommandLine(const std::vector<std::string>& arguments, CommandLine& options,
                      std::string& error) {
  bool optionsEnded = false;
  bool haveWorkFile = false;
  for (std::size_t index = 0; index < arguments.size() && error.empty(); ++index) {
    const std::string& argument = arguments[index];
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
      takeOption(arguments, index, options, error);
    } else if (haveWorkFile) {
      error = "more than one working file given: " + argument;
    } else {
      options.workFile = argument;
      haveWorkFile = true;
    }
  }
  return error.empty();
}

std::string usageText() {
  return "usage: formulon [options] [WORKFILE]\n"
         "A keyboard-driven formula calculator for the terminal.\n"
         "\n"
         "WORKFILE             the working file (used when longer than 3 characters);\n"
         "                     default TALLY.FML, looked for in the current directory,\n"
         "                     then in the program's directory\n"
         "\n"
         "options:\n"
         "  --keys FILE         play the keys of a key script, without a terminal; when the\n"
         "                      script runs out the program ends without saving\n"
         "  --screen FILE       at the end, write the work page as 25 lines of 80 characters\n"
         "  --screen-attrs FILE at the end, write the work page's colour attributes in hex\n"
         "  --screen-state FILE at the end, write the page shown and the cursor (row, column,\n"
         "                      shape, visibility), then the rows of the page shown\n"
         "  --sounds FILE       write one line per sound cue (beep, tone HZ TICKS, play MACRO)\n"
         "  --quiet             no bell\n"
         "  --help              show this text\n"
         "  --version           show the version\n";
}

}  // namespace formulon
