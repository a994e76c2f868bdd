// Runs the built assoc-host as a child process and captures what it printed.
#ifndef HALVET_TESTS_HOST_RUN_HOST_H
#define HALVET_TESTS_HOST_RUN_HOST_H

#include <string>
#include <utility>
#include <vector>

namespace hosttest {

struct HostRun {
  int exitCode = -1;  // exit status, or 128 + signal when the host was killed
  std::string out;
  std::string err;
  std::vector<std::string> OutLines() const;
  // The lines of stderr that print the provider's broker messages ("log ..."
  // and "trace ...", as tools/host/broker_messages.h writes them), in order.
  std::vector<std::string> MessageLines() const;
};

// Runs `program` with `args` (argv[1..]) and `extraEnv` ("NAME=value") set in
// the environment (replacing a variable of the same name), with stdin from
// /dev/null; waits for it to end.
HostRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& extraEnv = {});

// The built assoc-host (path fixed at build time).
HostRun RunHost(const std::vector<std::string>& args,
                const std::vector<std::string>& extraEnv = {});

// Path of the built assoc-host.
std::string HostPath();

}  // namespace hosttest

#endif
