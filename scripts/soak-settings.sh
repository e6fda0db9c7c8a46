#!/usr/bin/env bash
# Soak of the settings store: four processes save different settings and
# printer-data values of one printer for ZV_SOAK_SECONDS (default 600) while
# a reader watches that no value goes back; workers are killed with kill -9
# at random moments and started again. At the end every worker runs once more
# to its end, and each worker's last acknowledged value of every setting and
# data value must be the stored one. Prints the acknowledged, found and lost
# counts; exits 1 when a value was lost or went back.
#
#   bash scripts/soak-settings.sh            (after a default build)
#   ZV_SOAK_SECONDS=60 bash scripts/soak-settings.sh
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD=${ZV_BUILD_DIR:-build/default}
HOST=$BUILD/tools/zvhost/zvhost
STRESS=$BUILD/tools/zvhost/zvsettings-stress
SECONDS_TOTAL=${ZV_SOAK_SECONDS:-600}
[ -x "$HOST" ] && [ -x "$STRESS" ] || { echo "build first: cmake --build --preset default" >&2; exit 2; }

export ZV_STATE_DIR=$(mktemp -d /tmp/zvsoak.XXXXXX)
LOGS=$ZV_STATE_DIR/logs
mkdir -p "$LOGS"
PRINTER="Soak Printer"
"$HOST" demo >/dev/null || { echo "demo install failed" >&2; exit 1; }
"$HOST" add-printer "$PRINTER" --port FILE: >/dev/null || { echo "add-printer failed" >&2; exit 1; }

SETTINGS=(copies nup orientation paper)
declare -A PID FIRST RUNS
start_worker() {  # worker index, seconds
  local i=$1 secs=$2
  RUNS[$i]=$(( ${RUNS[$i]:-0} + 1 ))
  # Counters carry on above anything written before: the last acknowledged
  # value, plus one that a killed worker may have stored without printing it.
  local last
  last=$(cat "$LOGS"/worker$i.* 2>/dev/null | awk -v n="ZvSoak$i" '$1 == "ack" && $2 == n && $3 > v {v = $3} END {print v + 0}')
  FIRST[$i]=$(( last + 2 ))
  "$STRESS" worker "$PRINTER" "${SETTINGS[$i]}" "ZvSoak$i" "$secs" "${FIRST[$i]}" \
    >"$LOGS/worker$i.${RUNS[$i]}" 2>&1 &
  PID[$i]=$!
}

"$STRESS" reader "$PRINTER" "$SECONDS_TOTAL" ZvSoak0 ZvSoak1 ZvSoak2 ZvSoak3 >"$LOGS/reader" 2>&1 &
READER=$!
for i in 0 1 2 3; do start_worker $i "$SECONDS_TOTAL"; done
KILLS=0
END=$(( $(date +%s) + SECONDS_TOTAL - 15 ))
while [ "$(date +%s)" -lt "$END" ]; do
  sleep "$(awk -v r=$RANDOM 'BEGIN { printf "%.2f", 0.2 + (r % 300) / 100 }')"
  i=$(( RANDOM % 4 ))
  kill -9 "${PID[$i]}" 2>/dev/null && KILLS=$((KILLS + 1))
  wait "${PID[$i]}" 2>/dev/null
  start_worker $i $(( END - $(date +%s) > 1 ? END - $(date +%s) : 1 ))
done
for i in 0 1 2 3; do wait "${PID[$i]}" 2>/dev/null; done
# A last run of every worker to its end, unkilled: these acknowledgements
# must all be found.
for i in 0 1 2 3; do start_worker $i 3; done
for i in 0 1 2 3; do wait "${PID[$i]}"; done
wait $READER

ACKED=$(cat "$LOGS"/worker* | grep -c '^ack ')
SHOWN=$("$STRESS" show "$PRINTER" ZvSoak0 ZvSoak1 ZvSoak2 ZvSoak3)
FOUND=0
LOST=0
for i in 0 1 2 3; do
  last_log="$LOGS/worker$i.${RUNS[$i]}"
  for name in "${SETTINGS[$i]}" "ZvSoak$i"; do
    want=$(grep "^ack $name " "$last_log" | tail -n1 | awk '{print $3}')
    have=$(echo "$SHOWN" | awk -v n="$name" '$1 == "value" && $2 == n {print $3}')
    if [ -n "$want" ] && [ "$want" = "$have" ]; then FOUND=$((FOUND + 1)); else
      LOST=$((LOST + 1)); echo "lost: $name acknowledged $want, stored ${have:-nothing}"; fi
  done
done
BACK=$(awk '/^reads/ {print $4}' "$LOGS/reader")
echo "kills: $KILLS  acknowledged: $ACKED  found: $FOUND  lost: $LOST  went back: ${BACK:-?}  (logs: $LOGS)"
[ "$LOST" -eq 0 ] && [ "${BACK:-1}" -eq 0 ]
