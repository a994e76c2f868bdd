// Running another program of the machine as a filter: found on PATH, started
// with execve and an argument vector (no shell), fed on stdin, its stdout and
// stderr captured.
#ifndef HALVET_TOOLS_HOST_EXTERNAL_PROGRAM_H
#define HALVET_TOOLS_HOST_EXTERNAL_PROGRAM_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The first executable regular file named `program` in the directories of
// `searchPath` (a PATH value: directories separated by ":"), as an absolute
// path. Only absolute directories are searched: an empty or relative entry
// (the current directory, to a shell) is skipped, so the folder a person runs
// the host from never decides which program runs. nullopt when none has it,
// when `searchPath` is null, or when `program` holds a "/".
std::optional<std::string> FindOnPath(std::string_view program, const char* searchPath);

// What one run of a filter gave.
struct FilterRun {
  bool started = false;  // false: no process ran; `error` says why
  std::string error;
  bool exited = false;  // it ended by exit (exitStatus), else by signal `signal`
  int exitStatus = -1;
  int signal = 0;
  std::string out;
  std::string err;

  bool ok() const { return started && exited && exitStatus == 0; }
  // "exit status N" or "signal N (name)", or why it did not start.
  std::string Describe() const;
};

// Runs `program` (an absolute path) with `args` as argv[1..] and the host's
// environment, writes `input` to its stdin and closes it, reads its stdout
// and stderr to their end (all three at once, so that no pipe fills up and
// blocks either side) and waits for it. A program that stops reading early
// does not end the host: the rest of the input is dropped. Its other
// descriptors are not inherited (every descriptor the host opens is
// close-on-exec, and the pipes are too).
FilterRun RunFilter(const std::string& program, const std::vector<std::string>& args,
                    const std::string& input);

}  // namespace host

#endif
