/*
 * Forks a child to execute a system tool by its full path, collects what it prints through a pipe,
 * and reduces its exit status to true or false.
 */
#include "tests/posix_tools.h"

#include <fcntl.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace zelk::testing {
namespace {

// The tool's path.
std::optional<std::string> Tool(const std::string& name) {
  for (const char* folder : {"/usr/sbin/", "/usr/bin/", "/sbin/", "/bin/"})
    if (::access((folder + name).c_str(), X_OK) == 0) return folder + name;
  return std::nullopt;
}

}  // namespace

// The command must hold at least the tool's name; output is appended to, not cleared first.
bool RunTool(const std::vector<std::string>& command, std::string* output) {
  std::optional<std::string> tool = Tool(command[0]);
  int pipeFds[2];
  if (!tool || ::pipe(pipeFds) != 0) return false;
  pid_t pid = ::fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(output != nullptr ? pipeFds[1] : null, 1);
    ::dup2(null, 2);
    // A file system's process stays in the background: it must not hold the pipe open.
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    ::execv(tool->c_str(), argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  char buffer[256];
  // Drained before the wait, since a tool that fills the pipe would block and never exit. The read
  // ends only when no write end is left open, hence the close above.
  for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    if (output != nullptr) output->append(buffer, static_cast<std::size_t>(got));
  ::close(pipeFds[0]);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return false;
  // Death by a signal counts as failure, as does the 127 of a failed execv.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace zelk::testing
