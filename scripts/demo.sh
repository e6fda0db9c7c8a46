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
# The document finisher installed (its bins count from the next opening on);
# stapling then moves the job to the finisher's tray.
build/default/tools/zvhost/zvhost settings "Morvade Demo Printer" set installed-options 2 save
build/default/tools/zvhost/zvhost settings "Morvade Demo Printer" set staple 1,1 save get output-bin
build/default/tools/zvhost/zvhost settings "Morvade Demo Printer"
# The job ticket a job on the demo printer starts with.
build/default/tools/zvhost/zvhost ticket "Morvade Demo Printer"
gdi_out=$(build/default/tools/zvgdi/zvgdi --printer "Morvade Demo Printer" --pages 2)
printf '%s\n' "$gdi_out" | sed '/^Drawing on /,$d'
# What became of each drawing call of the demo page, on both pages.
drawing_report() { printf '%s\n' "$gdi_out" | sed -n '/^Drawing on /,$p'; }

# The PostScript part of the job file (from "%!PS-Adobe-3.0" to "%%EOF", the
# binary-mode quoting undone), rendered by Ghostscript to one PNG a page.
ps_jobfile=$(printf '%s\n' "$gdi_out" | sed -n 's/^Document .* in \(.*\)\.$/\1/p' | tail -n1)
if [ -n "$ps_jobfile" ] && [ -s "$ps_jobfile" ] && command -v gs >/dev/null; then
  ps_dir=$ZV_STATE_DIR/postscript
  mkdir -p "$ps_dir"
  rm -f "$ps_dir"/page*.png
  if build/default/tools/zvgdi/zvgdi --postscript-part "$ps_jobfile" "$ps_dir/job.ps"; then
    gs -dSAFER -dBATCH -dNOPAUSE -q -sDEVICE=png16m -r100 -dTextAlphaBits=1 -dGraphicsAlphaBits=1 \
      -sOutputFile="$ps_dir/page%03d.png" "$ps_dir/job.ps"
    echo "The job file is $ps_jobfile; its PostScript part is $ps_dir/job.ps, rendered to:"
    ls "$ps_dir"/page*.png
  fi
fi

# The same document on the PCL XL demo printer; the job file read back by our
# own PCL XL decoder, one line a page.
xl_out=$(build/default/tools/zvgdi/zvgdi --printer "Morvade PCL XL Printer" --pages 2)
xl_jobfile=$(printf '%s\n' "$xl_out" | sed -n 's/^Document .* in \(.*\)\.$/\1/p' | tail -n1)
printf '%s\n' "$xl_out" | grep '^Document '
if [ -n "$xl_jobfile" ] && [ -s "$xl_jobfile" ]; then
  echo "The PCL XL job file $xl_jobfile, page by page:"
  build/default/tools/zvgdi/zvgdi --pclxl-pages "$xl_jobfile"
fi

# The job on a PJL printer: the simulator on loopback, the demo printer on a
# port reaching it, through the language monitor.
T=build/default/tools
if [ ! -f build/default/modules/vqpjl64.dll ]; then
  echo "(the language monitor is not built: the PJL printer part is skipped)"
  ZV_DEMO_BUILT=1 bash scripts/raster-demo.sh
  drawing_report
  exit 0
fi
jobfile=$(printf '%s\n' "$gdi_out" | sed -n 's/^Document .* in \(.*\)\.$/\1/p' | tail -n1)
sample=$ZV_STATE_DIR/sample.prn
printf 'Morvade sample page 1\fMorvade sample page 2\fMorvade sample page 3\f' >"$sample"
printf 'job * page 2 jam for 1500\n' >"$ZV_STATE_DIR/sim.script"
rm -f "$ZV_STATE_DIR/sim.ports"
$T/zvpjlsim/zvpjlsim --no-stdin --page-ms 400 --buffer-pages 1 --idle-exit 60 --script "$ZV_STATE_DIR/sim.script" \
  --ports-file "$ZV_STATE_DIR/sim.ports" >"$ZV_STATE_DIR/sim.log" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s "$ZV_STATE_DIR/sim.ports" ] && break; sleep 0.05; done
head -n1 "$ZV_STATE_DIR/sim.log"
data=$(sed -n 's/^data=//p' "$ZV_STATE_DIR/sim.ports")
control=$(sed -n 's/^control=//p' "$ZV_STATE_DIR/sim.ports")
admin=$(sed -n 's/^admin=//p' "$ZV_STATE_DIR/sim.ports")
$T/zvspool/zvspool add-port IP_127.0.0.1 "127.0.0.1:$data" --control "127.0.0.1:$control" \
  -d "Morvade Demo Printer" --data OwnJob=1
$T/zvspool/zvspool send -d "Morvade Demo Printer" ${jobfile:+"$jobfile"} "$sample"
$T/zvspool/zvspool query IP_127.0.0.1 "Morvade Demo Printer" "@PJL INFO STATUS"
$T/zvspool/zvspool memory "Morvade Demo Printer"
$T/zvpjlsim/zvpjlsim ctl "$admin" jobs
$T/zvpjlsim/zvpjlsim ctl "$admin" quit >/dev/null
wait $sim 2>/dev/null || true
ZV_DEMO_BUILT=1 bash scripts/raster-demo.sh
drawing_report
