#!/usr/bin/env bash
# Soak run of the language monitor, outside CI: jobs of 1 to 5 pages go
# through the port service, the language monitor and the raw TCP port
# monitor to the PJL printer simulator, which injects random faults from a
# seed. At the end every job must have reached the printer whole exactly
# once (cut copies of jobs sent again are counted apart).
#
#   scripts/soak-monitor.sh [--jobs N | --minutes M] [--seed S] [--fault-rate P] [--batch B]
#                           [--faults a,b,...] [--keep]
#
# Default: 1000 jobs, a seed from the clock (printed), fault rate 0.02,
# batches of 20 jobs per zvspool run, every fault kind of the simulator
# (--faults: a list of its kinds); --keep keeps the work folder (state,
# simulator log and records). Needs a default build.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=1000 minutes=0 seed=$(( $(date +%s) % 100000 )) rate=0.02 batch=20 keep=0 faults=
while [ $# -gt 0 ]; do
  case $1 in
    --jobs) jobs=$2; shift 2 ;;
    --minutes) minutes=$2; jobs=0; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --fault-rate) rate=$2; shift 2 ;;
    --batch) batch=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    --faults) faults=$2; shift 2 ;;
    *) echo "usage: $0 [--jobs N | --minutes M] [--seed S] [--fault-rate P] [--batch B] [--faults a,b] [--keep]" >&2; exit 2 ;;
  esac
done

bin=build/default/tools
for b in zvhost/zvhost zvpjlsim/zvpjlsim zvspool/zvspool; do
  [ -x "$bin/$b" ] || { echo "build first: cmake --preset default && cmake --build --preset default" >&2; exit 2; }
done
[ -f build/default/modules/vqpjl64.dll ] || { echo "the language monitor module is not built" >&2; exit 2; }

work=$(mktemp -d)
export ZV_STATE_DIR=$work/state
sim_pid=
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  if [ "$keep" -eq 1 ]; then echo "soak: kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

echo "soak: seed $seed, fault rate $rate, state $ZV_STATE_DIR"
"$bin/zvhost/zvhost" demo >/dev/null
printer="Morvade Demo Printer"
"$bin/zvpjlsim/zvpjlsim" --no-stdin --seed "$seed" --fault-rate "$rate" ${faults:+--faults "$faults"} --page-ms 5 --idle-exit 120 \
  --ports-file "$work/ports" --record "$work/record.txt" >"$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do [ -s "$work/ports" ] && break; sleep 0.05; done
[ -s "$work/ports" ] || { echo "soak: the simulator did not start" >&2; cat "$work/sim.log" >&2; exit 1; }
data=$(sed -n 's/^data=//p' "$work/ports")
control=$(sed -n 's/^control=//p' "$work/ports")
admin=$(sed -n 's/^admin=//p' "$work/ports")
"$bin/zvspool/zvspool" add-port IP_127.0.0.1 "127.0.0.1:$data" --control "127.0.0.1:$control" \
  -d "$printer" --data OwnJob=1 >/dev/null

mkdir -p "$work/jobs"
sent=0 start=$(date +%s) failed=0
while :; do
  if [ "$jobs" -gt 0 ] && [ "$sent" -ge "$jobs" ]; then break; fi
  if [ "$minutes" -gt 0 ] && [ $(( $(date +%s) - start )) -ge $(( minutes * 60 )) ]; then break; fi
  files=()
  for i in $(seq "$batch"); do
    [ "$jobs" -gt 0 ] && [ $(( sent + ${#files[@]} )) -ge "$jobs" ] && break
    n=$(( (sent + i) % 5 + 1 ))
    f=$work/jobs/job$(( sent + i )).prn
    : >"$f"
    for p in $(seq "$n"); do printf 'soak job %d page %d\f' $(( sent + i )) "$p" >>"$f"; done
    files+=("$f")
  done
  if ! "$bin/zvspool/zvspool" send -d "$printer" --timeout 300 "${files[@]}" >"$work/send.log" 2>&1; then
    echo "soak: a batch did not print:" >&2; tail -n 30 "$work/send.log" >&2; failed=1; break
  fi
  sent=$(( sent + ${#files[@]} ))
  echo "soak: $sent jobs printed ($(( $(date +%s) - start )) s)"
done

"$bin/zvpjlsim/zvpjlsim" ctl "$admin" jobs >"$work/jobs.txt"
whole=$(grep -c ' whole end=eoj ' "$work/jobs.txt" || true)
cut=$(grep -c ' cut ' "$work/jobs.txt" || true)
twice=$(grep ' whole end=eoj ' "$work/jobs.txt" | sed -n 's/.* name="\(.*\)"$/\1/p' | sort | uniq -d | wc -l)
echo "soak: seed $seed: $sent sent, $whole received whole, $cut cut copies, $twice received whole more than once"
if [ "$failed" -ne 0 ] || [ "$whole" -ne "$sent" ] || [ "$twice" -ne 0 ]; then
  echo "soak: the printer's records of jobs not received whole once:"
  grep -v ' whole end=eoj ' "$work/jobs.txt" | grep '^job ' || true
  grep ' whole end=eoj ' "$work/jobs.txt" | sed -n 's/.* name="\(.*\)"$/\1/p' | sort | uniq -d | sed 's/^/  twice: /'
  echo "soak: FAILED (seed $seed)"
  exit 1
fi
echo "soak: ok"
