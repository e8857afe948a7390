#!/usr/bin/env bash
# check_deb.sh SOURCE_DIR DEB_BUILD_DIR HAS_GUI(0|1) VERSION
# Builds the Debian package as scripts/build-deb.sh does (a build directory of
# its own, kept in DEB_BUILD_DIR so that later runs only rebuild what changed)
# and checks its control fields, its contents, that its programs link the
# shared system libraries, that the packed (stripped) command-line tool still
# runs, and what lintian says about it.
set -u
src=$1; deb_build=$2; has_gui=$3; version=$4
here=$(dirname "$0")
. "$here/lib.sh"
make_scratch
if [ "$has_gui" = 1 ]; then gui=ON; else gui=OFF; fi
bash "$src/scripts/build-deb.sh" "$deb_build" -DLV_BUILD_GUI=$gui >"$scratch/build.log" 2>&1 \
  || { tail -n 60 "$scratch/build.log" >&2; fail "scripts/build-deb.sh failed"; finish; }
debs=("$deb_build"/lentevisor_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { fail "expected one .deb, got: ${debs[*]}"; finish; }
deb=${debs[0]}
field() { dpkg-deb -f "$deb" "$1"; }

# Control fields: table of field, extended regular expression it must match.
checks=(
  "Package|^lentevisor$"
  "Version|^${version//./\\.}-[0-9]+$"
  "Section|^graphics$"
  "Priority|^optional$"
  "Maintainer|^[^<]+ <[^@> ]+@[^> ]+>$"
  "Recommends|(^|, )xdg-utils($|[ ,])"
  "Recommends|(^|, )xwayland($|[ ,])"
  "Depends|(^|, )libc6( |,|$)"
  "Depends|(^|, )libstdc\+\+6( |,|$)"
  "Description|^viewfinder-style screen capture tool"
)
if [ "$has_gui" = 1 ]; then
  checks+=("Depends|(^|, )libqt6widgets6( |,|$)" "Depends|(^|, )libqt6gui6( |,|$)"
    "Depends|(^|, )qt6-qpa-plugins( |,|$)" # the X11 platform plugin, only recommended by Qt
    "Depends|(^|, )qt6-translations-l10n( |,|$)" # Qt's own buttons and folder browser in Spanish
    "Depends|(^|, )libwayland-client0( |,|$)" # the check for a wlroots compositor
    "Depends|(^|, )libqt6network6( |,|$)") # the socket of lentevisor --capture / --record
fi
for c in "${checks[@]}"; do
  name=${c%%|*}; re=${c#*|}
  value=$(field "$name")
  grep -qE -- "$re" <<<"$value" || fail "control field $name is '$value', wants /$re/"
done
# The long description is there, not just the summary line.
[ "$(field Description | wc -l)" -gt 3 ] || fail "package has no long description"

dpkg-deb -c "$deb" | awk '{print $6}' >"$scratch/contents"
grep -v -e '^\./$' -e '^\./usr/' "$scratch/contents" | sed 's/^/outside \/usr: /' >"$scratch/outside"
[ -s "$scratch/outside" ] && fail "$(cat "$scratch/outside")"
expected=(
  ./usr/bin/lentevisor-cli
  ./usr/share/man/man1/lentevisor-cli.1.gz
  ./usr/share/bash-completion/completions/lentevisor-cli
  ./usr/share/doc/lentevisor/copyright
  ./usr/share/doc/lentevisor/changelog.Debian.gz
  ./usr/share/lintian/overrides/lentevisor
)
if [ "$has_gui" = 1 ]; then
  expected+=(
    ./usr/bin/lentevisor
    ./usr/libexec/lentevisor/lentevisor-cli-capture
    ./usr/share/applications/io.github.lentevisor.Lentevisor.desktop
    ./usr/share/icons/hicolor/scalable/apps/lentevisor.svg
    ./usr/share/metainfo/io.github.lentevisor.Lentevisor.metainfo.xml
    ./usr/share/man/man1/lentevisor.1.gz
  )
fi
for f in "${expected[@]}"; do
  grep -qxF "$f" "$scratch/contents" || fail "package lacks $f"
done

# Files inside must not be writable by anyone but root.
dpkg-deb -c "$deb" | awk '$1 ~ /^-....w|^-.......w/ {print $6}' >"$scratch/writable"
[ -s "$scratch/writable" ] && fail "group/world-writable files: $(cat "$scratch/writable")"

dpkg-deb -x "$deb" "$scratch/root"
"$scratch/root/usr/bin/lentevisor-cli" --help >/dev/null 2>"$scratch/err" \
  || fail "packed lentevisor-cli --help fails: $(cat "$scratch/err")"

# The changelog is gzip'd without a time stamp and its latest entry is this package's version.
changelog=$scratch/root/usr/share/doc/lentevisor/changelog.Debian.gz
if [ -f "$changelog" ]; then
  [ "$(od -An -tx1 -j4 -N4 "$changelog" | tr -d ' ')" = 00000000 ] || fail "changelog.Debian.gz carries a time stamp"
  gzip -dc "$changelog" >"$scratch/changelog"
  changelog_version=$(dpkg-parsechangelog -l "$scratch/changelog" -S Version 2>&1)
  [ "$changelog_version" = "$(field Version)" ] \
    || fail "changelog's latest version '$changelog_version' is not the package's $(field Version)"
fi

# Every program links the shared system libraries (security fixes reach them
# with the libraries) and was built with Debian's hardening: read-only
# relocations bound at start-up, position-independent.
for program in "$scratch"/root/usr/bin/* "$scratch"/root/usr/libexec/lentevisor/*; do
  [ -f "$program" ] || continue
  name=${program#"$scratch/root"}
  kind=$(file -b "$program")
  grep -q 'dynamically linked' <<<"$kind" || fail "$name is not dynamically linked: $kind"
  grep -q 'pie executable' <<<"$kind" || fail "$name is not position-independent: $kind"
  readelf -lW "$program" | grep -q GNU_RELRO || fail "$name has no RELRO segment"
  readelf -dW "$program" | grep -qE 'BIND_NOW|FLAGS_1.*NOW' || fail "$name does not bind at start-up (-z now)"
  readelf -sW --dyn-syms "$program" | grep -q '__[a-z]*_chk@' || fail "$name calls no fortified functions"
done

# What Debian's own checker says: no error, warning or information tag.
if command -v lintian >/dev/null; then
  lintian --info --display-info --pedantic --show-overrides --tag-display-limit 0 "$deb" >"$scratch/lintian" 2>&1
  if grep -E '^[EWI]: ' "$scratch/lintian" >"$scratch/tags"; then
    cat "$scratch/lintian" >&2; fail "lintian reports: $(cut -d' ' -f3 "$scratch/tags" | sort -u | tr '\n' ' ')"
  fi
  # Every override says why.
  awk '/^#/ {why = 1; next} /^$/ {why = 0; next} !why {bad = 1} END {exit bad}' \
    "$src/packaging/lentevisor.lintian-overrides" || fail "a lintian override without a comment saying why"
  grep -E '^O: ' "$scratch/lintian" | sed 's/^/note: lintian override /' >&2
  # Pedantic notes are advice: shown, not failed.
  grep -E '^P: ' "$scratch/lintian" | sed 's/^/note: lintian /' >&2
else
  echo "note: lintian is not installed; the package was not checked with it" >&2
fi
if [ "$has_gui" = 1 ]; then
  if ! out=$(appstreamcli validate-tree --no-net --strict "$scratch/root" 2>&1); then
    echo "$out" >&2; fail "appstreamcli validate-tree rejects the package's tree"
  fi
fi
finish
