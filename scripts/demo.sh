#!/usr/bin/env bash
# Runs the demo from a fresh clone: installs missing packages (as root),
# builds what the tour needs (target `demo`: the host, the provider, the
# platform and object manager stand-ins, the demo plugin) in build/default,
# then tours the provider through assoc-host (examples/demo/tour.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target demo -j "$(nproc)" >/dev/null
exec examples/demo/tour.sh build/default
