#!/usr/bin/env bash
# Holds src/ to the folder table in README.md ("Layout", which says how a
# file's folder is found): a file may include headers of its own folder and
# of the folders in its row, nothing else; the X11 headers (<X11/...>,
# <xcb/...>) stay in src/platform/x11. Every file of src/ must lie in a folder
# of the table, so that a new folder cannot escape it.
#
# Usage: check_includes.sh SOURCE_ROOT [EXCEPTIONS]
# EXCEPTIONS (default: include_exceptions.txt beside this script) lists
# crossings let through for now, one "file folder" a line, # starts a comment.
# An exception that no longer matches a crossing fails too, so that the list
# only ever shrinks to what is still true.
set -euo pipefail

root=${1:?usage: check_includes.sh SOURCE_ROOT [EXCEPTIONS]}
exceptions=${2:-$(dirname "$0")/include_exceptions.txt}
cd "$root"

mapfile -t sources < <(find src -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.in' \) | LC_ALL=C sort)
if [[ ${#sources[@]} -eq 0 ]]; then
    echo "check_includes: no sources under $root/src" >&2
    exit 2
fi

awk -v readme=README.md -v exceptions="$exceptions" '
# The backquoted names of a table cell, appended to list[1..n]; returns n.
function names(cell, list,    n) {
    n = 0
    while (match(cell, /`[^`]+`/)) {
        list[++n] = substr(cell, RSTART + 1, RLENGTH - 2)
        cell = substr(cell, RSTART + RLENGTH)
    }
    return n
}
# The longest folder of the table that path (below src/) lies in; "" if none.
function folderOf(path,    f, best) {
    best = ""
    for (f in known)
        if ((path == f || index(path, f "/") == 1) && length(f) > length(best))
            best = f
    return best
}
function fail(message) {
    print message > "/dev/stderr"
    failed = 1
}
BEGIN {
    inLayout = 0
    while ((getline line < readme) > 0) {
        if (line ~ /^## /)
            inLayout = (line ~ /^## Layout/)
        if (!inLayout || line !~ /^\| *`/)
            continue
        split(line, cells, "|")
        nf = names(cells[2], folders)
        nu = names(cells[3], uses)
        for (i = 1; i <= nf; ++i) {
            known[folders[i]] = 1
            for (j = 1; j <= nu; ++j)
                allowed[folders[i], uses[j]] = 1
        }
        for (j = 1; j <= nu; ++j)
            known[uses[j]] = 1
        ++rows
    }
    if (rows == 0) {
        print "check_includes: no folder table in the Layout section of " readme > "/dev/stderr"
        exit 2
    }
    while ((getline line < exceptions) > 0) {
        sub(/#.*/, "", line)
        if (split(line, words, " ") == 0)
            continue
        excepted[words[1], words[2]] = 1
        exceptionLine[words[1], words[2]] = line
    }
}
FNR == 1 {
    path = FILENAME
    sub(/^src\//, "", path)
    self = folderOf(path)
    if (self == "")
        fail(FILENAME ": in no folder of the table in " readme)
}
/^[ \t]*#[ \t]*include[ \t]*</ && /<(X11|xcb)\// && index(FILENAME, "src/platform/x11/") != 1 {
    fail(FILENAME ":" FNR ": X11 header outside src/platform/x11: " $0)
}
/^[ \t]*#[ \t]*include[ \t]*"/ {
    header = $0
    sub(/^[^"]*"/, "", header)
    sub(/".*/, "", header)
    target = folderOf(header)
    if (target == "") {
        fail(FILENAME ":" FNR ": \"" header "\" is in no folder of the table (include it by its path below src/)")
        next
    }
    if (self == "" || target == self || (self, target) in allowed)
        next
    if ((FILENAME, target) in excepted) {
        used[FILENAME, target] = 1
        next
    }
    fail(FILENAME ":" FNR ": " self " includes " header ", but " target " is not in the row of " self)
}
END {
    if (rows == 0)
        exit 2
    for (key in excepted)
        if (!(key in used))
            fail(exceptions ": \"" exceptionLine[key] "\" no longer crosses the table: take it out")
    exit failed
}
' "${sources[@]}"
