#!/usr/bin/env bash
# Checks the layout of the sources, then builds everything and runs every
# test: the default build, the ASan+UBSan
# build, the Release builds with GCC and with clang (the latter with the fuzz
# targets as libFuzzer programs), the end-to-end suites of the default build
# under valgrind, the concurrency suite under ThreadSanitizer, and each fuzz
# target briefly on its seed corpus (FUZZ_SECONDS per target, default 10).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

echo "== format check"
scripts/format.sh --check

jobs=$(nproc)
for preset in default asan release-gcc release-clang; do
  echo "== ${preset} build"
  cmake --preset "${preset}" >/dev/null
  cmake --build --preset "${preset}" -j "${jobs}"
  # A build whose test list came out empty fails rather than passing.
  ctest --preset "${preset}" -j "${jobs}" --no-tests=error
done

echo "== valgrind memcheck (end-to-end suites, default build)"
scripts/valgrind-e2e.sh build/default

echo "== ThreadSanitizer (concurrency suite)"
scripts/tsan.sh

echo "== libFuzzer (each target on its seed corpus)"
scripts/fuzz.sh "${FUZZ_SECONDS:-10}"
