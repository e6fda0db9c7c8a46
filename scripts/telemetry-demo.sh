#!/usr/bin/env bash
# Usage statistics: with the user's consent (`zvhost telemetry PRINTER on`)
# the end of each document posts its hits to the endpoint of the setting
# "TelemetryUrl"; here the collector stand-in on loopback shows what it
# received for one job, and that after `off` a job sends nothing.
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
collector=build/default/standin/http_collector/zvcollect
printer="Morvade Demo Printer"
detail $T/zvhost/zvhost demo
work=$(mktemp -d)
"$collector" --port 0 --cert "$work/collector.pem" --log "$work/hits.log" >"$work/port" &
collector_pid=$!
trap 'kill "$collector_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 200); do grep -q '^port ' "$work/port" 2>/dev/null && break; sleep 0.05; done
port=$(sed -n 's/^port //p' "$work/port")
[ -n "$port" ] || { echo "telemetry demo: the collector did not start" >&2; exit 1; }
export ZV_TELEMETRYURL="https://127.0.0.1:$port" ZV_TLSCAFILE="$work/collector.pem"
hits() { [ -f "$work/hits.log" ] && wc -l <"$work/hits.log" || echo 0; }
# The consent and what it means; the stored values behind it are details.
consent() {  # on | off
  shown '/^Usage statistics of /p; /^usage statistics are /s/^/  /p' $T/zvhost/zvhost telemetry "$printer" "$1"
}

echo "== Usage statistics, with consent"
consent on
detail $T/zvgdi/zvgdi --printer "$printer" --pages 1
echo "The collector on 127.0.0.1:$port received $(hits) hits for the job (POST /collect), labelled:"
# Each hit's label (its event label, else its action), URL-decoded, on one
# line; the hits' bodies are details.
bodies=$(sed -n 's/^.*"body":"\(.*\)"}$/\1/p' "$work/hits.log")
printf '%s\n' "$bodies" >>"$details"
if [ -n "${ZV_DEMO_VERBOSE:-}" ]; then printf '  %s\n' "$bodies"; fi
labels=$(printf '%s\n' "$bodies" | sed -n 's/.*[?&]el=\([^&]*\).*/\1/p; t; s/.*[?&]ea=\([^&]*\).*/\1/p')
printf '%b\n' "$(printf '%s' "$labels" | sed 's/%\([0-9A-Fa-f][0-9A-Fa-f]\)/\\x\1/g' | paste -sd ';' - | sed 's/;/; /g; s/^/  /')"
echo "  (the hits' bodies: $details)"
echo "== Usage statistics, consent taken back"
consent off
rm -f "$work/hits.log"
detail $T/zvgdi/zvgdi --printer "$printer" --pages 1
echo "The collector received $(hits) hits for the next job."
