// Child-process runner for the host tests: fork, exec, read both pipes, wait.
#include "run_host.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string_view>

extern char** environ;

namespace hosttest {
namespace {

// Reads both pipes to their end without letting either fill up.
void Drain(int outFd, int errFd, std::string& out, std::string& err) {
  // Slot 0 is the child's stdout and slot 1 its stderr; the choice of string to append to below
  // relies on this order.
  std::array<pollfd, 2> fds{{{outFd, POLLIN, 0}, {errFd, POLLIN, 0}}};
  int open = 2;
  std::array<char, 4096> buffer{};
  while (open > 0) {
    // The timeout of -1 waits without limit, so a child that keeps a pipe open and silent holds
    // the caller here.
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // Any event counts, not just POLLIN: a closed write end may be reported as POLLHUP alone,
      // and only the read that then returns 0 ends this pipe.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
      if (n > 0) {
        (i == 0 ? out : err).append(buffer.data(), static_cast<std::size_t>(n));
        // More may follow, so the pipe stays open until a read returns 0 or fails.
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      ::close(fds[i].fd);
      // poll ignores negative descriptors, so the finished pipe no longer wakes the loop while the
      // other is still read.
      fds[i].fd = -1;
      --open;
    }
  }
}

}  // namespace

// Line breaks are dropped, blank lines are kept, and a last line without a line break still
// counts.
std::vector<std::string> HostRun::OutLines() const {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> HostRun::MessageLines() const {
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    // rfind with position 0 can match only at the start, which makes it a prefix test: "log x" is
    // kept, "a log x" is not.
    if (line.rfind("log ", 0) == 0 || line.rfind("trace ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

// execve does no PATH search, so program must be a path. When a pipe or the fork fails, the result
// keeps exitCode -1 and empty texts; a failed exec shows as 127.
HostRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& extraEnv) {
  HostRun run;
  int outPipe[2];
  int errPipe[2];
  // With O_CLOEXEC the original descriptors vanish at exec, while the dup2 copies on 1 and 2 stay
  // open, as dup2 does not carry the flag over.
  if (::pipe2(outPipe, O_CLOEXEC) != 0) return run;
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    ::close(outPipe[0]);
    ::close(outPipe[1]);
    return run;
  }
  // Everything the child needs is built before fork: the child only execs.
  std::vector<std::string> argStore{program};
  // argStore must be complete before pointers into it are taken, since growing it could move the
  // strings.
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  // A variable of `extraEnv` replaces one of the same name (getenv would
  // find the first of two).
  auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> envStore;
  for (char** e = environ; *e != nullptr; ++e) {
    bool replaced = false;
    // Only the text before the first '=' is compared, so "A=1" replaces "A=2" but leaves "AB=2"
    // alone.
    for (const std::string& extra : extraEnv) replaced = replaced || nameOf(extra) == nameOf(*e);
    if (!replaced) envStore.emplace_back(*e);
  }
  envStore.insert(envStore.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp;
  for (std::string& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid == 0) {
    int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) ::dup2(devNull, 0);
    ::dup2(outPipe[1], 1);
    ::dup2(errPipe[1], 2);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  if (pid < 0) {
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    return run;
  }
  // Reading comes before waitpid, because a child blocked on a full pipe would never exit. The
  // parent's write ends are closed by now; otherwise the pipes would never reach their end.
  Drain(outPipe[0], errPipe[0], run.out, run.err);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // An exit with 3 gives 3, while death by SIGKILL (9) gives 137.
  if (WIFEXITED(status))
    run.exitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    run.exitCode = 128 + WTERMSIG(status);
  return run;
}

std::string HostPath() { return ASSOC_HOST_PATH; }

HostRun RunHost(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
  return RunProgram(HostPath(), args, extraEnv);
}

}  // namespace hosttest
