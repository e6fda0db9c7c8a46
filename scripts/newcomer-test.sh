#!/usr/bin/env bash
# The quick start as a newcomer follows it, in a fresh folder with a fresh
# state folder: the main command (its set-up and build skipped: run after a
# default build), then printing files of one's own: text with Japanese, a
# 16-bit grey PNG, a CMYK JPEG and a GIF, which is refused by name. Checks
# each command's exit status and messages, the job header of the demo
# printer after the demo (1 copy, 1-up, portrait) and the grey values of the
# 16-bit image's page.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
[ -x "$repo/build/default/tools/zvgdi/zvgdi" ] || { echo "newcomer-test: build the default preset first" >&2; exit 1; }
tool="python3 $repo/scripts/testdata/png_tool.py"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/build" "$work/home"
ln -s "$repo/build/default" "$work/build/default"
ln -s "$repo/scripts" "$work/scripts"
ln -s "$repo/CMakePresets.json" "$work/CMakePresets.json"
cd "$work"
unset ZV_STATE_DIR XDG_STATE_HOME
export HOME=$work/home

failures=0
fail() { echo "newcomer-test: FAILED: $*"; failures=$((failures + 1)); }
# Runs a command; its standard error and output in $log, its exit status in
# $rc.
run() { rc=0; "$@" >"$work/log" 2>&1 || rc=$?; log=$(cat "$work/log"); }
expect_rc() { [ "$rc" -eq "$1" ] || fail "$2: exit $rc, expected $1"$'\n'"$log"; }
expect_line() { grep -F -- "$1" <<<"$log" >/dev/null || fail "$2: no line \"$1\" in:"$'\n'"$log"; }
expect_no_line() { ! grep -F -- "$1" <<<"$log" >/dev/null || fail "$2: a line \"$1\" in:"$'\n'"$log"; }
expect_colour() {  # file fx fy R G B tolerance what
  local got
  got=$($tool pixel "$1" "$2" "$3") || { fail "$8: cannot read $1"; return; }
  read -r r g b <<<"$got"
  local want=($4 $5 $6) have=($r $g $b)
  for i in 0 1 2; do
    local d=$((have[i] - want[i]))
    [ "${d#-}" -le "$7" ] || { fail "$8: pixel at $2,$3 is $got, expected $4 $5 $6 within $7"; return; }
  done
}

# The main command.
run env ZV_DEMO_BUILT=1 bash scripts/demo.sh
expect_rc 0 "bash scripts/demo.sh"
expect_line "Print your own file" "bash scripts/demo.sh"
expect_line "have their default settings" "bash scripts/demo.sh"
# The PCL5c and PCL5e demo printers' jobs, listed page by page and drawn.
for lang in pcl5c pcl5e; do
  expect_line "The $lang job, page by page" "bash scripts/demo.sh"
  [ -s "build/demo-state/output/test-document.$lang.prn" ] || fail "demo: no output/test-document.$lang.prn"
  [ -s "build/demo-state/output/$lang/page002.png" ] || fail "demo: no output/$lang/page002.png"
done

# Print your own file, as the quick start says.
export ZV_STATE_DIR=$PWD/build/demo-state
zvgdi=build/default/tools/zvgdi/zvgdi
printf 'Hello, printer. \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe3\x83\x86\xe3\x82\xad\xe3\x82\xb9\xe3\x83\x88\n' >myfile.txt
run $zvgdi print -d "Morvade Demo Printer" --png out/ myfile.txt
expect_rc 0 "text with Japanese"
expect_line 'INFO: "myfile.txt": UTF-8 text' "text with Japanese"
expect_line "PAGE: 1 1" "text with Japanese"
expect_line "INFO: printed 1 page, " "text with Japanese"
expect_line "the job is not kept" "text with Japanese"
[ -s out/page001.png ] || fail "text with Japanese: no out/page001.png"

# After the demo the demo printer prints 1 copy, 1-up, portrait.
run $zvgdi print -d "Morvade Demo Printer" --output out/myfile.prn myfile.txt
expect_rc 0 "--output"
expect_line 'INFO: the job'"'"'s bytes are in "out/myfile.prn"' "--output"
log=$(grep -a -E '^@PJL COMMENT="INFO:|NumCopies|^%%Orientation: [A-Z]' out/myfile.prn || true)
expect_line "NUP 1;" "the demo printer after the demo"
expect_line "COPY 1;" "the demo printer after the demo"
expect_line "<</NumCopies 1>>" "the demo printer after the demo"
expect_line "%%Orientation: Portrait" "the demo printer after the demo"
# The job header names the program that printed it.
log=$(grep -a '^@PJL COMMENT="APP:' out/myfile.prn || true)
expect_line 'APP:C:\Windows\System32\zvgdi.exe;' "the job header's program"

# A 16-bit grey PNG: its page has the file's greys within 2 levels.
$tool grey16 grey16.png 64 117 192
run $zvgdi print -d "Morvade Demo Printer" -o printer-resolution=300dpi --png out/grey16 grey16.png
expect_rc 0 "16-bit PNG"
expect_line 'INFO: "grey16.png": PNG image, 3 x 3 pixels' "16-bit PNG"
if [ -s out/grey16/page001.png ]; then
  # The image fills the page's width, centred: its columns at a sixth, a
  # half and five sixths of the width.
  expect_colour out/grey16/page001.png 0.1667 0.5 64 64 64 2 "16-bit PNG, first column"
  expect_colour out/grey16/page001.png 0.5 0.5 117 117 117 2 "16-bit PNG, second column"
  expect_colour out/grey16/page001.png 0.8333 0.5 192 192 192 2 "16-bit PNG, third column"
else
  fail "16-bit PNG: no out/grey16/page001.png"
fi

# A CMYK JPEG (magenta ink at half, as Adobe's programs store it).
cp "$repo/scripts/testdata/cmyk-adobe.jpg" photo.jpg
run $zvgdi print -d "Morvade Demo Printer" -o printer-resolution=300dpi --png out/cmyk photo.jpg
expect_rc 0 "CMYK JPEG"
expect_line 'INFO: "photo.jpg": JPEG image, 32 x 32 pixels' "CMYK JPEG"
if [ -s out/cmyk/page001.png ]; then
  expect_colour out/cmyk/page001.png 0.5 0.5 255 128 255 6 "CMYK JPEG"
else
  fail "CMYK JPEG: no out/cmyk/page001.png"
fi

# A GIF is refused by name, before any page.
printf 'GIF89a\001\000\001\000\200\000\000\377\377\377\000\000\000!\371\004\001\000\000\000\000,\000\000\000\000\001\000\001\000\000\002\002D\001\000;' >photo.gif
run $zvgdi print -d "Morvade Demo Printer" photo.gif
expect_rc 1 "GIF"
expect_line 'ERROR: "photo.gif": GIF images are not supported; PNG and JPEG are' "GIF"
expect_no_line "PAGE:" "GIF"

# List the printers, change a setting and put it back, start over.
run build/default/tools/zvhost/zvhost printers
expect_rc 0 "zvhost printers"
for p in "Morvade Demo Printer" "Morvade PCL XL Printer" "Morvade PCL5c Printer" "Morvade PCL5e Printer" \
  "Morvade Raster Printer"; do expect_line "$p" "zvhost printers"; done
run build/default/tools/zvhost/zvhost settings "Morvade Demo Printer" set copies 2 save
expect_rc 0 "set copies 2"
run build/default/tools/zvhost/zvhost settings "Morvade Demo Printer" set copies 1 save
expect_rc 0 "set copies 1"
rm -rf build/demo-state
run build/default/tools/zvhost/zvhost printers
expect_rc 0 "zvhost printers after starting over"
expect_no_line "Morvade Demo Printer" "zvhost printers after starting over"

if [ "$failures" -ne 0 ]; then
  echo "newcomer-test: $failures checks failed"
  exit 1
fi
echo "newcomer-test: ok"
