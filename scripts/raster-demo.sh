#!/usr/bin/env bash
# The raster demo printer: the main feature set draws each page of the demo
# document through the render module into the page bitmap and sends it as
# images in the PCL XL stream; zvgdi decodes the job's stream into one PNG
# file a page, in colour and in grey (halftoned), then a document buffered
# in reverse order, whose page marks tell the order the pages came out in.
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
# The driver with its modules and the raster demo printer.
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
# The printer back in colour, as the main demo prints on it.
$T/zvhost/zvhost settings "$printer" set color-mode 0 save >/dev/null
