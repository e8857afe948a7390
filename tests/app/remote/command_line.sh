#!/usr/bin/env bash
# command_line.sh LENTEVISOR: --help and --version print on stdout and exit 0
# with no display at all; a wrong argument is named on stderr, exit 2, and
# nothing starts.
set -u
exe=$1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
out=$(mktemp); err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
run() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$exe" "$@" >"$out" 2>"$err"; }

run --help; rc=$?
[ "$rc" = 0 ] || fail "--help: exit $rc: $(cat "$err")"
head -1 "$out" | grep -qx 'Usage: lentevisor \[--capture | --record\]' || fail "--help: $(head -1 "$out")"
grep -q -- '--capture' "$out" && grep -q -- '--record' "$out" || fail "--help does not name the options"
[ -s "$err" ] && fail "--help wrote to stderr: $(cat "$err")"
run -h; [ $? = 0 ] && head -1 "$out" | grep -q '^Usage: lentevisor' || fail "-h"

run --version; rc=$?
[ "$rc" = 0 ] && grep -Eqx 'lentevisor [0-9]+\.[0-9]+\.[0-9]+' "$out" || fail "--version: exit $rc: $(cat "$out")"

# Each wrong line: exit 2, the complaint on stderr, nothing on stdout.
while IFS='|' read -r args complaint; do
    # shellcheck disable=SC2086
    run $args; rc=$?
    [ "$rc" = 2 ] || fail "$args: exit $rc, expected 2"
    grep -qxF "lentevisor: $complaint" "$err" || fail "$args: stderr says: $(cat "$err")"
    grep -qxF "Try 'lentevisor --help'." "$err" || fail "$args: no pointer to --help"
    [ -s "$out" ] && fail "$args: printed $(cat "$out")"
done <<'CASES'
--bogus|unknown option '--bogus'
-platform offscreen|one option at most (offscreen is one too many)
--capture --record|one option at most (--record is one too many)
--version --help|one option at most (--help is one too many)
capture|unexpected argument 'capture'
CASES
[ "$failures" = 0 ] && echo PASS || exit 1
