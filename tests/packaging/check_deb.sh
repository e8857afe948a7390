#!/usr/bin/env bash
# check_deb.sh BUILD_DIR HAS_GUI(0|1) VERSION
# Builds the Debian package from the build's CPack configuration into a
# scratch folder and checks its control fields, its contents and that the
# packed (stripped) command-line tool still runs.
set -u
build=$1; has_gui=$2; version=$3
here=$(dirname "$0")
. "$here/lib.sh"
make_scratch
(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out") >"$scratch/cpack.log" 2>&1 \
  || { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB failed"; finish; }
debs=("$scratch"/out/*.deb)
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
  "Depends|(^|, )libc6( |,|$)"
  "Depends|(^|, )libstdc\+\+6( |,|$)"
  "Description|^viewfinder-style screen capture tool"
)
if [ "$has_gui" = 1 ]; then
  checks+=("Depends|(^|, )libqt6widgets6( |,|$)" "Depends|(^|, )libqt6gui6( |,|$)"
    "Depends|(^|, )qt6-qpa-plugins( |,|$)" # the X11 platform plugin, only recommended by Qt
    "Depends|(^|, )qt6-translations-l10n( |,|$)") # Qt's own buttons and folder browser in Spanish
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
  ./usr/share/doc/lentevisor/copyright
)
if [ "$has_gui" = 1 ]; then
  expected+=(
    ./usr/bin/lentevisor
    ./usr/libexec/lentevisor/lentevisor-cli-capture
    ./usr/share/applications/lentevisor.desktop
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
if [ "$has_gui" = 1 ]; then
  if ! out=$(appstreamcli validate-tree --no-net --strict "$scratch/root" 2>&1); then
    echo "$out" >&2; fail "appstreamcli validate-tree rejects the package's tree"
  fi
fi
finish
