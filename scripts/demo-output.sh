# What the demo scripts show and what they keep (sourced by scripts/demo.sh
# and its parts, after ZV_STATE_DIR is set): a person reads each step, what
# it made and where it is; each command's whole output goes to the details
# log, output/demo-details.log in the state folder, and ZV_DEMO_VERBOSE=1
# shows it here too.
details=$ZV_STATE_DIR/output/demo-details.log
mkdir -p "$ZV_STATE_DIR/output"
touch "$details"
# Runs a command: its whole output goes to the details, the lines the sed
# script keeps (sed -n) here; with ZV_DEMO_VERBOSE=1 all of it. A command
# that fails shows all it said.
shown() {  # sed script, command...
  local keep=$1 text
  shift
  if ! text=$("$@" 2>&1); then
    printf '%s\n' "$text" | tee -a "$details"
    return 1
  fi
  printf '%s\n' "$text" >>"$details"
  if [ -n "${ZV_DEMO_VERBOSE:-}" ]; then printf '%s\n' "$text"; else printf '%s\n' "$text" | sed -n "$keep"; fi
}
# A command whose output is detail only.
detail() { shown "" "$@"; }
