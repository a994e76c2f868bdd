#!/usr/bin/env bash
# Configures scratch copies of the source tree, each with one part taken away,
# and checks that the configure stops and names what is missing; an untouched
# copy must configure cleanly, so that a failure is the missing part's doing.
# Usage: configure_test.sh SOURCE_DIR BINARY_DIR CMAKE GENERATOR C_COMPILER CXX_COMPILER
set -euo pipefail
source_dir="$1" binary_dir="$2" cmake="$3" generator="$4" cc="$5" cxx="$6"

source "$(dirname "$0")/scratch_copies.sh"

# One case a line: name | what is done to the copy (run inside it) | text the
# configure must stop with, or "" when it must succeed.
cases=(
  "untouched|true|"
  "suite CMakeLists removed|rm tests/support/CMakeLists.txt|tests/support: no such folder or no CMakeLists.txt"
  "suite folder removed|rm -r tests/traversal|tests/traversal: no such folder or no CMakeLists.txt"
  "bench folder removed|rm -r bench|bench: no such folder or no CMakeLists.txt"
  "suite left out of the list|sed -i '/^  support$/d' tests/CMakeLists.txt|tests/support has a CMakeLists.txt but is not in the suite list"
  "host left out of the tree|sed -i '/halvet_add_subdirectory(tools\/host)/d' CMakeLists.txt|demo needs the target assoc-host"
)

# One case in its own copy; prints "ok NAME" or what went wrong.
run_case() {
  local name edit expected copy="$2" rc=0
  IFS='|' read -r name edit expected <<<"$1"
  copy_tree "${copy}" "${edit}"
  "${cmake}" -S "${copy}/src" -B "${copy}/build" -G "${generator}" \
    -DCMAKE_C_COMPILER="${cc}" -DCMAKE_CXX_COMPILER="${cxx}" >"${copy}/log" 2>&1 || rc=$?
  verdict "${name}" "the configure" "${rc}" "${copy}/log" "${expected}" Says
}

# Says LOG EXPECTED: whether the log says the text. CMake wraps long
# messages: the log is read with its lines joined.
Says() {
  [[ "$(tr -s ' \n' '  ' <"$1")" == *"$2"* ]]
}

run_cases run_case
