/*
 * Runs a command through sh and hands back its exit status and its two output streams, which pass
 * through files in a scratch directory.
 */
#include "shell_command.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "scratch_dir.h"

namespace formulon::testing {

CommandResult runShellCommand(const std::string& folder, const std::string& command,
                              const std::string& input) {
  // The command and its input and output live apart from the folder, which it may list.
  const ScratchDir captures;
  captures.write("command.sh", command + "\n");
  captures.write("in.txt", input);
  const std::string programFolder = std::filesystem::path(FORMULON_BINARY).parent_path().string();
  // The command is run from its file, so its own quotes need no escaping inside this line.
  const std::string line = "cd '" + folder + "' && PATH='" + programFolder + "':\"$PATH\" sh '" +
                           captures.path("command.sh") + "' < '" + captures.path("in.txt") +
                           "' > '" + captures.path("out.txt") + "' 2> '" +
                           captures.path("err.txt") + "'";
  const int raw = std::system(line.c_str());
  CommandResult result;
  // A shell that did not exit normally gives -1.
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = captures.read("out.txt");
  result.err = captures.read("err.txt");
  return result;
}

}  // namespace formulon::testing
