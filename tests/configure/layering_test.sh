#!/usr/bin/env bash
# Builds one layer of scratch copies of the source tree, each with one edit
# that reaches a layer above, and checks that the build stops and says why;
# an untouched copy must build, so that a failure is the edit's doing.
# Usage: layering_test.sh SOURCE_DIR BINARY_DIR CMAKE GENERATOR C_COMPILER CXX_COMPILER
set -euo pipefail
source_dir="$1" binary_dir="$2" cmake="$3" generator="$4" cc="$5" cxx="$6"

scratch="$(mktemp -d)"
trap 'rm -rf "${scratch}"' EXIT

excludes=(--exclude=./.git --exclude=./build)
case "${binary_dir}" in
  "${source_dir}"/*) excludes+=("--exclude=./${binary_dir#"${source_dir}"/}") ;;
esac

# A source of the instances layer, edited by the cases.
victim=instances/pairing.cpp

# One case a line: name | edit of the copy (run inside it) | target built |
# what the build must stop with, or "" when it must succeed: a text, or
# "missing:<header>" for a header the compiler does not find (said in GCC's
# words or in clang's).
cases=(
  "untouched|true|halvet_instances_closure|"
  "include of a layer above|echo '#include \"traversal/candidate_query.h\"' >>${victim}|halvet_instances|missing:traversal/candidate_query.h"
  "public header of a layer above|echo '#include \"halvet/traversal.h\"' >>${victim}|halvet_instances|missing:halvet/traversal.h"
  "include by the source root|echo '#include \"tools/host/engine_request.h\"' >>${victim}|halvet_instances|missing:tools/host/engine_request.h"
  "call into a layer above|printf 'extern \"C\" int ValidateRequest(const CMPIObjectPath*, CMPIStatus*) noexcept;\nint UpwardProbe() { return ValidateRequest(nullptr, nullptr); }\n' >>${victim}|halvet_instances_closure|undefined reference to \`ValidateRequest'"
)

# Says LOG EXPECTED: whether the log says what the case expects.
Says() {
  local log="$1" expected="$2"
  case "${expected}" in
    missing:*)
      local header="${expected#missing:}"
      grep -qF -- "${header}: No such file or directory" "${log}" ||
        grep -qF -- "'${header}' file not found" "${log}"
      ;;
    *) grep -qF -- "${expected}" "${log}" ;;
  esac
}

run_case() {
  local name="$1" edit="$2" target="$3" expected="$4" copy="$5"
  mkdir -p "${copy}/src"
  tar -C "${source_dir}" "${excludes[@]}" -cf - . | tar -C "${copy}/src" -xf -
  (cd "${copy}/src" && eval "${edit}")
  local rc=0
  { "${cmake}" -S "${copy}/src" -B "${copy}/build" -G "${generator}" \
      -DCMAKE_C_COMPILER="${cc}" -DCMAKE_CXX_COMPILER="${cxx}" -DHALVET_BUILD_TESTS=OFF &&
    "${cmake}" --build "${copy}/build" --target "${target}" -j 2; } >"${copy}/log" 2>&1 || rc=$?
  if [ -z "${expected}" ] && [ "${rc}" = 0 ]; then
    echo "ok ${name}"
  elif [ -z "${expected}" ]; then
    echo "FAILED ${name}: the build should succeed, rc ${rc}:"
    tail -n 20 "${copy}/log"
  elif [ "${rc}" = 0 ]; then
    echo "FAILED ${name}: the build succeeded"
  elif ! Says "${copy}/log" "${expected}"; then
    echo "FAILED ${name}: rc ${rc}, but the log does not say '${expected}':"
    tail -n 20 "${copy}/log"
  else
    echo "ok ${name}"
  fi
}

pids=()
for i in "${!cases[@]}"; do
  IFS='|' read -r name edit target expected <<<"${cases[i]}"
  run_case "${name}" "${edit}" "${target}" "${expected}" "${scratch}/${i}" \
    >"${scratch}/${i}.result" 2>&1 &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "${pid}" || true; done

failures=0
for i in "${!cases[@]}"; do
  cat "${scratch}/${i}.result"
  grep -q '^ok ' "${scratch}/${i}.result" || failures=$((failures + 1))
done
exit "$((failures != 0))"
