#!/usr/bin/env bash
# completion_test.sh COMPLETION_FILE CLI: loads the bash completion file as
# bash-completion would and asks it to complete command lines, in a folder
# with a few files in it.
set -u
completion=$1; cli=$2
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
export LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" && touch shot.jpg "with space.ppm" && mkdir shots

# shellcheck source=/dev/null
source "$completion" || { fail "the file does not load"; exit 1; }
complete -p lentevisor-cli >/dev/null 2>&1 || fail "no completion for lentevisor-cli"

# What the completion offers for a command line whose last word is being
# typed: one per line, sorted.
offers() {
    COMP_WORDS=(lentevisor-cli "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _lentevisor_cli
    [ ${#COMPREPLY[@]} = 0 ] || printf '%s\n' "${COMPREPLY[@]}" | sort
}
# expect WANT WORDS...: the offers, one line, each followed by "|".
expect() {
    local want=$1; shift
    local got; got=$(offers "$@" | tr '\n' '|')
    [ "$got" = "$want" ] || fail "'$*': got '$got', want '$want'"
}
# offered WANT WORDS...: the offers include WANT (for lists that may grow).
offered() { offers "${@:2}" | grep -qxF -- "$1"; }

expect "--help|--version|capture|convert|record|" ""
expect "capture|convert|" c
expect "full|window|" record --mode ""
expect "compact|exact|" record --quality ""
expect "" capture --quality ""
expect "full|rect|window|" capture --mode ""
expect "gif|" capture --format = g
expect "--folder|--format|" capture --f
expect "--reduction|--reduction-bits|" convert in.ppm --red
expect "Optimized|OptimizedWithSystemColors|" convert a b.gif --reduction Opt
expect "0|1|2|3|" capture --format gif --palette ""
expect "16|24|32|" convert a b.bmp --depth ""
expect "" capture --delay ""
expect "" capture --rect ""
# File names where a file is wanted; folders alone for --folder.
expect "shot.jpg|shots|" capture -o sh
expect "shot.jpg|shots|" capture --output sh
expect "shots|" capture --folder sh
expect "shot.jpg|shots|with space.ppm|" convert ""
expect "with space.ppm|" convert shot.jpg w
for format in jpg gif bmp png clipboard; do
    offered $format capture --format "" || fail "capture --format: no $format"
    offered $format capture --format = "" || fail "capture --format=: no $format"
done
for format in jpg gif bmp png; do
    offered $format convert a - --format "" || fail "convert --format: no $format"
done
offered clipboard convert a - --format "" && fail "convert --format offers clipboard"

# Exactly the options each command's help lists, and --help. (convert's "-"
# alone is a file name: standard input or output.)
for case in "capture -" "convert --" "record -"; do
    set -- $case; command=$1; typed=$2
    help=$("$cli" "$command" --help | grep -oE -- '(^|[[:space:],[(])--?[a-z][a-z0-9-]*' | grep -oE -- '--?[a-z][a-z0-9-]*' | sort -u)
    completed=$(offers "$command" "$typed" | grep -vx -- --help)
    [ "$completed" = "$help" ] ||
        fail "$command: completion and help differ: $(diff <(echo "$completed") <(echo "$help") | grep '^[<>]' | tr '\n' ' ')"
done

[ $failures = 0 ] && echo "bash completion: all passed"
exit $((failures > 0))
