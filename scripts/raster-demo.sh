#!/usr/bin/env bash
# The raster demo printer: the demo document drawn by the render module
# through the stand-in main feature set, one PNG file a page, in colour and
# in grey, then a document buffered in reverse order.
set -euo pipefail
cd "$(dirname "$0")/.."
# The main demo runs this part after its own set-up and build.
if [ -z "${ZV_DEMO_BUILT:-}" ]; then
  bash scripts/setup.sh
  cmake --preset default >/dev/null
  cmake --build --preset default -j "$(nproc)"
fi
export ZV_STATE_DIR=${ZV_STATE_DIR:-$PWD/build/demo-state}
T=build/default/tools
printer="Morvade Raster Printer"
# The driver with its modules (the stand-in among them) and the demo printer.
$T/zvhost/zvhost demo >/dev/null
if ! $T/zvhost/zvhost printers | grep -F "$printer" >/dev/null; then
  $T/zvhost/zvhost add-printer "$printer" --port FILE: --raster
fi
pages=$ZV_STATE_DIR/pages
$T/zvhost/zvhost settings "$printer" set color-mode 0 save >/dev/null
$T/zvgdi/zvgdi --printer "$printer" --pages 2 --png-folder "$pages/colour" | sed '/^Drawing on /,$d'
$T/zvhost/zvhost settings "$printer" set color-mode 2 save >/dev/null
$T/zvgdi/zvgdi --printer "$printer" --pages 2 --png-folder "$pages/grey" | sed '/^Drawing on /,$d'
# A document buffered by the driver (reverse order) and replayed at its end:
# the page images tell the order the pages came out in (3, 2, 1).
$T/zvgdi/zvgdi --printer "$printer" --pages 3 --reverse --png-folder "$pages/reverse" | sed '/^Drawing on /,$d'
