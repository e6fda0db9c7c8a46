#!/usr/bin/env bash
# Installs, builds and runs every test: every test program and corpus replay
# in the sanitizer build (ASan with UBSan), the threaded parts under
# ThreadSanitizer, the fuzz targets over their corpora (plus a short fuzz run
# each), and on the normal build the demo, the documents' commands, the
# newcomer run and one smoke run of every benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# The cores this run may use (nproc follows taskset and CPU affinity).
JOBS=$(nproc)
# Test entries side by side. A sanitizer test entry keeps a core busy for a
# third to two thirds of its time (it waits on the programs, servers and
# files it drives): two entries a core. An entry holds up to 1.5 GB
# (measured: the framework_tests shards 0.8-0.9 GB, the zvgdi_tests shards
# 1.3-1.5 GB; most entries far less), in the memory that the build beside
# them (up to 0.5 GB a compile, one a core) leaves: ten on this 15-core
# machine of 24 GB, eight on 4 cores.
mem_mb=$(awk '/^MemTotal:/ { print int($2 / 1024) }' /proc/meminfo)
MEM_JOBS=$(( (mem_mb - JOBS * 512) / 1536 ))
MEM_JOBS=$(( MEM_JOBS > 0 ? MEM_JOBS : 1 ))
CTEST_JOBS=$((2 * JOBS < MEM_JOBS ? 2 * JOBS : MEM_JOBS))
# The short fuzz runs share one wall-time budget (seconds, ZV_FUZZ_BUDGET),
# divided over the targets by the cores there are: every target still
# replays its whole corpus first, and fuzzes at least two seconds.
# ZV_FUZZ_SECONDS sets the time a target outright.
FUZZ_BUDGET=${ZV_FUZZ_BUDGET:-240}
summary=()
failed=0
# Wall time of every stage, listed at the end with the core count.
stages=()
run_start=$SECONDS
stage_start=$SECONDS
stage_done() {
  local took=$((SECONDS - stage_start))
  stages+=("$(printf '%-22s %5d s' "$1" "$took")")
  echo "== stage $1: $took s"
  stage_start=$SECONDS
}

# ZV_LEAN_BUILDS=1 (set by .ci/run) keeps the disk a run needs small on a
# fresh machine: no compiler cache (it would only hold a second copy of every
# object), line tables instead of full debug information (stack traces still
# name files and lines), and each build folder removed once its stage is done.
LEAN=${ZV_LEAN_BUILDS:-0}
lean_flags=()
if [ "$LEAN" = 1 ]; then
  export CCACHE_DISABLE=1
  lean_flags=(
    "-DCMAKE_C_FLAGS_DEBUG=-g1" "-DCMAKE_CXX_FLAGS_DEBUG=-g1"
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
  )
fi
# Unity groups (cmake/unity_groups.py: a few files compiled as one, never
# files whose file-level names clash) for every library, module and program
# of the project (ZV_UNITY_LIBRARIES=all), where they cut the processor time
# of a build (measured, user+sys, -j3): the sanitizer build's test programs
# by 27% (eight of the largest, 487 files: 1821 s to 1332 s), its platform
# library by 30% (386 s to 272 s) and the framework with the seven largest
# libraries besides it (uifeat, render, ui_core, printticket and the PCL XL,
# PostScript and common PDL libraries: 639 files) by 29% (1109 s to 790 s);
# the fuzz build's platform library by 28% (471 s to 337 s) and those eight
# libraries by 37% (1570 s to 994 s). (The libraries were measured before
# files that include framework/debug.h, whose debug-switch cache is a
# file's own, were kept one to a group: that splits the framework's 220
# files into 133 compiles instead of 75, so the gain there is smaller.) The
# normal and ThreadSanitizer builds take the same groups; a developer's
# build compiles file by file (ZV_UNITY off).
configure() {
  cmake --preset "$1" "${lean_flags[@]}" -DZV_UNITY=ON -DZV_UNITY_LIBRARIES=all >/dev/null
}
# A build folder done with goes out of the way at once and is removed
# beside the next stages (removing a sanitizer build's folder takes seconds);
# the run waits for the removals before it ends.
removals=()
done_with() {
  echo "== disk after $1: $(df -h --output=avail . | tail -n1 | tr -d ' ') free"
  if [ "$LEAN" = 1 ] && [ -d "build/$1" ]; then
    local gone="build/.removed-$1-$$"
    if mv "build/$1" "$gone"; then
      rm -rf "$gone" &
      removals+=($!)
    else
      rm -rf "build/$1"
    fi
  fi
}

# Builds that run beside other stages: the next stage's build goes on
# while the current stage's checks run, at a lower priority, so the checks
# keep the cores they use and the build takes the rest. Each build writes a
# log of its own, shown when it fails.
bg_pids=()
bg_names=()
bg_logs=()
bg_starts=()
bg_build() {
  local name=$1
  shift
  bg_build_at_priority "$name" nice -n 10 "$@"
}
# A background job whose command sets the priority of each of its steps
# itself (a build below the tests, tests at theirs).
bg_build_at_priority() {
  local name=$1
  shift
  local log
  log=$(mktemp)
  ( "$@" ) >"$log" 2>&1 &
  bg_pids+=($!)
  bg_names+=("$name")
  bg_logs+=("$log")
  bg_starts+=("$SECONDS")
}
# Waits for the background build named $1. A failed build ends the run, as
# a failed build always has: its log's end is shown and the other
# background builds are stopped.
bg_wait() {
  local i rc=0 j
  for i in "${!bg_names[@]}"; do
    [ "${bg_names[$i]}" = "$1" ] || continue
    wait "${bg_pids[$i]}" || rc=$?
    local took=$((SECONDS - bg_starts[i]))
    stages+=("$(printf '%-22s %5d s (beside other stages)' "$1" "$took")")
    if [ "$rc" -ne 0 ]; then
      echo "== $1 FAILED (exit $rc):"
      tail -n 80 "${bg_logs[$i]}"
      for j in "${!bg_pids[@]}"; do
        [ "$j" = "$i" ] || kill -- "${bg_pids[$j]}" 2>/dev/null || true
      done
      echo "FAILED"
      exit 1
    fi
    echo "== $1: done in $took s"
    rm -f "${bg_logs[$i]}"
    return 0
  done
  echo "== $1: no such background build"
  exit 1
}
# The command line of a background build of a preset (configure, then build
# the targets given).
bg_preset_build() {
  local preset=$1
  shift
  printf '%s; lean_flags=(%s); configure %q && cmake --build --preset %q -j %q' \
    "$(declare -f configure)" "${lean_flags[*]@Q}" "$preset" "$preset" "$JOBS"
  [ $# -eq 0 ] || printf ' --target'
  [ $# -eq 0 ] || printf ' %q' "$@"
}

run_suite() {
  local preset=$1
  stage_start=$SECONDS
  # What the background build left undone (nothing, when it finished).
  cmake --build --preset "$preset" -j "$JOBS"
  stage_done "$preset build (rest)"
  local log
  log=$(mktemp)
  if ctest --preset "$preset" -j "$CTEST_JOBS" 2>&1 | tee "$log"; then :; else failed=1; fi
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$log" | tail -n1 || true)
  summary+=("$preset: ${line:-no result}")
  grep -q ' 0 tests failed out of' "$log" || failed=1
  rm -f "$log"
  stage_done "$preset tests"
}

# The normal build holds what runs on it: the programs, modules and
# libraries (the demo, the documents' commands and the newcomer run use
# them), the benchmarks (smoke-run here, on an optimised build), and the two
# test programs the documents run by hand. Every test program and corpus
# replay runs in the sanitizer build below, under ASan and UBSan at once:
# a second run here would check nothing more.
stage_start=$SECONDS
configure default
cmake --build --preset default -j "$JOBS" --target zv_programs zv_benchmarks zvgdi_tests ui_x11_tests
stage_done "default build"
summary+=("default: programs, benchmarks, zvgdi_tests and ui_x11_tests (the tests run under asan)")

# The sanitizer build goes on beside the documents' commands, the newcomer
# run and the benchmarks' smoke runs, which use few cores.
bg_build "asan build" bash -c "$(bg_preset_build asan)"

# The commands of README.md and docs/ and the quick start as a newcomer
# follows it, on the default build.
for check in doc-commands-test newcomer-test; do
  stage_start=$SECONDS
  if bash "scripts/$check.sh"; then
    summary+=("$check: ok ($((SECONDS - stage_start)) s)")
  else
    summary+=("$check: FAILED")
    failed=1
  fi
  stage_done "$check"
done

# Benchmarks: one short run each, never judged on time, side by side (each
# makes a state folder of its own).
bench_one() {
  local b=$1 name out
  name=$(basename "$b")
  unset ZV_STATE_DIR
  # A benchmark that cannot do its work says "ERROR OCCURRED" and still exits
  # 0: that is a failure too.
  if ! out=$("$b" --benchmark_min_time=0.01 2>&1); then
    echo "bench $name failed" | tee -a "$ZV_BENCH_FAILURES"; tail -n 40 <<<"$out"; return 1
  elif grep -q "ERROR OCCURRED" <<<"$out"; then
    echo "bench $name failed: $(grep -m1 -o "ERROR OCCURRED.*" <<<"$out")" | tee -a "$ZV_BENCH_FAILURES"; return 1
  fi
  echo "== bench $name: ok"
}
bench_failures=$(mktemp)
export ZV_BENCH_FAILURES=$bench_failures
export -f bench_one
benches=()
for b in build/default/benches/*; do
  [ -x "$b" ] && benches+=("$b")
done
nbench=${#benches[@]}
if [ "$nbench" -gt 0 ] && ! printf '%s\n' "${benches[@]}" | xargs -P "$JOBS" -L 1 bash -c 'bench_one "$0"'; then
  failed=1
fi
summary+=("bench: $nbench programs")
stage_done "benchmarks"
done_with default

stage_start=$SECONDS
bg_wait "asan build"
stage_done "asan build (wait)"
# While the sanitizer tests run ($CTEST_JOBS side by side), the
# ThreadSanitizer build (six test programs) and then the fuzz build take the
# cores they leave. One build after the other: two builds at once beside the
# tests would hold more memory than the machine may have.
# ThreadSanitizer runs over the threaded parts (the platform, the device
# simulator, the language monitor, the usage-statistics sender, the raster
# workers and the raster page loop) as soon as its build is done, beside the
# sanitizer tests and the fuzz build: its entries mostly wait on the printers
# and threads they drive, so on their own they left the cores idle for a
# minute. Three side by side, at the tests' priority; the builds stay below
# them.
TSAN_PROGRAMS=(platform_tests pjl_device_tests language_monitor_tests analytics_tests raster_threads_tests pclxl_threads_tests uifeat_raster_tests)
tsan_log=$(mktemp)
tsan_rc=$(mktemp)
tsan_regex="^($(IFS='|'; echo "${TSAN_PROGRAMS[*]}"))(_[0-9]+of[0-9]+)?\$"
tsan_then_fuzz=$(printf 'nice -n 10 bash -c %q || exit $?; { start=$SECONDS; rc=0; ctest --preset tsan -j 3 -R %q >%q 2>&1 || rc=$?; echo "$rc $((SECONDS - start))" >%q; } & nice -n 10 bash -c %q; built=$?; wait; exit $built' \
  "$(bg_preset_build tsan "${TSAN_PROGRAMS[@]}")" "$tsan_regex" "$tsan_log" "$tsan_rc" "$(bg_preset_build fuzz)")
bg_build_at_priority "tsan build and tests, fuzz build" bash -c "$tsan_then_fuzz"
run_suite asan
done_with asan

stage_start=$SECONDS
bg_wait "tsan build and tests, fuzz build"
stage_done "tsan and fuzz builds (wait)"
# The ThreadSanitizer tests' output, now that they are done.
cat "$tsan_log"
tsan_line=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$tsan_log" | tail -n1 || true)
read -r tsan_status tsan_took <"$tsan_rc" || { tsan_status=1; tsan_took=0; }
summary+=("tsan: ${tsan_line:-no result} (${tsan_took} s, beside the asan tests)")
stages+=("$(printf '%-22s %5d s (beside the asan tests)' "tsan tests" "$tsan_took")")
if [ "$tsan_status" -ne 0 ] || ! grep -q ' 0 tests failed out of' "$tsan_log"; then failed=1; fi
rm -f "$tsan_log" "$tsan_rc"
done_with tsan

# Fuzz targets: replay the corpus kept beside each target, then fuzz briefly.
stage_start=$SECONDS
echo "== disk before the fuzz runs: $(df -h --output=avail . | tail -n1 | tr -d ' ') free here, $(df -h --output=avail "${TMPDIR:-/tmp}" | tail -n1 | tr -d ' ') in ${TMPDIR:-/tmp}"
fuzz_one() {
  local name=$1 corpus=$2 seconds=$3
  local bin=build/fuzz/fuzzers/$name work
  work=$(mktemp -d)
  # Each target keeps its registry and printer data in a folder of its own:
  # targets running side by side must not see each other's values.
  export ZV_STATE_DIR=$work.state
  mkdir -p "$ZV_STATE_DIR"
  local ok=1
  if ! "$bin" -runs=0 "$corpus" >"$work/replay.log" 2>&1; then
    echo "== fuzz $name: corpus replay FAILED"; tail -n 40 "$work/replay.log"; ok=0
    echo "fuzz $name: corpus replay failed: $(grep -m1 -E 'ERROR|SUMMARY|deadly|No space|cannot|error' "$work/replay.log" || tail -n1 "$work/replay.log")" >>"$ZV_FAILURES"
  elif ! "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
        -artifact_prefix="$ZV_STATE_DIR/" "$work" "$corpus" >"$work/fuzz.log" 2>&1; then
    echo "== fuzz $name: FAILED"; tail -n 60 "$work/fuzz.log"; ok=0
    # The input that failed, so that the run can be repeated from the log.
    for artifact in "$ZV_STATE_DIR"/crash-* "$ZV_STATE_DIR"/timeout-* "$ZV_STATE_DIR"/oom-*; do
      [ -f "$artifact" ] || continue
      echo "== fuzz $name: $(basename "$artifact") ($(stat -c %s "$artifact") bytes, base64):"
      head -c 4096 "$artifact" | base64 -w 76
    done
    echo "fuzz $name: $(grep -m1 -E 'ERROR|SUMMARY|deadly' "$work/fuzz.log" || echo failed)" >>"$ZV_FAILURES"
  else
    echo "== fuzz $name: ok"
  fi
  rm -rf "$work" "$ZV_STATE_DIR"
  [ "$ok" -eq 1 ]
}
ZV_FAILURES=$(mktemp)
export ZV_FAILURES
export -f fuzz_one
nfuzz=$(grep -c . build/fuzz/fuzzers.txt || true)
if [ -n "${ZV_FUZZ_SECONDS:-}" ]; then
  FUZZ_SECONDS=$ZV_FUZZ_SECONDS
else
  FUZZ_SECONDS=$((FUZZ_BUDGET * JOBS / (nfuzz > 0 ? nfuzz : 1)))
  FUZZ_SECONDS=$((FUZZ_SECONDS < 2 ? 2 : FUZZ_SECONDS > 20 ? 20 : FUZZ_SECONDS))
fi
if ! xargs -P "$JOBS" -L 1 bash -c 'fuzz_one "$0" "$1" '"$FUZZ_SECONDS" < build/fuzz/fuzzers.txt; then
  failed=1
fi
summary+=("fuzz: $nfuzz targets, $FUZZ_SECONDS s each after its corpus replay")
stage_done "fuzz replays and runs"
done_with fuzz
for pid in "${removals[@]}"; do wait "$pid" || true; done

printf '%s\n' "${summary[@]}"
echo "== stage times on $JOBS cores (whole run $((SECONDS - run_start)) s):"
printf '  %s\n' "${stages[@]}"
cat "$bench_failures" "$ZV_FAILURES"; rm -f "$bench_failures" "$ZV_FAILURES"
passed_total=0; failed_total=0
for line in "${summary[@]}"; do
  if [[ $line =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
    failed_total=$((failed_total + BASH_REMATCH[1]))
    passed_total=$((passed_total + BASH_REMATCH[2] - BASH_REMATCH[1]))
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "FAILED"
  echo "$passed_total passed, $((failed_total > 0 ? failed_total : 1)) failed"
  exit 1
fi
echo "$passed_total passed, 0 failed"
