// Table-driven end-to-end cases for the built assoc-host: fixture files, the
// host's arguments, and what it must print and answer.
//
// A new case is one more row in a HostCase table of host_test.cpp (kCases for
// the command line and set-up, kReadCases for provider operations), e.g.
//   {.name = "GetInstanceOfAPair",
//    .files = kFanFiles,
//    .args = {"--repo", "{dir}/repo.json", "--db", "{dir}/defs.sql", "gi", kPairF1},
//    .exitCode = 0,
//    .stdoutLines = std::vector<std::string>{...}}
#ifndef HALVET_TESTS_HOST_HOST_CASE_H
#define HALVET_TESTS_HOST_HOST_CASE_H

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "run_host.h"

namespace hosttest {

// One run of the host. In `files` contents and in `args`, these placeholders
// are replaced before the run:
//   {dir}              the case's own fixture folder (files are written there)
//   {plugin:NAME}      a test plugin of this build: accept, refuse, pairkey,
//                      fillslot, nosymbol, notalib
//   {logging-provider} the host suite's provider that logs and traces
//                      (logging_provider.cpp)
struct HostCase {
  std::string name;                                        // test name: letters, digits, _
  std::vector<std::pair<std::string, std::string>> files;  // name in {dir}, contents
  std::vector<std::string> args;
  // Set in the host's environment ("NAME=value"), replacing a variable of that name.
  std::vector<std::string> env;
  int exitCode = 0;
  // Exact stdout, line by line, when set.
  std::optional<std::vector<std::string>> stdoutLines;
  // Texts that must each appear in stdout / in stderr.
  std::vector<std::string> stdoutHas;
  std::vector<std::string> stderrHas;
  // Stderr must be empty (no warnings, no status line).
  bool quietStderr = false;
  // Exact lines of the provider's log (and with --trace trace) messages on
  // stderr, in order (HostRun::MessageLines), when set; e.g.
  //   .messageLines = std::vector<std::string>{
  //       "log warning Halvet_AssociationProvider: ..."}
  std::optional<std::vector<std::string>> messageLines;
  // Files of `files` written with another mode than 0644.
  std::vector<std::pair<std::string, unsigned>> fileModes;
};

// Prints the name, so a failing parameterised case says which one it is.
inline void PrintTo(const HostCase& c, std::ostream* os) { *os << c.name; }

// Replaces the placeholders in `text`.
std::string Expand(const std::string& text, const std::string& dir);

// Writes the case's files into a fresh folder, runs the host, and checks
// every expectation with gtest assertions (failures name the case and show
// both streams).
void RunCase(const HostCase& c);

}  // namespace hosttest

#endif
