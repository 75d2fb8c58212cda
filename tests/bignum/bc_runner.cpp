#include "bc_runner.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace formulon::bignum::testing {

bool bcInstalled() {
  return std::system("command -v bc > /dev/null 2>&1") == 0;
}

std::string runBc(const std::string& program) {
  char path[] = "/tmp/formulon_bc_XXXXXX";
  int descriptor = mkstemp(path);
  if (descriptor < 0) return "mkstemp failed";
  close(descriptor);
  std::ofstream(path) << program << "\nquit\n";
  std::string command = "BC_LINE_LENGTH=0 bc -l -q " + std::string(path) + " </dev/null";
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[65536];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
    pclose(pipe);
  }
  std::remove(path);
  while (!output.empty() && (output.back() == '\n' || output.back() == '\\')) output.pop_back();
  return output;
}

}  // namespace formulon::bignum::testing
