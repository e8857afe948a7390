#!/usr/bin/env bash
# check_metadata.sh SOURCE_DIR VERSION CLI
# The desktop files as written in the source tree: each one valid, all of them
# telling the same story (names, version), and the man page covering every
# option the command-line tool itself knows.
set -u
src=$1; version=$2; cli=$3
here=$(dirname "$0")
. "$here/lib.sh"
pkg=$src/packaging
app_id=io.github.lentevisor.Lentevisor
desktop=$pkg/$app_id.desktop
metainfo=$pkg/$app_id.metainfo.xml

check_desktop_file "$desktop"
check_metainfo "$metainfo"
for page in "$pkg"/*.1; do check_man_page "$page"; done

# The pieces have to point at each other.
desktop_key() { sed -n "s/^$1=//p" "$desktop" | head -n1; }
[ "$(desktop_key Icon)" = lentevisor ] && [ -f "$pkg/lentevisor.svg" ] \
  || fail "Icon= of the desktop entry names no icon file we install"
[ "$(desktop_key Exec)" = lentevisor ] || fail "Exec= must start the installed lentevisor"
grep -q "<id>$app_id</id>" "$metainfo" || fail "metainfo file name and <id> differ"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" \
  || fail "metainfo launchable is not $app_id.desktop"
# The window program names its desktop file by the same id (task bars and
# Wayland match windows to launchers by it); the build passes it in.
grep -q "^set(LV_APP_ID $app_id)" "$src/CMakeLists.txt" || fail "the build's LV_APP_ID is not $app_id"
# Menus list an entry under each of its main categories: one, the same in both files.
main_categories='^(AudioVideo|Audio|Video|Development|Education|Game|Graphics|Network|Office|Science|Settings|System|Utility)$'
desktop_main=$(desktop_key Categories | tr ';' '\n' | grep -E "$main_categories")
[ "$(wc -l <<<"$desktop_main")" -eq 1 ] && [ -n "$desktop_main" ] \
  || fail "the desktop entry wants exactly one main category, has: $(tr '\n' ' ' <<<"$desktop_main")"
metainfo_categories=$(sed -n 's:.*<category>\(.*\)</category>.*:\1:p' "$metainfo")
[ "$metainfo_categories" = "$desktop_main" ] \
  || fail "metainfo categories '$metainfo_categories' differ from the desktop entry's '$desktop_main'"
# Software centres show a screenshot; ours is the README's picture, at its
# published address, with the size written there.
shot=$(sed -n 's:.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">\(https\://[^<]*\)</image>.*:\1 \2 \3:p' "$metainfo")
read -r shot_w shot_h shot_url <<<"$shot"
if [ -z "$shot_url" ]; then
  fail "metainfo has no source screenshot with an https address and a size"
else
  shot_file=$src/docs/${shot_url##*/docs/}
  [ "${shot_url##*/docs/}" != "$shot_url" ] && [ -f "$shot_file" ] \
    || fail "screenshot $shot_url is not a picture under docs/ in the source tree"
  size=$(file -b "$shot_file" | sed -n 's/.*PNG image data, \([0-9]*\) x \([0-9]*\),.*/\1 \2/p')
  [ "$size" = "$shot_w $shot_h" ] || fail "screenshot is $size, metainfo says $shot_w $shot_h"
fi

# Every place that carries the version carries the project's.
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo has no release $version"
for page in "$pkg"/*.1; do
  grep -q "^\.TH .*\"Lentevisor $version\"" "$page" || fail "$page is not for version $version"
done

# The icon must render, and square: desktops scale it into square slots.
if command -v rsvg-convert >/dev/null; then
  make_scratch
  if rsvg-convert -w 64 -h 64 "$pkg/lentevisor.svg" -o "$scratch/icon.png" 2>"$scratch/err"; then
    [ -s "$scratch/err" ] && fail "rsvg-convert warns about the icon: $(cat "$scratch/err")"
  else
    fail "the icon does not render: $(cat "$scratch/err")"
  fi
fi
grep -q 'viewBox="0 0 \([0-9]*\) \1"' "$pkg/lentevisor.svg" || fail "the icon's viewBox is not square"

# The man page documents every command and option that --help and each
# command's own --help list.
help=$("$cli" --help && "$cli" convert --help && "$cli" capture --help) || fail "lentevisor-cli --help fails"
man_src=$(cat "$pkg/lentevisor-cli.1")
for opt in $(grep -oE -- '--[a-z][a-z0-9-]*' <<<"$help" | sort -u); do
  roff=${opt//-/\\-}
  grep -qF -- "$roff" <<<"$man_src" || fail "man page lacks option $opt"
done
for cmd in $(sed -nE 's/^ *(usage: *)?lentevisor-cli +([a-z]+).*/\2/p' <<<"$help" | sort -u); do
  grep -qE "^\.BI? \"?$cmd\b" <<<"$man_src" || fail "man page lacks command $cmd"
done
finish
