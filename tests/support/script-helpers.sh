# What the test scripts share; sourced, after `work` (the test's folder) is set.
#   wait_for SECONDS COMMAND...   until COMMAND succeeds, SECONDS by the clock
#                                 at most (a look may itself take a second)
#   fail MESSAGE...               says why, with the end of each $work/*.log,
#                                 and ends the test (a script that counts its
#                                 failures defines its own after this)
#   log MESSAGE...                a line of progress
#   differing A B                 how many pixels of two pictures differ
wait_for() {
  local end=$((SECONDS + $1)); shift
  while :; do
    "$@" >/dev/null 2>&1 && return 0
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}
fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/*.log; do [ -s "$f" ] && { echo "== $f" >&2; tail -20 "$f" >&2; }; done
  exit 1
}
log() { echo "-- $*"; }
differing() { compare -metric AE "$1" "$2" null: 2>&1 | sed 's/ .*//'; }
