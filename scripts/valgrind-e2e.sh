#!/usr/bin/env bash
# Runs the end-to-end suites of a build under valgrind memcheck, children
# included: any memory error or definite/indirect leak fails the run.
# Usage: scripts/valgrind-e2e.sh [BUILD_DIR] [gtest filter]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/default}"
filter="${2:--*FaultSweep*:*Sweep*}"
status=0
for suite in instances_tests traversal_tests subscriptions_tests binding_test \
             provider_frame_test plugin_table_test definition_store_test engine_tests; do
  [[ -x "${build}/bin/${suite}" ]] || continue
  if valgrind --trace-children=yes --leak-check=full \
       --errors-for-leak-kinds=definite,indirect --error-exitcode=99 \
       --suppressions=tests/valgrind/ld-so.supp -q \
       "${build}/bin/${suite}" --gtest_filter="${filter}" > "${build}/valgrind-${suite}.log" 2>&1; then
    echo "valgrind ${suite}: clean"
  else
    echo "valgrind ${suite}: FAILED (see ${build}/valgrind-${suite}.log)"
    status=1
  fi
done
exit "${status}"
