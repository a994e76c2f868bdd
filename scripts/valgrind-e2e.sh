#!/usr/bin/env bash
# Runs the end-to-end suites of a build under valgrind memcheck, children
# included: any memory error or definite/indirect leak fails the run.
# Each suite is cut into VALGRIND_SHARDS shards (gtest sharding, default one per
# core), and that many run side by side, so the run takes minutes on a small
# machine too. A suite of the list that the build lacks fails the run before
# anything starts.
# Usage: [VALGRIND_SHARDS=N] scripts/valgrind-e2e.sh [BUILD_DIR] [gtest filter]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/default}"
# The sweeps repeat the same paths hundreds of times; the sanitizer build
# covers them, memcheck covers every other case.
filter="${2:--*FaultSweep*:*Sweep*}"
suites=(instances_tests traversal_tests subscriptions_tests binding_test
        provider_frame_test plugin_table_test definition_store_test row_cache_test engine_tests
        hostile_tests faults_tests concurrency_tests host_tests trace_tests)
shards=${VALGRIND_SHARDS:-$(nproc)}
if ! [[ "${shards}" =~ ^[0-9]+$ ]] || [ "${shards}" -lt 1 ]; then
  echo "valgrind-e2e.sh: VALGRIND_SHARDS must be a positive number, not '${shards}'" >&2
  exit 2
fi
missing=0
for suite in "${suites[@]}"; do
  if [[ ! -x "${build}/bin/${suite}" ]]; then
    echo "valgrind-e2e.sh: ${build}/bin/${suite} is missing; build the tests first" >&2
    missing=1
  fi
done
[ "${missing}" = 0 ] || exit 1
logs="${build}/valgrind"
rm -rf "${logs}"
mkdir -p "${logs}"

# One shard of one suite; prints "suite shard status".
run_shard() {
  local suite="$1" shard="$2"
  local log="${logs}/${suite}.${shard}.log"
  if GTEST_TOTAL_SHARDS="${shards}" GTEST_SHARD_INDEX="${shard}" \
     valgrind --trace-children=yes --leak-check=full --vgdb=no \
       --errors-for-leak-kinds=definite,indirect --error-exitcode=99 \
       --suppressions=tests/valgrind/ld-so.supp -q \
       "${build}/bin/${suite}" --gtest_filter="${filter}" > "${log}" 2>&1; then
    echo "${suite} ${shard} clean"
  else
    echo "${suite} ${shard} FAILED ${log}"
  fi
}
export -f run_shard
export build filter shards logs

for suite in "${suites[@]}"; do
  for ((i = 0; i < shards; ++i)); do echo "${suite} ${i}"; done
done | xargs -P "${shards}" -L 1 bash -c 'run_shard "$0" "$1"' > "${logs}/summary.txt"

status=0
for suite in "${suites[@]}"; do
  if [ "$(grep -c "^${suite} " "${logs}/summary.txt")" != "${shards}" ]; then
    echo "valgrind ${suite}: FAILED (not every shard reported)"
    status=1
  elif grep -q "^${suite} .* FAILED" "${logs}/summary.txt"; then
    echo "valgrind ${suite}: FAILED"
    grep "^${suite} .* FAILED" "${logs}/summary.txt" | awk '{print "  see " $4}'
    status=1
  else
    echo "valgrind ${suite}: clean"
  fi
done
exit "${status}"
