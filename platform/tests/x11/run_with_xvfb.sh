#!/usr/bin/env bash
# Runs a program on a virtual X server of its own: the presenter's test
# screen (1024 x 768, 24-bit colour), kept alive between clients. Fails
# (never skips) when xvfb-run or xdotool is missing; scripts/setup.sh
# installs both.
set -euo pipefail
program=${*: -1}
for tool in xvfb-run xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "${program##*/}: $tool is missing (scripts/setup.sh installs it)" >&2
    exit 1
  fi
done
exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset" "$@"
