# Scratch copies of the source tree for the configure suite's scripts, and
# their cases run side by side, each in its own copy. Sourced once
# source_dir and binary_dir are set.

scratch="$(mktemp -d)"
trap 'rm -rf "${scratch}"' EXIT

# The build tree of the calling configure is left out of the copies when it
# lies inside the source tree (a preset's build/<name>).
excludes=(--exclude=./.git --exclude=./build)
case "${binary_dir}" in
  "${source_dir}"/*) excludes+=("--exclude=./${binary_dir#"${source_dir}"/}") ;;
esac

# copy_tree COPY EDIT: the source tree in COPY/src, with EDIT run inside it.
copy_tree() {
  mkdir -p "$1/src"
  tar -C "${source_dir}" "${excludes[@]}" -cf - . | tar -C "$1/src" -xf -
  (cd "$1/src" && eval "$2")
}

# verdict NAME WHAT RC LOG EXPECTED MATCHER: prints "ok NAME" or what went
# wrong with WHAT (the configure, the build) that ended with RC. EXPECTED ""
# asks for success; otherwise MATCHER LOG EXPECTED must say that the log
# says what was expected.
verdict() {
  local name="$1" what="$2" rc="$3" log="$4" expected="$5" matcher="$6"
  if [ -z "${expected}" ] && [ "${rc}" = 0 ]; then
    echo "ok ${name}"
  elif [ -z "${expected}" ]; then
    echo "FAILED ${name}: ${what} should succeed, rc ${rc}:"
    tail -n 20 "${log}"
  elif [ "${rc}" = 0 ]; then
    echo "FAILED ${name}: ${what} succeeded"
  elif ! "${matcher}" "${log}" "${expected}"; then
    echo "FAILED ${name}: rc ${rc}, but the log does not say '${expected}':"
    tail -n 20 "${log}"
  else
    echo "ok ${name}"
  fi
}

# run_cases RUN_CASE: runs RUN_CASE "<entry of cases>" "<copy folder>" for
# every entry of the array `cases`, side by side; prints each result in
# order and exits 1 when any is not "ok".
run_cases() {
  local run_case="$1" i pid pids=() failures=0
  for i in "${!cases[@]}"; do
    "${run_case}" "${cases[i]}" "${scratch}/${i}" >"${scratch}/${i}.result" 2>&1 &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "${pid}" || true; done
  for i in "${!cases[@]}"; do
    cat "${scratch}/${i}.result"
    grep -q '^ok ' "${scratch}/${i}.result" || failures=$((failures + 1))
  done
  exit "$((failures != 0))"
}
