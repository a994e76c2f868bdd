// Runs one of the binary tools (nm, readelf, ldd) on a built file and hands
// back what it printed, line by line.
#ifndef HALVET_TESTS_EXPORTS_PROGRAM_OUTPUT_H
#define HALVET_TESTS_EXPORTS_PROGRAM_OUTPUT_H

#include <string>
#include <vector>

namespace exports_test {

struct ProgramOutput {
  // The exit status; -1 when the program could not be started or was killed.
  int exitCode = -1;
  // Standard output split at line breaks, without them; stderr is dropped.
  std::vector<std::string> lines;
};

// Runs `program` (an absolute path) with `args` as argv[1..], no shell in
// between, stdin from /dev/null; waits for it to end.
ProgramOutput RunProgram(const std::string& program, const std::vector<std::string>& args);

}  // namespace exports_test

#endif
