#include "shell_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

CommandResult runIntoClosedPipe(const std::vector<std::string>& arguments, int stream) {
  const ScratchDir captures;
  const std::string captured = captures.path("captured.txt");
  int ends[2];
  CommandResult result;
  if (::pipe(ends) != 0) return result;
  ::close(ends[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, ends[1], stream);
  posix_spawn_file_actions_addopen(&actions, stream == 1 ? 2 : 1, captured.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addclose(&actions, ends[1]);
  std::vector<std::string> words{FORMULON_BINARY};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  const int spawned = posix_spawn(&child, FORMULON_BINARY, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  int raw = 0;
  if (spawned != 0 || ::waitpid(child, &raw, 0) != child) return result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  (stream == 1 ? result.err : result.out) = captures.read("captured.txt");
  return result;
}

}  // namespace formulon::testing
