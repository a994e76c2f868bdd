// Running a piece of a test in a forked child inside its own private namespace,
// with a text report and an exit status passed back to the test.
#ifndef HALVET_SCENARIO_ISOLATED_H
#define HALVET_SCENARIO_ISOLATED_H

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "scenario/namespace.h"

namespace halvet::scenario {

// The child's side of the report: text written here reaches the parent at
// once (a crash keeps what was written before it), and failed checks make the
// child's exit status non-zero.
class Output {
 public:
  explicit Output(int fd) : fd_(fd) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Appends `text` to the report as it is.
  void Print(std::string_view text);
  // Appends `text` and a line break.
  void Line(std::string_view text);
  // Records a failure "FAILED: <what>" unless `condition` holds; returns it.
  bool Check(bool condition, std::string_view what);
  // Like Check for an equality, naming both values in the failure.
  bool CheckEqual(std::string_view what, std::string_view actual, std::string_view expected);
  bool CheckEqual(std::string_view what, long long actual, long long expected);
  // True once any check failed.
  bool Failed() const { return failed_; }

 private:
  int fd_;
  bool failed_ = false;
};

// How the child runs.
struct RunOptions {
  // Run as this user and group instead of the caller's (needs root): the child
  // checks the scenario's sources, drops every privilege and group, then
  // enters the namespace as that ordinary user, who must be able to reach the
  // sources by their paths.
  std::optional<uid_t> uid;
  std::optional<gid_t> gid;
};

// What became of the child.
struct IsolatedResult {
  enum class Outcome {
    kExited,                // the function ran; exitCode is its status
    kSignalled,             // the child died of `signal`
    kNamespaceUnavailable,  // the kernel refused the namespace; nothing ran
    kNamespaceFailed,       // building the namespace failed; nothing ran
    kSetupFailed,           // sources, privileges or fork failed; nothing ran
  };
  Outcome outcome = Outcome::kSetupFailed;
  int exitCode = -1;
  int signal = 0;
  // Everything the child wrote to its Output, then, for the outcomes where
  // nothing ran, the reason.
  std::string report;

  bool Succeeded() const { return outcome == Outcome::kExited && exitCode == 0; }
};

// Forks; the child enters the private namespace of `files` and runs `body`,
// then ends with _exit (it never returns into the caller's test framework).
// The child's status is 0 when `body` returns 0 and no check failed, `body`'s
// result when it is 1..99, 1 otherwise; an escaping exception ends it with 1.
// Under LeakSanitizer the child checks for leaks before it ends and fails (with
// a report line) when it finds any. Waits for the child and returns what it
// reported. Call from a single-threaded process. Test-framework assertions
// made inside `body` stay in the child and are lost: check with `Output`.
IsolatedResult RunIsolated(const ScenarioFiles& files, const std::function<int(Output&)>& body,
                           const RunOptions& options = {});

// A text for test failure messages: outcome, status and the report.
std::string Describe(const IsolatedResult& result);

}  // namespace halvet::scenario

#endif
