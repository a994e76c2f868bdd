// Runs a tool with posix_spawn and reads its standard output through a pipe.
#include "program_output.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

// Starts a tool with its output tied to a pipe, collects everything it prints, then reaps it and
// reports exit status and lines. RunProgram depends on its order: spawn, close the parent's write
// end, read to the end, wait. Fd closes the pipe ends on each return path.
extern char** environ;

namespace exports_test {
namespace {

// Closes a descriptor it holds when it goes.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    // Marks the descriptor as gone, so the destructor does not close the number again after an
    // early Reset.
    fd_ = -1;
  }

 private:
  int fd_;
};

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  // "a\n\nb\n" gives "a", "" and "b": blank lines stay, but the final break adds none.
  while (start < text.size()) {
    std::string::size_type end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

ProgramOutput RunProgram(const std::string& program, const std::vector<std::string>& args) {
  ProgramOutput output;
  int ends[2];
  // Close-on-exec keeps the original pipe ends out of the tool; the copy dup2 makes on standard
  // output stays open there.
  if (::pipe2(ends, O_CLOEXEC) != 0) return output;
  Fd readEnd(ends[0]);
  Fd writeEnd(ends[1]);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return output;
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  std::vector<char*> argv;
  std::string name = program;
  argv.push_back(name.data());
  // All copies exist before their pointers are taken, so argv stays valid through the spawn.
  std::vector<std::string> copies = args;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t child = -1;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent holds a write end, read would never report end of file.
  writeEnd.Reset();
  if (spawned != 0) return output;

  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(readEnd.get(), buffer, sizeof buffer);
    if (got > 0) {
      text.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    break;
  }
  int status = 0;
  // Waiting comes after draining, since a tool blocked on a full pipe would never exit.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return output;
  }
  if (WIFEXITED(status)) output.exitCode = WEXITSTATUS(status);
  output.lines = SplitLines(text);
  return output;
}

}  // namespace exports_test
