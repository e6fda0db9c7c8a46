#!/usr/bin/env bash
# Installs, builds and runs every test: the normal build, the sanitizer build,
# the fuzz targets over their corpora (plus a short fuzz run each) and one
# smoke run of every benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

JOBS=$(nproc)
FUZZ_SECONDS=${ZV_FUZZ_SECONDS:-20}
summary=()
failed=0

run_suite() {
  local preset=$1
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$JOBS"
  local log
  log=$(mktemp)
  if ctest --preset "$preset" 2>&1 | tee "$log"; then :; else failed=1; fi
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$log" | tail -n1 || true)
  summary+=("$preset: ${line:-no result}")
  grep -q ' 0 tests failed out of' "$log" || failed=1
  rm -f "$log"
}

run_suite default
run_suite asan

# Fuzz targets: replay the corpus kept beside each target, then fuzz briefly.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$JOBS"
nfuzz=0
while read -r name corpus; do
  [ -n "$name" ] || continue
  bin=build/fuzz/fuzzers/$name
  work=$(mktemp -d)
  echo "== fuzz $name (corpus $corpus)"
  if ! "$bin" -runs=0 "$corpus" >"$work/replay.log" 2>&1; then
    cat "$work/replay.log"; failed=1
  fi
  if ! "$bin" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=4096 -print_final_stats=0 \
        "$work" "$corpus" >"$work/fuzz.log" 2>&1; then
    tail -n 60 "$work/fuzz.log"; failed=1
  fi
  rm -rf "$work"
  nfuzz=$((nfuzz + 1))
done < build/fuzz/fuzzers.txt
summary+=("fuzz: $nfuzz targets")

# Benchmarks: one short run each, never judged on time.
nbench=0
for b in build/default/benches/*; do
  [ -x "$b" ] || continue
  echo "== bench $(basename "$b")"
  if ! "$b" --benchmark_min_time=0.01 >/dev/null; then failed=1; echo "bench $(basename "$b") failed"; fi
  nbench=$((nbench + 1))
done
summary+=("bench: $nbench programs")

printf '%s\n' "${summary[@]}"
if [ "$failed" -ne 0 ]; then
  echo "FAILED"
  exit 1
fi
echo "ALL OK"
