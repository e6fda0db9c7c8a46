#!/usr/bin/env bash
# Runs a program on a virtual X server of its own: the presenter's test
# screen (1024 x 768, 24-bit colour), kept alive between clients. Fails
# (never skips) when Xvfb, xauth or xdotool is missing; scripts/setup.sh
# installs them.
#
# The server picks a free display number itself (-displayfd) and says it
# once it accepts clients, so any number of X tests can start side by side
# (and beside other people's servers) without two taking one number.
set -euo pipefail
program=${*: -1}
for tool in Xvfb xauth mcookie xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "${program##*/}: $tool is missing (scripts/setup.sh installs it)" >&2
    exit 1
  fi
done
dir=$(mktemp -d)
server=
finish() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap finish EXIT
# Only holders of the cookie may connect. The server takes every cookie of
# the file whatever display it names; the client's entry follows once the
# number is known.
export XAUTHORITY=$dir/Xauthority
cookie=$(mcookie)
: >"$XAUTHORITY"
xauth -q -f "$XAUTHORITY" add :0 . "$cookie"
# The number comes on a pipe, written when the server is ready.
mkfifo "$dir/ready"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset -auth "$XAUTHORITY" \
  3>"$dir/ready" 2>"$dir/server.log" &
server=$!
number=
read -r number <"$dir/ready" || true
if ! [[ $number =~ ^[0-9]+$ ]]; then
  echo "${program##*/}: the virtual X server did not start:" >&2
  cat "$dir/server.log" >&2
  exit 1
fi
xauth -q -f "$XAUTHORITY" add ":$number" . "$cookie"
export DISPLAY=:$number
rc=0
"$@" || rc=$?
exit "$rc"
