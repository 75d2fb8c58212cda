// The built program's command line: play mode with its output files, and the refusals that must
// leave the working file untouched.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "scratch_dir.h"

namespace formulon::testing {
namespace {

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the program in the scratch directory with the arguments (already quoted as needed) and
// the environment settings given, as "NAME=value".
ProgramRun runProgram(const ScratchDir& scratch, const std::string& arguments,
                      const std::string& environment = "") {
  const std::string command = "cd '" + scratch.path("") + "' && " + environment + " '" +
                              FORMULON_BINARY "' " + arguments +
                              " > out.txt 2> err.txt < /dev/null";
  const int raw = std::system(command.c_str());
  ProgramRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = scratch.read("out.txt");
  run.err = scratch.read("err.txt");
  return run;
}

int lineCount(const std::string& text) {
  int count = 0;
  for (char c : text) count += c == '\n';
  return count;
}

TEST(CommandLine, BadOptionsStopBeforeTheWorkingFileIsTouched) {
  ScratchDir scratch;
  const std::string before = "dropped\r\n'kept\r\n";
  scratch.write("TALLY.FML", before);
  scratch.write("bad.keys", "'x<Nope><F10>");
  scratch.write("good.keys", "<F10>");
  const char* refusals[] = {
      "--bogus",
      "--keys",
      "--keys missing.keys",
      "--keys .",  // a directory opens, but cannot be read
      "--keys bad.keys",
      "--keys good.keys --screen /nonexistent/dir/s.txt",
      "A.FML B.FML",
      "--keys good.keys --text-memory",
      "--keys good.keys --text-memory 16383",
      "--keys good.keys --text-memory 12Q",
      "--keys good.keys --text-memory -5M",
      "--keys good.keys --text-memory 99999999999999999999",
  };
  for (const char* arguments : refusals) {
    const ProgramRun run = runProgram(scratch, arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_EQ(lineCount(run.err), 1) << arguments << ": " << run.err;
    EXPECT_EQ(run.err.rfind("formulon: ", 0), 0u) << run.err;
    EXPECT_EQ(scratch.read("TALLY.FML"), before) << arguments;
  }
  EXPECT_NE(runProgram(scratch, "--keys bad.keys").err.find("line 1"), std::string::npos);
}

// A working file larger than a small text memory: loading stops short, the rest stays in the file
// and F10 writes every line back; standard error says so.
TEST(CommandLine, SmallTextMemoryKeepsEveryLineOfALargeFile) {
  ScratchDir scratch;
  std::string before =
      "ZQA=0 B=0 C=0 D=0 E=0 F=58 G=0 H=57 I=2 J=59 K=4 L=5 M=6 N=63 O=-1 P=0 "
      "Q=-1 R=59 S=-1 T=1 U=62 V=55 W=0\r\n";
  for (int i = 0; i < 1500; ++i)
    before += std::string(60, static_cast<char>('a' + i % 26)) + "\r\n";
  scratch.write("TALLY.FML", before);
  scratch.write("exit.keys", "<F10>");
  for (const char* size : {"16384", "32K", "64K"}) {
    const ProgramRun run =
        runProgram(scratch, std::string("--text-memory ") + size + " --keys exit.keys");
    EXPECT_EQ(run.status, 0) << size << ": " << run.err;
    EXPECT_NE(run.err.find("did not hold every line"), std::string::npos) << size;
    EXPECT_TRUE(scratch.read("TALLY.FML") == before) << size;
  }
  const ProgramRun large = runProgram(scratch, "--text-memory 64M --keys exit.keys");
  EXPECT_EQ(large.err, "");
  EXPECT_TRUE(scratch.read("TALLY.FML") == before);
}

// The free memory the help page shows; -1 when it shows none.
std::int64_t helpPageFreeMemory(const std::string& screenState) {
  constexpr std::string_view Label = "Free memory:";
  const std::size_t at = screenState.find(Label);
  if (at == std::string::npos) return -1;
  return std::strtoll(screenState.c_str() + at + Label.size(), nullptr, 10);
}

// The physical memory from the kernel's own account of it.
std::int64_t physicalMemoryBytes() {
  std::ifstream meminfo("/proc/meminfo");
  std::string name;
  std::int64_t kilobytes = 0;
  while (meminfo >> name >> kilobytes) {
    if (name == "MemTotal:") return kilobytes * 1024;
    meminfo.ignore(64, '\n');
  }
  return 0;
}

// Without --text-memory the text memory is a quarter of the physical memory, between 64 MiB
// and 4 GiB, so that the largest big-number operations fit; the option still sets it.
TEST(CommandLine, TextMemoryIsAQuarterOfThePhysicalMemoryUnlessGiven) {
  ScratchDir scratch;
  scratch.write("help.keys", "<F1>");
  const std::int64_t mebibyte = 1024 * 1024;
  const std::int64_t quarter =
      std::clamp(physicalMemoryBytes() / 4, 64 * mebibyte, 4096 * mebibyte);
  runProgram(scratch, "--keys help.keys --screen-state state.txt");
  const std::int64_t shown = helpPageFreeMemory(scratch.read("state.txt"));
  EXPECT_LE(shown, quarter);
  EXPECT_GT(shown, quarter - mebibyte);
  runProgram(scratch, "--text-memory 1M --keys help.keys --screen-state state.txt");
  const std::int64_t given = helpPageFreeMemory(scratch.read("state.txt"));
  EXPECT_LE(given, mebibyte);
  EXPECT_GT(given, mebibyte / 2);
}

TEST(CommandLine, HelpAndVersion) {
  ScratchDir scratch;
  const ProgramRun help = runProgram(scratch, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: formulon [options] [WORKFILE]", 0), 0u) << help.out;
  const ProgramRun version = runProgram(scratch, "--version");
  EXPECT_EQ(version.status, 0);
  // Both say where the factor helper is: here, beside the program.
  const std::string helperLine =
      "factor helper: " +
      (std::filesystem::path(FORMULON_BINARY).parent_path() / "formulon-factor").string() + "\n";
  EXPECT_EQ(version.out, "formulon " FORMULON_VERSION "\n" + helperLine);
  EXPECT_TRUE(help.out.ends_with("\n\n" + helperLine)) << help.out;
  EXPECT_FALSE(scratch.exists("TALLY.FML"));
}

// The join of the two lines would pass 2000 characters: refused with a beep.
TEST(CommandLine, PlayModeWritesTheScreenTheAttributesAndTheSounds) {
  ScratchDir scratch;
  const std::string lines = std::string(1999, 'x') + "\r\n'yy\r\n";
  scratch.write("WORK.FML", "dropped\r\n" + lines);
  scratch.write("play.keys", "<Down><BS><F10>");
  const ProgramRun run = runProgram(
      scratch, "--keys play.keys --screen s.txt --screen-attrs a.txt --sounds n.txt WORK.FML");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string screen = scratch.read("s.txt");
  EXPECT_EQ(lineCount(screen), 25);
  std::istringstream rows(screen);
  std::string row;
  std::getline(rows, row);
  std::getline(rows, row);
  EXPECT_EQ(row.substr(0, 6), "  xxxx");
  const std::string attributes = scratch.read("a.txt");
  EXPECT_EQ(attributes.size(), 25u * 161u);
  EXPECT_EQ(attributes.substr(24 * 161, 4), "5E5E");  // yellow on magenta: the status line
  EXPECT_EQ(scratch.read("n.txt"), "beep\n");
  const std::string saved = scratch.read("WORK.FML");
  // The cursor stayed at the end of the upper line, 1999; F10 hands it back relative to the
  // scrolled row: 1999 - 1971 + 1.
  EXPECT_TRUE(saved.starts_with("ZQA=0 B=0 C=0 D=0 E=29 F=58 ")) << saved.substr(0, 40);
  EXPECT_TRUE(saved.ends_with("\r\n" + lines));
  EXPECT_FALSE(scratch.exists("TALLY.FML"));
}

TEST(CommandLine, ScriptThatRunsOutEndsWithoutSaving) {
  ScratchDir scratch;
  scratch.write("TALLY.FML", "dropped\r\n'kept\r\n");
  scratch.write("play.keys", "<A-d>'typed<C-enter>");
  const ProgramRun run = runProgram(scratch, "--keys play.keys --sounds n.txt");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(scratch.read("TALLY.FML"), "dropped\r\n'kept\r\n");
  EXPECT_EQ(scratch.read("n.txt"), "tone 2400 0.3\n");  // the help of Ctrl+Enter on "'typed"
}

// F10 cannot save (no such folder) and the script ends at the disk-error message: the sheet still
// goes to a rescue file, and the run says so.
TEST(CommandLine, FailedSaveAtTheEndOfTheScriptIsRescued) {
  ScratchDir scratch;
  scratch.write("play.keys", "'typed<F10>");
  const ProgramRun run =
      runProgram(scratch, "--keys play.keys --screen-state state.txt missing/WORK.FML",
                 "XDG_DATA_HOME=" + scratch.path("data"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(lineCount(run.err), 1) << run.err;
  // The disk-error page is the one shown, the cursor hidden after the message.
  const std::string state = scratch.read("state.txt");
  EXPECT_TRUE(state.starts_with("page 2\ncursor 15 1 shape 10 13 hidden\n")) << state;
  EXPECT_EQ(lineCount(state), 27);
  EXPECT_NE(state.find("DISK ERROR or THE WORKING FILE MAY BE WRITE PROTECTED"), std::string::npos);
  EXPECT_NE(run.err.find(scratch.path("data/formulon/WORK-")), std::string::npos) << run.err;
  int rescued = 0;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(scratch.path("data/formulon"), error)) {
    EXPECT_NE(
        scratch.read("data/formulon/" + entry.path().filename().string()).find("\r\n'typed\r\n"),
        std::string::npos);
    ++rescued;
  }
  EXPECT_EQ(rescued, 1);
}

// Names on standard error come from the command line and the key script: their control bytes
// are escaped, so that an OSC title sequence in a file name never reaches the terminal.
TEST(CommandLine, NamesInMessagesAreEscaped) {
  ScratchDir scratch;
  const std::string name = "\x1b]0;owned\x07.keys";
  scratch.write(name, "<F10>");
  scratch.write("bad.keys", "<\x1b[2J>");
  for (const std::string& arguments :
       {"--keys '" + name + "' --screen '/nonexistent/\x1b[31m'", std::string("--keys bad.keys"),
        std::string("--keys '/nonexistent/\x9b"
                    "2J'")}) {
    const ProgramRun run = runProgram(scratch, arguments);
    EXPECT_EQ(run.status, 2) << run.err;
    for (char c : run.err) {
      EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << run.err;
    }
    EXPECT_EQ(run.err.find("\x9b"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\\x"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace formulon::testing
