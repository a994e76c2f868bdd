#!/usr/bin/env bash
# Configures scratch copies of the source tree, each with one part taken away,
# and checks that the configure stops and names what is missing; an untouched
# copy must configure cleanly, so that a failure is the missing part's doing.
# Usage: configure_test.sh SOURCE_DIR BINARY_DIR CMAKE GENERATOR C_COMPILER CXX_COMPILER
set -euo pipefail
source_dir="$1" binary_dir="$2" cmake="$3" generator="$4" cc="$5" cxx="$6"

scratch="$(mktemp -d)"
trap 'rm -rf "${scratch}"' EXIT

# The build tree of this configure is left out of the copies when it lies
# inside the source tree (a preset's build/<name>).
excludes=(--exclude=./.git --exclude=./build)
case "${binary_dir}" in
  "${source_dir}"/*) excludes+=("--exclude=./${binary_dir#"${source_dir}"/}") ;;
esac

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
  local name="$1" edit="$2" expected="$3" copy="$4"
  mkdir -p "${copy}/src"
  tar -C "${source_dir}" "${excludes[@]}" -cf - . | tar -C "${copy}/src" -xf -
  (cd "${copy}/src" && eval "${edit}")
  local rc=0
  "${cmake}" -S "${copy}/src" -B "${copy}/build" -G "${generator}" \
    -DCMAKE_C_COMPILER="${cc}" -DCMAKE_CXX_COMPILER="${cxx}" >"${copy}/log" 2>&1 || rc=$?
  # CMake wraps long messages: compare with the lines joined.
  local joined
  joined="$(tr -s ' \n' '  ' <"${copy}/log")"
  if [ -z "${expected}" ] && [ "${rc}" = 0 ]; then
    echo "ok ${name}"
  elif [ -z "${expected}" ]; then
    echo "FAILED ${name}: the configure should succeed, rc ${rc}:"
    tail -n 20 "${copy}/log"
  elif [ "${rc}" = 0 ]; then
    echo "FAILED ${name}: the configure succeeded"
  elif [[ "${joined}" != *"${expected}"* ]]; then
    echo "FAILED ${name}: rc ${rc}, but the log does not say '${expected}':"
    tail -n 20 "${copy}/log"
  else
    echo "ok ${name}"
  fi
}

# The cases run side by side, each in its own copy.
pids=()
for i in "${!cases[@]}"; do
  IFS='|' read -r name edit expected <<<"${cases[i]}"
  run_case "${name}" "${edit}" "${expected}" "${scratch}/${i}" >"${scratch}/${i}.result" 2>&1 &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "${pid}" || true; done

failures=0
for i in "${!cases[@]}"; do
  cat "${scratch}/${i}.result"
  grep -q '^ok ' "${scratch}/${i}.result" || failures=$((failures + 1))
done
exit "$((failures != 0))"
