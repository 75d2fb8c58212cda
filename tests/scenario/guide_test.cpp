// Every example of the user's guide, README.md, runs here, so that the guide cannot drift from
// the program:
//   - a screen: a line "<!-- screen FIRST-LAST: KEYS -->" (KEYS a key script, possibly empty,
//     between one blank after the colon and one before the end of the comment), then a fenced
//     block with rows FIRST to LAST of the page on show once the keys are typed on a fresh sheet;
//   - a ```console block: lines "$ COMMAND", each followed by what it writes on standard output.
//     The commands of one block run in order, in one empty folder.
// Every example of the manual page, man/formulon.1, runs too: each .EX/.EE block holds "$ COMMAND"
// lines, each followed by its standard output, written in roff.
// The guide and the manual page also name every option of the usage text, and the guide's table
// of Debian packages is debian-packages.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "core/command_line.h"
#include "scenario_runner.h"
#include "scratch_dir.h"
#include "shell_command.h"

namespace formulon::testing {
namespace {

struct Command {
  std::string line;                 // after the "$ "
  std::vector<std::string> output;  // standard output, line by line
};

struct Example {
  const char* file = "README.md";
  int line = 0;  // where it starts in the file
  std::string keys;
  int firstRow = 0;
  int lastRow = 0;
  std::vector<std::string> rows;  // the screen rows, when it is a screen
  std::vector<Command> commands;  // the commands, when it is a console block
};

void PrintTo(const Example& example, std::ostream* out) {
  *out << example.file << " line " << example.line;
}

std::vector<std::string> linesOfFile(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string withoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool isFence(const std::string& line) {
  return line.find_first_not_of(' ') != std::string::npos &&
         line.substr(line.find_first_not_of(' ')) == "```";
}

// The fenced block that starts at lines[at] (the fence): its lines with the fence's indentation
// taken off. at moves to the closing fence.
std::vector<std::string> fencedBlock(const std::vector<std::string>& lines, std::size_t& at) {
  const std::size_t indent = lines[at].find_first_not_of(' ');
  std::vector<std::string> block;
  for (++at; at < lines.size() && !isFence(lines[at]); ++at) {
    block.push_back(lines[at].size() > indent ? lines[at].substr(indent) : "");
  }
  return block;
}

std::vector<Command> commandsOf(const std::vector<std::string>& block) {
  std::vector<Command> commands;
  for (const std::string& line : block) {
    if (line.starts_with("$ ")) {
      commands.push_back(Command{line.substr(2), {}});
    } else if (!commands.empty()) {
      commands.back().output.push_back(line);
    }
  }
  return commands;
}

std::vector<Example> guideExamples() {
  const std::vector<std::string> lines = linesOfFile(FORMULON_SOURCE_DIR "/README.md");
  const std::regex screenMark("<!-- screen (\\d+)-(\\d+): ?(.*?) ?-->");
  std::vector<Example> examples;
  for (std::size_t at = 0; at < lines.size(); ++at) {
    Example example;
    example.line = static_cast<int>(at) + 1;
    std::smatch mark;
    const std::string trimmed =
        lines[at].substr(std::min(lines[at].find_first_not_of(' '), lines[at].size()));
    if (std::regex_match(lines[at], mark, screenMark) && at + 1 < lines.size()) {
      example.firstRow = std::stoi(mark[1]);
      example.lastRow = std::stoi(mark[2]);
      example.keys = mark[3];
      example.rows = fencedBlock(lines, ++at);
      examples.push_back(example);
    } else if (trimmed == "```console") {
      example.commands = commandsOf(fencedBlock(lines, at));
      examples.push_back(example);
    }
  }
  return examples;
}

// A line of roff as the manual page shows it, for the escapes its examples use.
std::string fromRoff(const std::string& line) {
  static const std::pair<std::string_view, std::string_view> Escapes[] = {
      {"\\-", "-"},   {"\\(aq", "'"}, {"\\(dq", "\""}, {"\\(Po", "£"},
      {"\\(de", "°"}, {"\\e", "\\"},  {"\\&", ""}};
  std::string text;
  for (std::size_t at = 0; at < line.size();) {
    const auto escape = std::find_if(std::begin(Escapes), std::end(Escapes), [&](const auto& e) {
      return std::string_view(line).substr(at).starts_with(e.first);
    });
    if (escape == std::end(Escapes)) {
      text += line[at++];
    } else {
      text += escape->second;
      at += escape->first.size();
    }
  }
  return text;
}

std::vector<Example> manualExamples() {
  const std::vector<std::string> lines = linesOfFile(FORMULON_SOURCE_DIR "/man/formulon.1");
  std::vector<Example> examples;
  for (std::size_t at = 0; at < lines.size(); ++at) {
    if (lines[at] != ".EX") continue;
    Example example;
    example.file = "man/formulon.1";
    example.line = static_cast<int>(at) + 1;
    std::vector<std::string> block;
    for (++at; at < lines.size() && lines[at] != ".EE"; ++at) block.push_back(fromRoff(lines[at]));
    example.commands = commandsOf(block);
    examples.push_back(example);
  }
  return examples;
}

std::vector<std::string> linesOfText(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class GuideExample : public ::testing::TestWithParam<Example> {};

TEST_P(GuideExample, GivesWhatTheGuideShows) {
  const Example& example = GetParam();
  if (example.commands.empty()) {
    ASSERT_STREQ(example.file, "README.md") << "an example of the manual page runs no command";
    ASSERT_TRUE(example.firstRow >= 1 && example.firstRow <= example.lastRow &&
                example.lastRow <= 25);
    ScenarioRun run;
    run.keys = example.keys;
    const ScenarioResult result = runScenario(run);
    ASSERT_EQ(result.shownRows.size(), 25u);
    std::vector<std::string> shown;
    for (int row = example.firstRow; row <= example.lastRow; ++row) {
      shown.push_back(withoutTrailingBlanks(result.shownRows[static_cast<std::size_t>(row - 1)]));
    }
    std::vector<std::string> written;
    for (const std::string& row : example.rows) written.push_back(withoutTrailingBlanks(row));
    EXPECT_EQ(shown, written);
    return;
  }
  const ScratchDir folder;
  for (const Command& command : example.commands) {
    const CommandResult result = runShellCommand(folder.root(), command.line);
    EXPECT_EQ(linesOfText(result.out), command.output) << "$ " << command.line << "\n"
                                                       << result.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Readme, GuideExample, ::testing::ValuesIn(guideExamples()),
                         [](const auto& testInfo) {
                           return "line_" + std::to_string(testInfo.param.line);
                         });
INSTANTIATE_TEST_SUITE_P(ManualPage, GuideExample, ::testing::ValuesIn(manualExamples()),
                         [](const auto& testInfo) {
                           return "line_" + std::to_string(testInfo.param.line);
                         });

// "--keys" in the usage text, "\-\-keys" in the manual page's source.
std::vector<std::string> optionNames() {
  std::vector<std::string> names;
  const std::regex option("(^|[ \\[|])(--?[a-z][a-z-]*)");
  const std::string usage = usageText();
  for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option);
       it != std::sregex_iterator(); ++it) {
    names.push_back((*it)[2]);
  }
  return names;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Guide, TheGuideAndTheManualPageNameEveryOption) {
  const std::string guide = fileText(FORMULON_SOURCE_DIR "/README.md");
  const std::string manual =
      std::regex_replace(fileText(FORMULON_SOURCE_DIR "/man/formulon.1"), std::regex("\\\\-"), "-");
  const std::vector<std::string> names = optionNames();
  ASSERT_GE(names.size(), 10u);
  for (const std::string& name : names) {
    EXPECT_NE(guide.find("`" + name), std::string::npos) << name;
    EXPECT_NE(manual.find(name), std::string::npos) << name;
  }
}

// The uses of debian-packages.txt ("<use> <package>" lines) in the order they first appear,
// each with its packages.
std::vector<std::pair<std::string, std::vector<std::string>>> debianPackagesByUse() {
  std::vector<std::pair<std::string, std::vector<std::string>>> uses;
  for (const std::string& line : linesOfFile(FORMULON_SOURCE_DIR "/debian-packages.txt")) {
    std::istringstream fields(line);
    std::string use, package;
    if (line.starts_with("#") || !(fields >> use >> package)) continue;
    if (uses.empty() || uses.back().first != use) uses.push_back({use, {}});
    uses.back().second.push_back(package);
  }
  return uses;
}

// The table after the mark "<!-- debian-packages" in the guide: the packages of each row.
std::vector<std::vector<std::string>> guidePackageRows() {
  const std::vector<std::string> lines = linesOfFile(FORMULON_SOURCE_DIR "/README.md");
  auto at = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with("<!-- debian-packages");
  });
  std::vector<std::vector<std::string>> rows;
  if (at == lines.end()) return rows;
  for (at += 3; at != lines.end() && at->starts_with("| "); ++at) {
    std::istringstream packages(at->substr(at->find(" | ") + 3));
    std::vector<std::string> row;
    for (std::string package; packages >> package && package != "|";) row.push_back(package);
    rows.push_back(row);
  }
  return rows;
}

TEST(Guide, TheDependencyTableListsDebianPackagesTxt) {
  const auto uses = debianPackagesByUse();
  const auto rows = guidePackageRows();
  ASSERT_EQ(rows.size(), uses.size()) << "one row of the guide's table for each use";
  for (std::size_t use = 0; use < uses.size(); ++use) {
    EXPECT_EQ(rows[use], uses[use].second) << "the packages for " << uses[use].first;
  }
}

}  // namespace
}  // namespace formulon::testing
