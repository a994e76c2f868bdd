#!/usr/bin/env bash
# Builds the concurrency suite and the in-memory object manager's thread tests
# with ThreadSanitizer (preset tsan, build/tsan) and runs them: any data race,
# lock-order inversion or other TSan report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

# halt_on_error=1: the first report ends the process with TSan's exit code
# (66). That is what makes a report fail the run at all: the scenario runner
# forks a child per scenario, the threads run in that child, and the child
# ends with _exit, which skips the exit-time check where TSan would otherwise
# turn "reports were printed" into a failing status. The report itself goes to
# the child's stderr, which ctest shows.
#
# die_after_fork stays at its default (1) on purpose: TSan refuses threads in
# a child forked from a multi-threaded process. The runner forks only from the
# single-threaded test process (each ctest test is its own process; every
# thread starts inside the child), and unshare(CLONE_NEWUSER) would refuse a
# multi-threaded process anyway. A test that broke that rule should stop.
# The tsan test preset sets the same for ctest.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1${TSAN_OPTIONS:+:${TSAN_OPTIONS}}"

jobs=$(nproc)
cmake --preset tsan >/dev/null
# Only what these tests load: the suites, and through their dependencies the
# provider, the platform stand-ins, the client stand-ins and the test plugins.
cmake --build --preset tsan -j "${jobs}" --target concurrency_tests cimom_tests
# Each selection must find tests: a suite or test that is gone fails the run
# (--no-tests=error) instead of passing with nothing run.
ctest --preset tsan -j "${jobs}" --no-tests=error -L '^concurrency$'
for test in ConcurrentRequests ThreadServices; do
  ctest --preset tsan -j "${jobs}" --no-tests=error -R "^CimomTest\.${test}"
done
