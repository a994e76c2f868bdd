// Running a piece of a test in a forked child inside its own private namespace.
#include "scenario/isolated.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>

#include "prepared_scenario.h"

// Present only when the process runs under LeakSanitizer.
extern "C" int __lsan_do_recoverable_leak_check(void) __attribute__((weak));

namespace halvet::scenario {
namespace {

// Exit codes by which the child reports that `body` never ran.
constexpr int kChildNamespaceUnavailable = 124;
constexpr int kChildNamespaceFailed = 125;
constexpr int kChildSetupFailed = 126;
// Statuses of `body` passed through unchanged; larger ones become 1.
constexpr int kLargestPlainStatus = 99;

// Loops because a write to a pipe may take only part of the text; the rest is sent by the next
// round.
void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // the parent went away; nothing to report to
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Groups go first, then the gid, then the uid: once the uid is no longer root, the process may not
// change the other two. Real, effective and saved ids are all set, so there is no way back to the
// old user. An id missing from the options falls back to the process's real one.
bool DropPrivileges(const RunOptions& options, std::string* error) {
  const gid_t gid = options.gid.value_or(::getgid());
  const uid_t uid = options.uid.value_or(::getuid());
  if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 ||
      ::setresuid(uid, uid, uid) != 0) {
    *error = std::string("cannot change user: ") + std::strerror(errno);
    return false;
  }
  if (::geteuid() != uid || ::getegid() != gid) {
    *error = "user change did not take effect";
    return false;
  }
  // Changing the uid makes the process undumpable, which leaves its /proc
  // files (uid_map, fd) to root; the namespace needs them.
  if (::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0) != 0) {
    *error = std::string("cannot make the process dumpable: ") + std::strerror(errno);
    return false;
  }
  return true;
}

// Turns an exception into a report line and status 1. If it escaped, the child would die by a
// signal and the report would lack the reason.
int RunBody(const std::function<int(Output&)>& body, Output& out) {
  try {
    return body(out);
  } catch (const std::exception& e) {
    out.Line(std::string("FAILED: exception: ") + e.what());
  } catch (...) {
    out.Line("FAILED: unknown exception");
  }
  return 1;
}

// Runs in the forked child, and its result becomes the exit code. The user changes before the
// namespace is entered, so the namespace is made with that user's ids. Failures before the body
// return one of the reserved codes 124 to 126, which RunIsolated turns back into outcomes.
int ChildMain(const ScenarioFiles& files, const std::function<int(Output&)>& body,
              const RunOptions& options, int reportFd) {
  Output out(reportFd);
  std::string error;
  {
    // The inner scope ends the life of the prepared sources before the body starts.
    detail::PreparedScenario prepared;
    if (!detail::PrepareScenario(files, &prepared, &error)) {
      out.Line("setup: " + error);
      return kChildSetupFailed;
    }
    if ((options.uid || options.gid) && !DropPrivileges(options, &error)) {
      out.Line("setup: " + error);
      return kChildSetupFailed;
    }
    int rc = detail::EnterPreparedScenario(prepared, &error);
    if (rc == kNamespaceRefused) {
      out.Line("namespace: " + error);
      return kChildNamespaceUnavailable;
    }
    if (rc != kNamespaceEntered) {
      out.Line("namespace: " + error);
      return kChildNamespaceFailed;
    }
  }
  int status = RunBody(body, out);
  // Keeps the body clear of the reserved codes: a body returning 124 is reported as 1, not as an
  // unavailable namespace. It also stops 256 from reading as success, since an exit status keeps
  // only its low eight bits.
  if (status < 0 || status > kLargestPlainStatus) status = 1;
  // A body that ignores a failed Check and returns 0 still fails.
  if (status == 0 && out.Failed()) status = 1;
  // The symbol is weak, so its address is null without LeakSanitizer. The check is asked for here
  // because the child leaves through _exit, which skips the exit handlers. A leak turns 0 into 1
  // but leaves another status, say 3, as it is.
  if (__lsan_do_recoverable_leak_check != nullptr && __lsan_do_recoverable_leak_check() != 0) {
    out.Line("FAILED: LeakSanitizer found leaks (report on stderr)");
    if (status == 0) status = 1;
  }
  // _exit does not flush stdio, so output the body left in buffers would be lost.
  std::fflush(nullptr);
  return status;
}

const char* OutcomeName(IsolatedResult::Outcome outcome) {
  switch (outcome) {
    case IsolatedResult::Outcome::kExited:
      return "exited";
    case IsolatedResult::Outcome::kSignalled:
      return "killed by a signal";
    case IsolatedResult::Outcome::kNamespaceUnavailable:
      return "namespace unavailable";
    case IsolatedResult::Outcome::kNamespaceFailed:
      return "namespace failed";
    case IsolatedResult::Outcome::kSetupFailed:
      return "setup failed";
  }
  return "?";
}

}  // namespace

void Output::Print(std::string_view text) { WriteAll(fd_, text); }

void Output::Line(std::string_view text) {
  std::string line(text);
  line += '\n';
  WriteAll(fd_, line);
}

// The failure is remembered in failed_, which no later passing check clears. The condition is
// returned so that a body can stop early where going on makes no sense.
bool Output::Check(bool condition, std::string_view what) {
  if (!condition) {
    failed_ = true;
    Line("FAILED: " + std::string(what));
  }
  return condition;
}

bool Output::CheckEqual(std::string_view what, std::string_view actual, std::string_view expected) {
  return Check(actual == expected, std::string(what) + ": got \"" + std::string(actual) +
                                       "\", expected \"" + std::string(expected) + "\"");
}

bool Output::CheckEqual(std::string_view what, long long actual, long long expected) {
  return Check(actual == expected, std::string(what) + ": got " + std::to_string(actual) +
                                       ", expected " + std::to_string(expected));
}

IsolatedResult RunIsolated(const ScenarioFiles& files, const std::function<int(Output&)>& body,
                           const RunOptions& options) {
  IsolatedResult result;
  int fds[2];
  // Close-on-exec keeps a program started by the body from holding the write end open, which would
  // keep the parent reading.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    result.report = std::string("setup: cannot make a pipe: ") + std::strerror(errno);
    return result;
  }
  // Buffered output would otherwise be written twice, once by each process.
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) {
    result.report = std::string("setup: cannot fork: ") + std::strerror(errno);
    ::close(fds[0]);
    ::close(fds[1]);
    return result;
  }
  // The child must never return from here, or it would carry on with the caller's remaining tests;
  // _exit also leaves the parent's exit handlers alone.
  if (pid == 0) {
    ::close(fds[0]);
    ::_exit(ChildMain(files, body, options, fds[1]));
  }
  ::close(fds[1]);
  char buffer[4096];
  // Read to the end before waiting: a report larger than the pipe holds would block the child in
  // write while the parent sat in waitpid. The end comes when every copy of the write end is
  // closed, including those of processes the body forked.
  for (;;) {
    ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.report.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      result.report += std::string("setup: cannot wait for the child: ") + std::strerror(errno);
      return result;
    }
  }
  // A killed child has no exit code; what it reported before it died is already in the result.
  if (WIFSIGNALED(status)) {
    result.outcome = IsolatedResult::Outcome::kSignalled;
    result.signal = WTERMSIG(status);
    return result;
  }
  result.exitCode = WEXITSTATUS(status);
  switch (result.exitCode) {
    case kChildNamespaceUnavailable:
      result.outcome = IsolatedResult::Outcome::kNamespaceUnavailable;
      break;
    case kChildNamespaceFailed:
      result.outcome = IsolatedResult::Outcome::kNamespaceFailed;
      break;
    case kChildSetupFailed:
      result.outcome = IsolatedResult::Outcome::kSetupFailed;
      break;
    // Any other status, including failures of the body, means that the child ended by itself.
    default:
      result.outcome = IsolatedResult::Outcome::kExited;
      break;
  }
  return result;
}

// For a body that returned 1 the text starts "child exited, status 1; report:", followed by the
// report on the next line.
std::string Describe(const IsolatedResult& result) {
  std::string text = std::string("child ") + OutcomeName(result.outcome);
  if (result.outcome == IsolatedResult::Outcome::kSignalled) {
    text += " (" + std::to_string(result.signal) + " " + strsignal(result.signal) + ")";
  } else {
    text += ", status " + std::to_string(result.exitCode);
  }
  text += "; report:\n" + result.report;
  return text;
}

}  // namespace halvet::scenario
