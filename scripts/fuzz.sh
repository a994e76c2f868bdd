#!/usr/bin/env bash
# Builds the fuzz targets with clang as libFuzzer programs (ASan+UBSan) in
# build/fuzz and runs each for SECONDS_PER_TARGET seconds (default 20), all at
# once, on a copy of its seed corpus. Prints per target the run time and the
# number of executions; exits non-zero when any target finds a crash, a leak
# or a violated property (the input is kept under build/fuzz/runs/<target>/).
#
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET]
set -euo pipefail
seconds=${1:-20}
if ! [[ "${seconds}" =~ ^[0-9]+$ ]] || [ "${seconds}" -lt 1 ]; then
  echo "usage: $0 [SECONDS_PER_TARGET]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build="${root}/build/fuzz"

cmake -S "${root}" -B "${build}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DHALVET_FUZZ=ON -DHALVET_SANITIZE=ON >/dev/null
# Only the fuzz targets and what they link: the rest of the tree is not
# needed here.
cmake --build "${build}" --target fuzz_targets -j "$(nproc)"

targets=(class_lists subscription_names static_columns path_text queries)
# The list above must be the configure's (fuzz/CMakeLists.txt), and every
# target must have been built and have a seed corpus: one that is gone fails
# the run before any fuzzing starts, instead of being left out.
configured=$(sort "${build}/fuzz/fuzz_targets.txt")
listed=$(printf 'fuzz_%s\n' "${targets[@]}" | sort)
if [ "${configured}" != "${listed}" ]; then
  echo "fuzz.sh: its target list differs from the build's" \
       "(only here: $(comm -23 <(echo "${listed}") <(echo "${configured}") | xargs);" \
       "only in the build: $(comm -13 <(echo "${listed}") <(echo "${configured}") | xargs))" >&2
  exit 1
fi
missing=0
for target in "${targets[@]}"; do
  if [[ ! -x "${build}/bin/fuzz_${target}" ]]; then
    echo "fuzz.sh: ${build}/bin/fuzz_${target} was not built" >&2
    missing=1
  fi
  if ! compgen -G "${root}/fuzz/corpus/${target}/*" >/dev/null; then
    echo "fuzz.sh: no seed corpus in ${root}/fuzz/corpus/${target}" >&2
    missing=1
  fi
done
[ "${missing}" = 0 ] || exit 1
runs="${build}/runs"
rm -rf "${runs}"
mkdir -p "${runs}"

# Generated inputs go to the run folder in the build tree, never into the
# seed corpus of the source tree.
pids=()
for target in "${targets[@]}"; do
  work="${runs}/${target}"
  mkdir -p "${work}/corpus"
  cp "${root}/fuzz/corpus/${target}/"* "${work}/corpus/"
  (
    cd "${work}"
    start=$(date +%s)
    set +e
    "${build}/bin/fuzz_${target}" -max_total_time="${seconds}" -print_final_stats=1 \
      -max_len=4096 -timeout=20 -rss_limit_mb=2048 -artifact_prefix="${work}/" \
      "${work}/corpus" >"${work}/log" 2>&1
    echo $? >"${work}/rc"
    echo $(( $(date +%s) - start )) >"${work}/seconds"
  ) &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "${pid}" || true; done

failed=0
printf '%-20s %8s %14s  %s\n' target seconds executions result
for target in "${targets[@]}"; do
  work="${runs}/${target}"
  rc=$(cat "${work}/rc")
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "${work}/log" | tail -n 1)
  result=ok
  if [ "${rc}" != 0 ]; then
    result="FAILED (rc ${rc}; log ${work}/log)"
    failed=1
  fi
  printf '%-20s %8s %14s  %s\n' "${target}" "$(cat "${work}/seconds")" "${executions:-?}" "${result}"
done
if [ "${failed}" != 0 ]; then
  for target in "${targets[@]}"; do
    work="${runs}/${target}"
    [ "$(cat "${work}/rc")" = 0 ] && continue
    echo "== ${target}"
    grep -E 'property violated|ERROR:|SUMMARY|Test unit written' "${work}/log" || tail -n 20 "${work}/log"
  done
fi
exit "${failed}"
