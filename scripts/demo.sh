#!/usr/bin/env bash
# Installs, builds and runs the main job on the demo printer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
export ZV_STATE_DIR=${ZV_STATE_DIR:-$PWD/build/demo-state}
build/default/tools/zvhost/zvhost demo
build/default/tools/zvhost/zvhost settings "Morvade Demo Printer" set copies 2 set orientation 2 set nup 2 save get copies
build/default/tools/zvgdi/zvgdi --printer "Morvade Demo Printer" --pages 2
