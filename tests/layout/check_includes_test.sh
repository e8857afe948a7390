#!/usr/bin/env bash
# check_includes.sh against small source trees of its own: what it must let
# through and what it must name, so that a checker that passes everything
# does not go unnoticed.
set -u
checker=$(dirname "$0")/check_includes.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The table every case is checked against. The row after the Layout section
# belongs to another table and must not count.
# shellcheck disable=SC2016 # the backquotes are markdown, not commands
readme='## Layout

| folder | uses |
|---|---|
| `a` | `b` |
| `a/sub` | `a` |
| `b`, `platform/x11` | `base` |

## Elsewhere

| `b` | `a` |
'

failures=0
# check NAME EXCEPTIONS EXPECTED FILE=LINE...: builds a tree with one line in
# each FILE, runs the checker and wants EXPECTED on its error output ("" for
# a clean pass).
check() {
    local name=$1 exceptions=$2 expected=$3
    shift 3
    local root=$work/$name
    mkdir -p "$root"
    printf '%s' "$readme" > "$root/README.md"
    printf '%s\n' "$exceptions" > "$root/exceptions.txt"
    local entry
    for entry in "$@"; do
        mkdir -p "$root/$(dirname "${entry%%=*}")"
        printf '// first line\n%s\n' "${entry#*=}" >> "$root/${entry%%=*}"
    done
    local err status
    err=$(bash "$checker" "$root" "$root/exceptions.txt" 2>&1 >/dev/null)
    status=$?
    if [[ -z $expected && ($status -ne 0 || -n $err) ]] ||
       [[ -n $expected && ($status -eq 0 || $err != *"$expected"*) ]]; then
        echo "FAIL $name: status $status, wanted ${expected:-a clean pass}; got:"
        echo "$err"
        failures=$((failures + 1))
    fi
}

check allowed '' '' \
    'src/a/x.cpp=#include "b/y.h"' 'src/a/x.h=#include "a/x2.h"' \
    'src/a/sub/deep/q.cpp=#include "a/x.h"' 'src/b/y.h=#include "base/w.h"' \
    'src/base/w.h=#include <vector>' 'src/platform/x11/g.cpp=#include <X11/Xlib.h>'
check crossing '' 'src/b/y.cpp:2: b includes a/x.h, but a is not in the row of b' \
    'src/b/y.cpp=#include "a/x.h"'
check longest_folder '' 'src/a/sub/deep/q.cpp:2: a/sub includes b/y.h, but b is not in the row of a/sub' \
    'src/a/sub/deep/q.cpp=#include "b/y.h"'
check parent_into_sub '' 'src/a/x.h:2: a includes a/sub/q.h, but a/sub is not in the row of a' \
    'src/a/x.h=#include "a/sub/q.h"'
check lower_folder_back_up '' 'src/base/w.h:2: base includes b/y.h' \
    'src/base/w.h=#include "b/y.h"'
check x11_outside '' 'src/a/x.cpp:2: X11 header outside src/platform/x11' \
    'src/a/x.cpp=#include <xcb/xcb.h>'
check unknown_folder '' 'src/zz/f.cpp: in no folder of the table' \
    'src/zz/f.cpp=#include "zz/g.h"'
check excepted 'src/b/y.cpp a  # moves later' '' \
    'src/b/y.cpp=#include "a/x.h"'
check stale_exception 'src/b/y.cpp a  # moves later' 'no longer crosses the table' \
    'src/b/y.cpp=#include "base/w.h"'

[[ $failures -eq 0 ]] && echo "all cases as expected"
exit $((failures != 0))
