#!/usr/bin/env bash
# Fault test of the spooler and the print command (outside CI, like the soak
# scripts):
#  - ZV_FAULT_KILLS (default 100) prints of a ZV_FAULT_PAGES-page text
#    document (default 20), each killed with kill -9 at a random moment, on a
#    printer that keeps printed jobs. After each kill every job in the spool
#    folder must be whole or marked unfinished, no job number comes back, no
#    kept job file changes, and the --output file is whole or absent. The
#    next print removes what the killed ones left unfinished.
#  - a full state folder and a full output folder (a small tmpfs when run as
#    root, else a file size limit with ulimit -f): the print must fail with
#    ERROR: and leave no partial output file.
# Prints the counts (jobs, kills, whole, unfinished, lost); exits 1 when a job
# was lost or a check failed.
#
#   bash scripts/fault-test.sh             (after a default build)
#   ZV_FAULT_KILLS=20 bash scripts/fault-test.sh
#   ZV_FAULT_ULIMIT=1 ...     (the file size limit even as root)
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD=${ZV_BUILD_DIR:-build/default}
ZVGDI=$BUILD/tools/zvgdi/zvgdi
HOST=$BUILD/tools/zvhost/zvhost
KILLS_WANTED=${ZV_FAULT_KILLS:-100}
PAGES=${ZV_FAULT_PAGES:-20}
[ -x "$ZVGDI" ] && [ -x "$HOST" ] || { echo "build first: cmake --build --preset default" >&2; exit 2; }

WORK=$(mktemp -d /tmp/zvfault.XXXXXX)
export ZV_STATE_DIR=$WORK/state
MOUNTS=()
cleanup() {
  for m in "${MOUNTS[@]}"; do umount "$m" 2>/dev/null; done
  [ -n "${ZV_FAULT_KEEP:-}" ] || rm -rf "$WORK"
}
trap cleanup EXIT
PRINTER="Morvade Demo Printer"
"$HOST" demo >/dev/null || { echo "demo install failed" >&2; exit 1; }
"$HOST" keep-printed-jobs "$PRINTER" yes >/dev/null || { echo "keep-printed-jobs failed" >&2; exit 1; }
SPOOL=$ZV_STATE_DIR/Windows/System32/spool/PRINTERS
DOC=$WORK/doc.txt
for p in $(seq "$PAGES"); do
  printf 'Page %d of the fault test\n' "$p"
  for l in $(seq 40); do printf 'line %d: the quick brown fox jumps over the lazy dog %d\n' "$l" "$p"; done
  printf '\f'
done >"$DOC"
OUT=$WORK/out
mkdir -p "$OUT"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The whole job, once, unkilled: what every whole job must equal but for its
# job number.
t0=$(date +%s%N)
"$ZVGDI" print -d "$PRINTER" -t fault --output "$OUT/reference.prn" "$DOC" 2>"$WORK/reference.log" ||
  { cat "$WORK/reference.log"; echo "the reference print failed" >&2; exit 1; }
t1=$(date +%s%N)
RUN_MS=$(( (t1 - t0) / 1000000 ))
REF_SIZE=$(stat -c %s "$OUT/reference.prn")
# Jobs differ from the reference only in their time stamps (of fixed width):
# a whole job has the reference's size, its end of job and the closing
# universal exit.
REF_END=$(tail -c 9 "$OUT/reference.prn" | od -An -tx1 | tr -d ' \n')
whole_file() {  # file
  [ -f "$1" ] || return 1
  [ "$(stat -c %s "$1")" -eq "$REF_SIZE" ] || return 1
  tail -c 200 "$1" | grep -aq '@PJL EOJ' || return 1
  [ "$(tail -c 9 "$1" | od -An -tx1 | tr -d ' \n')" = "$REF_END" ]
}
echo "reference job: $REF_SIZE bytes, $PAGES pages, ${RUN_MS} ms"

declare -A SEEN SUM
jobs=0 kills=0 whole=0 unfinished=0 lost=0
# Looks at the spool folder after a run: every job whole or marked
# unfinished, no job number back after it went, no kept job changed.
inspect() {
  local present=" "
  for f in "$SPOOL"/*.SPL "$SPOOL"/*.SHD; do
    [ -e "$f" ] || continue
    local name=${f##*/}
    local id=${name%%.*}
    case "$present" in *" $id "*) continue ;; esac
    present="$present$id "
    local spl=$SPOOL/$id.SPL
    local shd=$SPOOL/$id.SHD
    local state=kept
    [ -f "$shd" ] && state=$(sed -n 's/^state=//p' "$shd")
    if [ -z "${SEEN[$id]:-}" ]; then
      jobs=$((jobs + 1))
      SEEN[$id]=$state
      case "$state" in
        spooling) unfinished=$((unfinished + 1)) ;;
        spooled | kept)
          if whole_file "$spl"; then whole=$((whole + 1)); else lost=$((lost + 1)); fail "job $id ($state) is not whole"; fi ;;
        *) lost=$((lost + 1)); fail "job $id has an unreadable record" ;;
      esac
    elif [ "${SEEN[$id]}" = gone ]; then
      fail "job number $id came back"
    elif [ "${SEEN[$id]}" = spooling ] && [ "$state" != spooling ]; then
      fail "unfinished job $id became $state"
    fi
    if [ "$state" = kept ]; then
      local sum
      sum=$(sha1sum <"$spl" | cut -c1-40)
      if [ -n "${SUM[$id]:-}" ] && [ "${SUM[$id]}" != "$sum" ]; then fail "kept job $id was overwritten"; fi
      SUM[$id]=$sum
    fi
  done
  for id in "${!SEEN[@]}"; do
    case "$present" in *" $id "*) ;; *) SEEN[$id]=gone ;; esac
  done
}
inspect

# Until that many prints were killed (one that ended first does not count).
k=0
while [ "$kills" -lt "$KILLS_WANTED" ] && [ "$k" -lt $(( KILLS_WANTED * 3 )) ]; do
  k=$((k + 1))
  rm -f "$OUT/run.prn"
  "$ZVGDI" print -d "$PRINTER" -t fault --output "$OUT/run.prn" "$DOC" >/dev/null 2>&1 &
  pid=$!
  sleep "$(awk -v r=$RANDOM -v ms="$RUN_MS" 'BEGIN { printf "%.3f", (r % 1000) / 1000 * ms * 0.9 / 1000 }')"
  kill -9 "$pid" 2>/dev/null && kills=$((kills + 1))
  wait "$pid" 2>/dev/null
  if [ -e "$OUT/run.prn" ] && ! whole_file "$OUT/run.prn"; then lost=$((lost + 1)); fail "run $k left a partial output file"; fi
  ls "$OUT" | grep -q '^\.run\.prn\.' && fail "run $k left a temporary file in the output folder"
  inspect
done
# The next start removes what the killed prints left unfinished.
"$ZVGDI" print -d "$PRINTER" -t fault "$DOC" >/dev/null 2>&1 || fail "the print after the kills failed"
inspect
for f in "$SPOOL"/*.SHD; do
  [ -e "$f" ] || continue
  grep -q '^state=spooling' "$f" && fail "unfinished job ${f##*/} stayed after the next start"
done

# Full folders: a small tmpfs as root, else a file size limit. Either way the
# print must fail with ERROR: and leave no file at the output path.
full_case() {  # what, state dir, output file, [ulimit blocks]
  local what=$1 state=$2 file=$3 limit=${4:-}
  local log=$WORK/full-$what.log rc
  if [ -n "$limit" ]; then
    (trap '' XFSZ; ulimit -f "$limit"; ZV_STATE_DIR=$state exec "$ZVGDI" print -d "$PRINTER" --output "$file" "$DOC") 2>"$log"
  else
    ZV_STATE_DIR=$state "$ZVGDI" print -d "$PRINTER" --output "$file" "$DOC" 2>"$log"
  fi
  rc=$?
  if [ "$rc" -eq 0 ]; then fail "full $what folder: the print exited 0"; fi
  grep -q '^ERROR: ' "$log" || fail "full $what folder: no ERROR: line"
  [ -e "$file" ] && fail "full $what folder: a partial output file stayed"
  ls -A "$(dirname "$file")" | grep -q "^\.$(basename "$file")\." && fail "full $what folder: a temporary file stayed"
  echo "full $what folder: exit $rc, $(grep -m1 '^ERROR: ' "$log")"
}
SMALL=$(( REF_SIZE / 4 ))
if [ -z "${ZV_FAULT_ULIMIT:-}" ] && [ "$(id -u)" -eq 0 ] && mkdir -p "$WORK/smallstate" "$WORK/smallout" &&
   mount -t tmpfs -o size=$(( $(du -sk "$ZV_STATE_DIR" | cut -f1) + SMALL / 1024 ))k tmpfs "$WORK/smallstate" 2>/dev/null; then
  MOUNTS+=("$WORK/smallstate")
  cp -a "$ZV_STATE_DIR/." "$WORK/smallstate/" 2>/dev/null
  rm -f "$WORK/smallstate/Windows/System32/spool/PRINTERS/"*.SPL "$WORK/smallstate/Windows/System32/spool/PRINTERS/"*.SHD
  # Fill what is left but a little more than half a job.
  free=$(df -k --output=avail "$WORK/smallstate" | tail -1)
  fill=$(( free - SMALL / 2048 ))
  [ "$fill" -gt 0 ] && head -c "$(( fill * 1024 ))" /dev/zero >"$WORK/smallstate/filler" 2>/dev/null
  full_case state "$WORK/smallstate" "$OUT/full-state.prn"
  mount -t tmpfs -o size=$(( SMALL / 1024 + 4 ))k tmpfs "$WORK/smallout" && MOUNTS+=("$WORK/smallout")
  full_case output "$ZV_STATE_DIR" "$WORK/smallout/full-output.prn"
  echo "(full folders: tmpfs)"
else
  # A limit (512-byte blocks) below the job's size: the spool file reaches
  # it first. The job's copy is as large as its spool file, so a full output
  # folder on its own needs a tmpfs, and root to mount it.
  full_case state "$ZV_STATE_DIR" "$OUT/full-state.prn" $(( SMALL / 512 ))
  echo "(full folders: ulimit -f; the full output folder needs root for a tmpfs)"
fi

echo "jobs=$jobs kills=$kills whole=$whole unfinished=$unfinished lost=$lost failures=$failures"
[ "$lost" -eq 0 ] && [ "$failures" -eq 0 ]
