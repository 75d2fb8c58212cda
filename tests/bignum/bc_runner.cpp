#include "bc_runner.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace formulon::bignum::testing {

namespace {

// The output of the command with the input text as its standard input (or as its file, for a
// command that ends in a file argument), without the final newline.
std::string runWithInput(const std::string& command, const std::string& input, bool asFile) {
  char path[] = "/tmp/formulon_reference_XXXXXX";
  int descriptor = mkstemp(path);
  if (descriptor < 0) return "mkstemp failed";
  close(descriptor);
  std::ofstream(path) << input;
  std::string line = command + (asFile ? " " : " < ") + path + (asFile ? " </dev/null" : "");
  std::string output;
  if (FILE* pipe = popen(line.c_str(), "r")) {
    char buffer[65536];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
    pclose(pipe);
  }
  std::remove(path);
  while (!output.empty() && (output.back() == '\n' || output.back() == '\\')) output.pop_back();
  return output;
}

}  // namespace

bool bcInstalled() {
  return std::system("command -v bc > /dev/null 2>&1") == 0;
}

std::string runBc(const std::string& program) {
  return runWithInput("BC_LINE_LENGTH=0 bc -l -q", program + "\nquit\n", true);
}

bool mpmathInstalled() {
  return std::system("python3 -c 'import mpmath' > /dev/null 2>&1") == 0;
}

std::string runMpmathReference(const std::string& requests) {
  return runWithInput("python3 " FORMULON_SOURCE_DIR "/tests/bignum/mpmath_reference.py", requests,
                      false);
}

}  // namespace formulon::bignum::testing
