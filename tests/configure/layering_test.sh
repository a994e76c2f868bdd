#!/usr/bin/env bash
# Builds one layer of scratch copies of the source tree, each with one edit
# that reaches a layer above, and checks that the build stops and says why;
# an untouched copy must build, so that a failure is the edit's doing.
# Usage: layering_test.sh SOURCE_DIR BINARY_DIR CMAKE GENERATOR C_COMPILER CXX_COMPILER
set -euo pipefail
source_dir="$1" binary_dir="$2" cmake="$3" generator="$4" cc="$5" cxx="$6"

source "$(dirname "$0")/scratch_copies.sh"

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

# One case in its own copy; prints "ok NAME" or what went wrong.
run_case() {
  local name edit target expected copy="$2" rc=0
  IFS='|' read -r name edit target expected <<<"$1"
  copy_tree "${copy}" "${edit}"
  { "${cmake}" -S "${copy}/src" -B "${copy}/build" -G "${generator}" \
      -DCMAKE_C_COMPILER="${cc}" -DCMAKE_CXX_COMPILER="${cxx}" -DHALVET_BUILD_TESTS=OFF &&
    "${cmake}" --build "${copy}/build" --target "${target}" -j 2; } >"${copy}/log" 2>&1 || rc=$?
  verdict "${name}" "the build" "${rc}" "${copy}/log" "${expected}" Says
}

run_cases run_case
