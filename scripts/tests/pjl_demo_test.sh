#!/usr/bin/env bash
# The demo's PJL printer part (scripts/pjl-demo.sh) on the job the demo
# prints on the demo printer, in a state folder of its own: the simulator
# counts that job's two pages, the jam scripted on its second page shows on
# the port as "paper jam" and then "ready", both before that job is
# reported printed; "ready" is the printer's report that the jam cleared,
# the next port status after the jam. The session's detail goes to the
# details log.
#
# usage: pjl_demo_test.sh TOOLS   (the built tools folder)
set -euo pipefail
tools=$(cd "${1:?usage: pjl_demo_test.sh TOOLS}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT
export ZV_STATE_DIR=$state ZV_TOOLS=$tools
fail() {
  echo "FAILED: $*"
  printf '%s\n' "$out"
  exit 1
}
out=""
"$tools/zvhost/zvhost" demo >/dev/null
# As the demo does: the test document (two pages) printed on the demo
# printer, its job copied out (the spooler removes printed jobs).
jobfile=$state/test-document.ps.prn
gdi_out=$("$tools/zvgdi/zvgdi" print -d "Morvade Demo Printer" -n 1 \
  -o "number-up=1 orientation-requested=3 sides=one-sided" --output "$jobfile" 2>&1) || true
[ -s "$jobfile" ] || { out=$gdi_out; fail "zvgdi print wrote no job file"; }
out=$(bash "$root/scripts/pjl-demo.sh" "$jobfile" 2>&1) || fail "scripts/pjl-demo.sh ended with an error"
printf '%s\n' "$out"

# The driver's job is the first one sent.
id=$(printf '%s\n' "$out" | sed -n "s|^job \([0-9]*\): $jobfile, .*|\1|p" | sed -n 1p)
[ -n "$id" ] || fail "the driver's job was not sent"
# The searches read the whole output (awk), so no stage of a pipeline ends
# early and leaves the one before it writing into a closed pipe, which
# pipefail would take for a failure.
# line_of TEXT [FROM]: the number of the first line from FROM on that is TEXT.
line_of() { printf '%s\n' "$out" | awk -v s="$1" -v from="${2:-1}" 'NR >= from && $0 == s && !n { n = NR } END { if (n) print n }'; }
jam=$(line_of "port IP_127.0.0.1: paper jam (error)")
[ -n "$jam" ] || fail "no \"paper jam\" line"
ready_at=$(line_of "port IP_127.0.0.1: ready (warning)" "$jam")
[ -n "$ready_at" ] || fail "no \"ready\" line after the jam"
ready=$((ready_at - jam + 1))
next=$(printf '%s\n' "$out" | awk -v from="$((jam + 1))" 'NR >= from && index($0, "port IP_127.0.0.1: ") && !done { print; done = 1 }')
[ "$next" = "port IP_127.0.0.1: ready (warning)" ] || fail "the port status after the jam was \"$next\""
printed=$(line_of "job $id on IP_127.0.0.1: printed")
[ -n "$printed" ] || fail "the driver's job was not reported printed"
[ "$((jam + ready - 1))" -lt "$printed" ] || fail "the jam and its end came after the driver's job printed"
# The simulator's record of the driver's job: PostScript, two pages.
printf '%s\n' "$out" | grep -E '^job [0-9]+ conn [0-9]+ whole end=eoj pages=2 bytes=[0-9]+ lang=POSTSCRIPT ' >/dev/null ||
  fail "the simulator did not record the driver's job with its two pages"
# The terminal shows the steps; the monitor's session (its device id) is a
# detail, in the state folder's details log.
printf '%s\n' "$out" | grep -F 'device id: ' >/dev/null && fail "the device id is shown, not kept as a detail"
grep -F 'device id: MFG:Morvade;' "$state/output/demo-details.log" >/dev/null ||
  fail "the details log lacks the monitor's session"
echo "PASSED"
