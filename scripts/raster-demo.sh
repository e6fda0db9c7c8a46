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
source scripts/demo-output.sh
printer="Morvade Raster Printer"
# The driver with its modules and the raster demo printer.
detail $T/zvhost/zvhost demo
if ! $T/zvhost/zvhost printers | grep -F "$printer" >/dev/null; then
  detail $T/zvhost/zvhost add-printer "$printer" --port FILE: --raster
fi
pages=$ZV_STATE_DIR/pages
# The document printed, its page images and the order they came out in; the
# rest (the rendering core, the page set-up of each page, the drawing calls)
# are details.
raster_pages() {  # what, folder, zvgdi options...
  local what=$1 folder=$2
  shift 2
  echo "== The raster printer: $what, $folder/"
  shown '/^Document /p; /^  page [0-9]*: \//p; /^  page order: /p' \
    $T/zvgdi/zvgdi --printer "$printer" "$@" --png-folder "$folder"
}
detail $T/zvhost/zvhost settings "$printer" set color-mode 0 save
raster_pages "two pages in colour" "$pages/colour" --pages 2
detail $T/zvhost/zvhost settings "$printer" set color-mode 2 save
raster_pages "two pages in grey (halftoned)" "$pages/grey" --pages 2
# A document buffered by the driver (reverse order) and replayed at its end:
# the page images tell the order the pages came out in (3, 2, 1).
raster_pages "three pages buffered in reverse order" "$pages/reverse" --pages 3 --reverse
# The printer back in colour, as the main demo prints on it.
detail $T/zvhost/zvhost settings "$printer" set color-mode 0 save
echo "  (each job's set-up and drawing calls: $details)"
