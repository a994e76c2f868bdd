// Finding a program on PATH and running it as a filter through three pipes.
#include "external_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "support/unique_fd.h"

extern char** environ;

namespace host {
namespace {

using halvet::support::UniqueFd;

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

bool MakePipe(Pipe& p) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  p.read.Reset(fds[0]);
  p.write.Reset(fds[1]);
  return true;
}

// While it lives, a write into a pipe whose reader has gone fails with EPIPE
// instead of ending the host with SIGPIPE.
class SigpipeIgnored {
 public:
  SigpipeIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    restore_ = ::sigaction(SIGPIPE, &ignore, &saved_) == 0;
  }
  ~SigpipeIgnored() {
    if (restore_) ::sigaction(SIGPIPE, &saved_, nullptr);
  }
  SigpipeIgnored(const SigpipeIgnored&) = delete;
  SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;

 private:
  struct sigaction saved_ {};
  bool restore_ = false;
};

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// The child's side: the pipe ends become stdin, stdout and stderr, every other
// descriptor but `failure` is closed, SIGPIPE acts as usual again (an ignored
// signal stays ignored across execve). When execve fails its errno goes into
// `failure` (close-on-exec: a successful execve closes it unwritten). Only
// async-signal-safe calls: the host may have threads.
[[noreturn]] void ExecChild(const char* program, char* const* argv, int in, int out, int err,
                            int failure) {
  if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(127);
  struct sigaction usual {};
  usual.sa_handler = SIG_DFL;
  sigemptyset(&usual.sa_mask);
  ::sigaction(SIGPIPE, &usual, nullptr);
  if (failure > 3 && ::dup2(failure, 3) == 3) {
    ::fcntl(3, F_SETFD, FD_CLOEXEC);
    failure = 3;
  }
  ::close_range(static_cast<unsigned>(failure) + 1, ~0U, 0);
  ::execve(program, argv, environ);
  const int error = errno;
  [[maybe_unused]] const ssize_t n = ::write(failure, &error, sizeof error);
  ::_exit(127);
}

// The errno a failed execve reported through `failure`, or 0 when the
// program runs.
int ExecError(UniqueFd& failure) {
  int error = 0;
  ssize_t n = 0;
  do {
    n = ::read(failure.get(), &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  failure.Reset();
  return n == static_cast<ssize_t>(sizeof error) ? error : 0;
}

// Feeds `input` to `in` and reads `out` and `err` until both end, all at once.
void Exchange(UniqueFd& in, UniqueFd& out, UniqueFd& err, const std::string& input,
              FilterRun& run) {
  std::size_t written = 0;
  if (input.empty()) in.Reset();
  if (in) ::fcntl(in.get(), F_SETFL, ::fcntl(in.get(), F_GETFL) | O_NONBLOCK);
  std::array<char, 8192> buffer{};
  while (in || out || err) {
    std::array<pollfd, 3> fds{
        {{in.get(), POLLOUT, 0}, {out.get(), POLLIN, 0}, {err.get(), POLLIN, 0}}};
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      // Let go of every pipe, so that the program meets their ends rather
      // than waiting for a reader that never comes.
      in.Reset();
      out.Reset();
      err.Reset();
      break;
    }
    if (in && fds[0].revents != 0) {
      const ssize_t n = ::write(in.get(), input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // Done, or the reader has gone (EPIPE): either way nothing more goes in.
      if (written == input.size() || (n < 0 && errno != EAGAIN && errno != EINTR)) in.Reset();
    }
    for (std::size_t i = 1; i < fds.size(); ++i) {
      UniqueFd& fd = i == 1 ? out : err;
      if (!fd || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
      if (n > 0) {
        (i == 1 ? run.out : run.err).append(buffer.data(), static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fd.Reset();
      }
    }
  }
}

}  // namespace

std::optional<std::string> FindOnPath(std::string_view program, const char* searchPath) {
  if (searchPath == nullptr || program.empty() || program.find('/') != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view path(searchPath);
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t colon = path.find(':', at);
    if (colon == std::string_view::npos) colon = path.size();
    const std::string_view dir = path.substr(at, colon - at);
    at = colon + 1;
    if (dir.empty() || dir.front() != '/') continue;
    std::string candidate(dir);
    if (candidate.back() != '/') candidate += '/';
    candidate += program;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

std::string FilterRun::Describe() const {
  if (!started) return error;
  if (exited) return "exit status " + std::to_string(exitStatus);
  return "signal " + std::to_string(signal) + " (" + ::strsignal(signal) + ")";
}

FilterRun RunFilter(const std::string& program, const std::vector<std::string>& args,
                    const std::string& input) {
  FilterRun run;
  Pipe in, out, err, exec;
  if (!MakePipe(in) || !MakePipe(out) || !MakePipe(err) || !MakePipe(exec)) {
    run.error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return run;
  }
  // Everything the child needs is made before fork: it only execs.
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  SigpipeIgnored sigpipe;
  const pid_t pid = ::fork();
  if (pid < 0) {
    run.error = std::string("cannot start a process: ") + std::strerror(errno);
    return run;
  }
  if (pid == 0) {
    ExecChild(program.c_str(), argv.data(), in.read.get(), out.write.get(), err.write.get(),
              exec.write.get());
  }
  in.read.Reset();
  out.write.Reset();
  err.write.Reset();
  exec.write.Reset();
  const int execError = ExecError(exec.read);
  if (execError == 0) Exchange(in.write, out.read, err.read, input, run);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      run.error = std::string("cannot wait for it: ") + std::strerror(errno);
      return run;
    }
  }
  if (execError != 0) {
    run.error = "cannot run " + program + ": " + std::strerror(execError);
    return run;
  }
  run.started = true;
  if (WIFEXITED(status)) {
    run.exited = true;
    run.exitStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.signal = WTERMSIG(status);
  }
  return run;
}

}  // namespace host
