#!/usr/bin/env bash
# Runs halvet_operations_bench with JSON output and prints the results table
# of bench/README.md (markdown) on stdout, the machine line above it.
# Usage: bench/table.sh [benchmark flags]          runs the program of build-bench/
#        BENCH_BUILD=DIR bench/table.sh [flags]     the program of another build
#        bench/table.sh --from FILE                 the table of a saved JSON output
# With --benchmark_repetitions the medians are shown. Exits 1 when a case
# reported a failed check (listed on stderr; the table shows the others), 2
# when the program could not run or its output could not be read.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

json=""
status=0
if [ "${1:-}" = "--from" ]; then
  json="${2:?--from needs a file}"
  [ -r "${json}" ] || { echo "table.sh: cannot read ${json}" >&2; exit 2; }
else
  program="${BENCH_BUILD:-${root}/build-bench}/bin/halvet_operations_bench"
  if [ ! -x "${program}" ]; then
    echo "table.sh: ${program} is missing; build it first (see bench/README.md)" >&2
    exit 2
  fi
  json="$(mktemp)"
  trap 'rm -f "${json}"' EXIT
  "${program}" --benchmark_format=json "$@" >"${json}" || status=$?
  if [ "${status}" -ge 2 ] || [ ! -s "${json}" ]; then
    echo "table.sh: ${program} failed (exit ${status})" >&2
    exit 2
  fi
fi

shown=0
python3 - "${json}" <<'EOF' || shown=$?
import json
import sys

with open(sys.argv[1]) as f:
    data = json.load(f)
rows = data.get("benchmarks", [])
if any(r.get("run_type") == "aggregate" for r in rows):
    rows = [r for r in rows if r.get("aggregate_name") == "median"]
else:
    rows = [r for r in rows if r.get("run_type", "iteration") == "iteration"]

def name_of(row):
    name = row.get("run_name", row["name"])
    return name.removesuffix("/manual_time")

def whole(value):
    return f"{value:,.0f}"

def ratio(value):
    return f"{value:.2f}"

ctx = data.get("context", {})
load = ", ".join(f"{x:.1f}" for x in ctx.get("load_avg", []))
print(f"Machine: {ctx.get('num_cpus', '?')} CPUs at {ctx.get('mhz_per_cpu', '?')} MHz, "
      f"load average {load or '?'}; {ctx.get('date', '')}")
print()
print("| Case | pairs | provider ns/pair | baseline ns/pair | floor ns/pair "
      "| provider/baseline | provider/floor | up-calls (required) | floor up-calls "
      "| live objects after | peak bytes/pair (floor) |")
print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
failed = []
others = []
for row in rows:
    name = name_of(row)
    if row.get("error_occurred"):
        failed.append(f"{name}: {row.get('error_message', '')}")
        continue
    if "provider_ns_per_pair" not in row:
        others.append(row)
        continue
    peak = "not counted"
    if "peak_bytes_per_pair" in row:
        peak = f"{whole(row['peak_bytes_per_pair'])} ({whole(row['floor_peak_bytes_per_pair'])})"
    print(f"| {name} | {whole(row['offered'])} | {whole(row['provider_ns_per_pair'])} "
          f"| {whole(row['baseline_ns_per_pair'])} | {whole(row['floor_ns_per_pair'])} "
          f"| {ratio(row['baseline_ratio'])} | {ratio(row['floor_ratio'])} "
          f"| {whole(row['upcalls'])} ({whole(row['req_calls'])}) "
          f"| {whole(row['floor_upcalls'])} | {whole(row['live_objects_after'])} | {peak} |")
for row in others:
    print()
    unit = {"us": "µs"}.get(row.get("time_unit", "ns"), row.get("time_unit", "ns"))
    print(f"{name_of(row)}: {row['real_time']:,.1f} {unit} per call.")
for line in failed:
    print(f"FAILED {line}", file=sys.stderr)
sys.exit(3 if failed else 0)
EOF
# 3: the table was printed and lists failed cases; any other failure: no table.
case "${shown}" in
  0) ;;
  3) status=1 ;;
  *) exit 2 ;;
esac
if [ "${status}" -ne 0 ]; then
  echo "table.sh: a check failed (exit ${status})" >&2
fi
exit "${status}"
