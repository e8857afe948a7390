#!/usr/bin/env bash
# check_install.sh BUILD_DIR HAS_GUI(0|1)
# Installs the build into a scratch prefix, as `cmake --install` would for a
# user, and checks the tree: programs that run from there, a valid launcher,
# icon and software-centre entry (only alongside the window program), man
# pages and the licence.
set -u
build=$1; has_gui=$2
here=$(dirname "$0")
. "$here/lib.sh"
make_scratch
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 \
  || { cat "$scratch/install.log" >&2; fail "cmake --install failed"; finish; }

app_id=io.github.lentevisor.Lentevisor
desktop=$prefix/share/applications/$app_id.desktop
icon=$prefix/share/icons/hicolor/scalable/apps/lentevisor.svg
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
man1=$prefix/share/man/man1

# Everything lands in the places a prefix is meant for.
for entry in "$prefix"/*; do
  case ${entry##*/} in bin|share|libexec) ;; *) fail "unexpected top-level install entry ${entry##*/}" ;; esac
done

cli=$prefix/bin/lentevisor-cli
if [ -x "$cli" ]; then
  help=$("$cli" --help 2>"$scratch/err"); rc=$?
  [ $rc -eq 0 ] || fail "installed lentevisor-cli --help exits $rc: $(cat "$scratch/err")"
  grep -q 'convert' <<<"$help" || fail "installed lentevisor-cli --help does not show convert"
  # The man page promises status 2 for a usage error.
  "$cli" >/dev/null 2>&1; rc=$?
  [ $rc -eq 2 ] || fail "installed lentevisor-cli without arguments exits $rc, not 2"
  if [ "$has_gui" = 1 ]; then
    # `capture` runs the installed helper, which reports the missing display
    # itself (exit 1); a missing helper would say there is no capture.
    env -u DISPLAY -u WAYLAND_DISPLAY "$cli" capture >/dev/null 2>"$scratch/err"; rc=$?
    [ $rc -eq 1 ] && grep -qi 'display' "$scratch/err" \
      || fail "installed lentevisor-cli capture without a display: exit $rc, $(cat "$scratch/err")"
    [ -x "$prefix/libexec/lentevisor/lentevisor-cli-capture" ] || fail "capture helper not installed"
  fi
else
  fail "bin/lentevisor-cli not installed or not executable"
fi
check_man_page "$man1/lentevisor-cli.1.gz"
# The bash completion, where bash-completion loads it on demand, by the command's name.
completion=$prefix/share/bash-completion/completions/lentevisor-cli
if [ -f "$completion" ]; then
  got=$(bash -c 'source "$1" && COMP_WORDS=(lentevisor-cli capture --mode "") COMP_CWORD=3 && _lentevisor_cli &&
    echo "${COMPREPLY[*]}"' _ "$completion" 2>&1)
  [ "$got" = "full window rect" ] || fail "installed bash completion offers '$got' for capture --mode"
else
  fail "bash completion not installed"
fi
[ -s "$prefix/share/doc/lentevisor/copyright" ] || fail "copyright file not installed"

if [ "$has_gui" = 1 ]; then
  [ -x "$prefix/bin/lentevisor" ] || fail "bin/lentevisor not installed or not executable"
  if [ -f "$desktop" ]; then check_desktop_file "$desktop"; else fail "desktop entry not installed"; fi
  [ -s "$icon" ] || fail "scalable icon not installed"
  if [ -f "$metainfo" ]; then check_metainfo "$metainfo"; else fail "metainfo not installed"; fi
  # The tree as a whole: the metainfo's launchable must be the installed desktop entry.
  if ! out=$(appstreamcli validate-tree --no-net --strict "$prefix" 2>&1); then
    echo "$out" >&2; fail "appstreamcli validate-tree rejects the installed tree"
  fi
  check_man_page "$man1/lentevisor.1.gz"
else
  # Without the window program a launcher would start nothing.
  for f in "$prefix/bin/lentevisor" "$desktop" "$icon" "$metainfo" "$man1/lentevisor.1.gz"; do
    [ ! -e "$f" ] || fail "${f#"$prefix"/} installed although the window program is not built"
  done
fi
finish
