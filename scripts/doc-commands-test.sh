#!/usr/bin/env bash
# Runs the commands of the documents: every fenced ```sh block of README.md
# and docs/*.md, those of one document one after the other in one shell, in
# a fresh folder with a fresh state folder (build/default and scripts/ are
# the repository's). A block right after a line
#   <!-- not-run: REASON -->
# is skipped (display, soak runs, builds). Needs a default build; set-up
# and build steps of the scripts are skipped (ZV_DEMO_BUILT=1).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
[ -x build/default/tools/zvgdi/zvgdi ] || { echo "doc-commands-test: build the default preset first" >&2; exit 1; }

# The quick start: the two set-up commands and the print command within
# the README's first 40 lines.
for command in "bash scripts/demo.sh" "bash scripts/test.sh" "export ZV_STATE_DIR=" "zvgdi print -d"; do
  if ! head -n 40 README.md | grep -F -- "$command" >/dev/null; then
    echo "== README.md: \"$command\" is not in its first 40 lines"
    exit 1
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0 run=0 skipped=0

# Writes the blocks of a document as one script; prints "run skipped".
extract() {  # document, script
  awk -v out="$2" '
    BEGIN { inblock = 0; skip = 0; n = 0; s = 0; prev = "" }
    inblock && /^```/ { inblock = 0; if (!skip) printf "echo \"== end of block %d\"\n", n >> out; next }
    inblock { if (!skip) print >> out; next }
    /^```sh[[:space:]]*$/ {
      inblock = 1
      skip = (prev ~ /^<!-- not-run: .+ -->[[:space:]]*$/)
      if (skip) { s++ } else { n++; printf "echo \"== block %d (line %d)\"\n", n, NR + 1 >> out }
      next
    }
    { if ($0 !~ /^[[:space:]]*$/ || prev !~ /^<!-- not-run/) prev = $0 }
    END { print n, s }
  ' "$1"
}

for doc in README.md docs/*.md; do
  [ -f "$doc" ] || continue
  name=$(basename "$doc" .md)
  tree=$work/$name
  mkdir -p "$tree/build" "$tree/home"
  ln -s "$repo/build/default" "$tree/build/default"
  ln -s "$repo/scripts" "$tree/scripts"
  ln -s "$repo/CMakePresets.json" "$tree/CMakePresets.json"
  script=$work/$name.sh
  : >"$script"
  read -r n s < <(extract "$doc" "$script")
  skipped=$((skipped + s))
  [ "$n" -gt 0 ] || continue
  run=$((run + n))
  log=$work/$name.log
  # Each document in a session of its own: what its blocks leave running
  # (a simulator, an agent) is ended with it.
  rc=0
  pushd "$tree" >/dev/null
  env -u ZV_STATE_DIR -u XDG_STATE_HOME HOME="$tree/home" ZV_DEMO_BUILT=1 \
    setsid timeout 600 bash -e -o pipefail "$script" >"$log" 2>&1 </dev/null &
  pid=$!
  wait "$pid" || rc=$?
  kill -- "-$pid" 2>/dev/null || true
  popd >/dev/null
  if [ "$rc" -ne 0 ]; then
    failed=1
    echo "== $doc: FAILED (exit $rc) after:"
    grep "^== block" "$log" | tail -n1 || true
    tail -n 30 "$log"
  else
    echo "== $doc: $n blocks ok$([ "$s" -gt 0 ] && echo ", $s not run")"
  fi
done
echo "doc commands: $run blocks run, $skipped not run"
[ "$failed" -eq 0 ]
