#!/usr/bin/env bash
# Builds the provider and the host, then runs the demo tour through assoc-host.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" >/dev/null
exec examples/demo/tour.sh build/default
