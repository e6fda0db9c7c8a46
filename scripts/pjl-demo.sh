#!/usr/bin/env bash
# The demo's PJL printer part: the printer simulator on loopback, the demo
# printer on a port of the raw TCP port monitor reaching it, through the
# language monitor. Sends JOBFILE (a job the driver printed on the demo
# printer, two pages or more) and a three-page sample job. The simulator
# jams on the second page of the first job that reaches one, the driver's
# job, and clears the jam 1.5 s later: the port shows "paper jam" and
# "ready" while that job prints. Then an outside tool asks the printer for
# its status, the installed memory is read, and the simulator lists its jobs.
#
# usage: scripts/pjl-demo.sh JOBFILE [PRINTER]   (after `zvhost demo`; PRINTER
# whose port reaches the simulator, default "Morvade Demo Printer";
# ZV_STATE_DIR as for the other tools; ZV_TOOLS: the built tools, default
# build/default/tools)
set -euo pipefail
cd "$(dirname "$0")/.."
jobfile=${1:?usage: scripts/pjl-demo.sh JOBFILE [PRINTER]}
printer=${2:-Morvade Demo Printer}
if [ ! -s "$jobfile" ]; then
  echo "pjl-demo: no job file $jobfile" >&2
  exit 1
fi
export ZV_STATE_DIR=${ZV_STATE_DIR:-$PWD/build/demo-state}
T=${ZV_TOOLS:-build/default/tools}
source scripts/demo-output.sh
sample=$ZV_STATE_DIR/sample.prn
printf 'Morvade sample page 1\fMorvade sample page 2\fMorvade sample page 3\f' >"$sample"
printf 'job * page 2 jam for 1500\n' >"$ZV_STATE_DIR/sim.script"
rm -f "$ZV_STATE_DIR/sim.ports"
$T/zvpjlsim/zvpjlsim --no-stdin --page-ms 400 --buffer-pages 1 --idle-exit 60 --script "$ZV_STATE_DIR/sim.script" \
  --ports-file "$ZV_STATE_DIR/sim.ports" >"$ZV_STATE_DIR/sim.log" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s "$ZV_STATE_DIR/sim.ports" ] && break; sleep 0.05; done
head -n1 "$ZV_STATE_DIR/sim.log" >>"$details"
data=$(sed -n 's/^data=//p' "$ZV_STATE_DIR/sim.ports")
control=$(sed -n 's/^control=//p' "$ZV_STATE_DIR/sim.ports")
admin=$(sed -n 's/^admin=//p' "$ZV_STATE_DIR/sim.ports")
echo "== The PJL printer simulator on 127.0.0.1:$data (its log: $ZV_STATE_DIR/sim.log); \"$printer\" prints"
echo "  to it on the port IP_127.0.0.1 through the language monitor"
detail $T/zvspool/zvspool add-port IP_127.0.0.1 "127.0.0.1:$data" --control "127.0.0.1:$control" \
  -d "$printer" --data OwnJob=1
# The jobs sent, the port's status as the printer reports it (the jam and
# its end) and each job printed; their steps are details.
echo "== Two jobs sent: $jobfile (the printer jams on its second page) and a three-page sample"
shown '/^job [0-9]*: /p; /^port /p; /^job [0-9]* on .*: printed$/p; /^all .* printed$/p' \
  $T/zvspool/zvspool send -d "$printer" "$jobfile" "$sample"
echo "== An outside tool asks the printer for its status (@PJL INFO STATUS) through the monitor:"
shown '/^\(CODE\|DISPLAY\|ONLINE\)=/s/^/  /p' $T/zvspool/zvspool query IP_127.0.0.1 "$printer" "@PJL INFO STATUS"
shown '/^Installed Memory:/p' $T/zvspool/zvspool memory "$printer"
echo "== The jobs the simulator received whole:"
shown '/^job [0-9]* conn [0-9]* whole /p' $T/zvpjlsim/zvpjlsim ctl "$admin" jobs
detail $T/zvpjlsim/zvpjlsim ctl "$admin" quit
echo "  (the port, the monitor's session and the simulator's records: $details)"
wait $sim 2>/dev/null || true
