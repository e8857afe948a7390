#!/usr/bin/env bash
# lentevisor_e2e.sh SCENARIO LENTEVISOR PATTERN_WINDOW [CLOSE_WINDOW [CLIPBOARD_MANAGER]]
# (record_moved_by_keyboard: LENTEVISOR PATTERN_WINDOW KEYBOARD_MOVE)
# Runs on a display of its own (scripts/with-x.sh --wm). Each scenario starts
# its own copy of the program from a scratch folder, so that the settings file
# beside it is the scenario's, drives it with xdotool and checks the files.
set -u
scenario=$1
exe=$2
pattern=$3
close_window=${4:-}
keyboard_move=${4:-}
clipboard_manager=${5:-}

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  # A program that no longer answers ignores SIGTERM: do not wait for it forever.
  for _ in $(seq 50); do
    local alive=0
    for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null && alive=1; done
    [ "$alive" = 0 ] && break
    sleep 0.1
  done
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# wait_for SECONDS COMMAND... runs the command anew each time: pass a
# function, not a "$(...)" that is expanded once. This script's own fail
# comes after.
# shellcheck source=../../support/script-helpers.sh
. "$(dirname "$0")/../../support/script-helpers.sh"
fail() {
  echo "FAIL ($scenario): $*" >&2
  import -window root "${TMPDIR:-/tmp}/lentevisor-e2e-$scenario.png" 2>/dev/null \
    && echo "screen: ${TMPDIR:-/tmp}/lentevisor-e2e-$scenario.png" >&2
  for f in "$work"/*.log; do [ -s "$f" ] && { echo "== $f" >&2; tail -20 "$f" >&2; }; done
  xdotool search --name . getwindowname %@ 2>/dev/null | sort -u >&2
  exit 1
}


# install NAME: a copy of the program in its own folder, with its settings file.
install_copy() {
  mkdir -p "$work/$1"
  cp "$exe" "$work/$1/lentevisor"
}

# write_ini NAME KEY=VALUE...
write_ini() {
  local ini="$work/$1/Lentevisor.ini"; shift
  { echo "[General]"; for kv in "$@"; do echo "$kv"; done; } > "$ini"
}

# start NAME: starts that copy; sets $pid.
start() {
  "$work/$1/lentevisor" >"$work/$1.log" 2>&1 &
  pid=$!
  pids+=("$pid")
}

# main_window PID: id of the program's main window.
main_window() {
  xdotool search --all --pid "$1" --name '^Lentevisor - por Quirovan' 2>/dev/null | head -1
}

has_main_window() { test -n "$(main_window "$1")"; }
wait_main_window() {
  wait_for 20 has_main_window "$1" || fail "no main window for pid $1"
  sleep 0.5 # the settings file is applied at the first activation
  win=$(main_window "$1")
}

# geometry WIN: sets X Y W H of the window's outer rectangle.
geometry() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  X=$X; Y=$Y; W=$WIDTH; H=$HEIGHT
}

# click_at X Y [BUTTON]
click_at() { xdotool mousemove --sync "$1" "$2" click "${3:-1}"; }

# Toolbar controls, in client coordinates of the strip (which starts at 4, 22).
click_toolbar() { click_at $(( X + 4 + $1 )) $(( Y + 22 + $2 )) "${3:-1}"; }
click_capture() { click_toolbar 40 18; }
click_full_screen() { click_toolbar 144 18; }
click_active_window() { click_toolbar 167 18; }

first_file() { ls "$1" 2>/dev/null | head -1; }
has_file() { test -n "$(first_file "$1")"; }
# has_window NAME-REGEX [PID]
has_window() { test -n "$(xdotool search --all ${2:+--pid "$2"} --name "$1" 2>/dev/null | head -1)"; }
not() { ! "$@"; }
# The file appears before its last byte is written: wait until its size holds
# still for 0.3 s (a fixed pause is too short on a busy machine).
size_of() { stat -c %s "$1" 2>/dev/null || echo -1; }
settled() {
  local before; before=$(size_of "$1"); sleep 0.3
  [ "$before" -gt 0 ] && [ "$before" = "$(size_of "$1")" ]
}
wait_file() {
  wait_for "${2:-10}" has_file "$1" || fail "nothing written into $1"
  file="$1/$(first_file "$1")"
  wait_for 10 settled "$file" || fail "$file is still being written"
}

# same_pixels A B: ImageMagick counts the pixels that differ.
same_pixels() {
  local diff
  diff=$(compare -metric AE "$1" "$2" null: 2>&1)
  [ "$diff" = "0" ] || { echo "differing pixels: $diff" >&2; return 1; }
}

# A capture of the hole equals, pixel for pixel, the pattern beneath it, in
# each lossless format: hole_in SETTINGS_NAME EXTENSION.
hole_in() {
  local format=$1 extension=$2
  "$pattern" 100 100 601 501 "$work/pattern.png" & pids+=($!)
  wait_for 10 test -s "$work/pattern.png" || fail "pattern window did not start"
  install_copy a
  write_ini a top=120 left=150 width=357 height=313 FirstRun=0 UltimoFormato=$format \
    CheckNoMostrarMsgGuardada=1 "carpetaCapturas=$work/capturas/"
  start a; wait_main_window "$pid"
  sleep 0.5
  geometry "$win"
  [ "$X,$Y,$W,$H" = "150,120,357,313" ] || fail "window at $X,$Y ${W}x$H"
  log "window at $X,$Y ${W}x$H; capturing the hole"
  click_capture
  wait_file "$work/capturas"
  case "$file" in *."$extension") ;; *) fail "not a $format: $file" ;; esac
  [ "$(identify -format '%wx%h' "$file")" = "349x250" ] || fail "capture is $(identify -format '%wx%h' "$file")"
  convert "$work/pattern.png" -crop "349x250+$(( X + 4 - 100 ))+$(( Y + 59 - 100 ))" +repage "$work/expected.png"
  convert "$file" "$work/got.png"
  same_pixels "$work/got.png" "$work/expected.png" || fail "the hole's capture is not the pattern beneath it"
}
scenario_hole() { hole_in BMP bmp; }
scenario_hole_png() { hole_in PNG png; }

# Ctrl+F12 in active-window mode captures the active window with its frame.
scenario_active_window() {
  install_copy a
  write_ini a top=60 left=40 width=358 height=313 FirstRun=0 UltimoFormato=BMP \
    CheckNoMostrarMsgGuardada=1 "carpetaCapturas=$work/capturas/"
  start a; wait_main_window "$pid"
  geometry "$win"
  click_active_window
  xlogo -geometry 201x151+600+500 & pids+=($!)
  wait_for 10 has_window '^xlogo$' || fail "no xlogo"
  local logo; logo=$(xdotool search --name '^xlogo$' | head -1)
  xdotool windowactivate --sync "$logo"
  sleep 0.5
  # Frame extents of openbox: left, right, top, bottom.
  local ext; ext=$(xprop -id "$logo" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r el er et eb <<<"$ext"
  # The client's place on the root (xdotool counts the frame twice here).
  local cx cy
  cx=$(xwininfo -id "$logo" | sed -n 's/.*Absolute upper-left X: *//p')
  cy=$(xwininfo -id "$logo" | sed -n 's/.*Absolute upper-left Y: *//p')
  import -window root -crop "201x151+$cx+$cy" +repage "$work/client.png"
  xdotool key ctrl+F12
  wait_file "$work/capturas"
  local size; size=$(identify -format '%wx%h' "$file")
  [ "$size" = "$(( 201 + el + er ))x$(( 151 + et + eb ))" ] || fail "capture is $size, frame extents $ext"
  convert "$file" -crop "201x151+$el+$et" +repage "$work/got.png"
  same_pixels "$work/got.png" "$work/client.png" || fail "the capture does not hold xlogo's window"
  # The title bar is there: its top rows differ from the window's inside.
  [ "$et" -gt 0 ] || fail "no title bar in the frame extents ($ext)"
}

# Full-screen capture: the screen's size, and Lentevisor is not in it.
scenario_full_screen() {
  "$pattern" 0 0 1280 1024 "$work/pattern.png" & pids+=($!)
  wait_for 10 test -s "$work/pattern.png" || fail "pattern window did not start"
  install_copy a
  write_ini a top=300 left=401 width=358 height=313 FirstRun=0 UltimoFormato=BMP \
    CheckNoMostrarMsgGuardada=1 "carpetaCapturas=$work/capturas/"
  start a; wait_main_window "$pid"
  geometry "$win"
  click_full_screen
  sleep 0.3
  click_capture
  wait_file "$work/capturas"
  [ "$(identify -format '%wx%h' "$file")" = "1280x1024" ] || fail "capture is $(identify -format '%wx%h' "$file")"
  convert "$file" -crop "${W}x${H}+$X+$Y" +repage "$work/got.png"
  convert "$work/pattern.png" -crop "${W}x${H}+$X+$Y" +repage "$work/expected.png"
  same_pixels "$work/got.png" "$work/expected.png" || fail "Lentevisor shows in its own full-screen capture"
  # And it is back afterwards.
  wait_for 5 xdotool search --onlyvisible --pid "$pid" --name '^Lentevisor' || fail "window not shown again"
}

# A second copy cannot have Ctrl+F12: it says so and still captures with its button.
scenario_second_instance() {
  install_copy a; install_copy b
  write_ini a top=50 left=50 width=358 height=313 FirstRun=0 UltimoFormato=BMP \
    CheckNoMostrarMsgGuardada=1 "carpetaCapturas=$work/capturas-a/"
  write_ini b top=450 left=600 width=358 height=313 FirstRun=0 UltimoFormato=JPG \
    CheckNoMostrarMsgGuardada=1 "carpetaCapturas=$work/capturas-b/"
  start a; local first=$pid; wait_main_window "$first"
  start b; local second=$pid
  wait_for 20 has_window '^Hot-key no activada$' "$second" || fail "no hot-key warning from the second copy"
  local box; box=$(xdotool search --all --pid "$second" --name '^Hot-key no activada$' | head -1)
  # The warning comes before the main window is shown: it is centred on the
  # screen (1280 x 1024). Its frame is not known before it is first shown, so
  # the frame's centre may be off by half the frame's size.
  wait_for 10 has_frame_extents "$box" || fail "openbox gave the hot-key warning no frame"
  local ext cx cy cw ch el er et eb
  ext=$(xprop -id "$box" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r el er et eb <<<"$ext"
  cx=$(xwininfo -id "$box" | sed -n 's/.*Absolute upper-left X: *//p')
  cy=$(xwininfo -id "$box" | sed -n 's/.*Absolute upper-left Y: *//p')
  cw=$(xwininfo -id "$box" | sed -n 's/.*Width: *//p')
  ch=$(xwininfo -id "$box" | sed -n 's/.*Height: *//p')
  local off_x=$(( (2 * (cx - el) + cw + el + er) / 2 - 640 )) off_y=$(( (2 * (cy - et) + ch + et + eb) / 2 - 512 ))
  [ "${off_x#-}" -le $(( (el + er) / 2 + 2 )) ] && [ "${off_y#-}" -le $(( (et + eb) / 2 + 2 )) ] \
    || fail "hot-key warning at $cx,$cy ${cw}x$ch (frame $ext), $off_x,$off_y from the screen's centre"
  xdotool windowactivate --sync "$box" key Return
  # Then the recording's hot key, taken by the first copy too: the same kind of warning.
  wait_for 20 bash -c "xdotool search --all --pid $second --name '^Hot-key no activada\$' | grep -vx $box" \
    || fail "no warning for the recording's hot key from the second copy"
  box=$(xdotool search --all --pid "$second" --name '^Hot-key no activada$' | grep -vx "$box" | head -1)
  xdotool windowactivate --sync "$box" key Return
  wait_main_window "$second"
  geometry "$win"
  click_capture
  wait_file "$work/capturas-b"
  case "$file" in *.jpg) ;; *) fail "not a JPEG: $file" ;; esac
  djpeg "$file" >/dev/null || fail "the JPEG does not decode"
  # The first copy still owns the hot key.
  xdotool key ctrl+F12
  wait_file "$work/capturas-a"
}

has_frame_extents() { xprop -id "$1" _NET_FRAME_EXTENTS | grep -q ' = '; }

# The menu is a second visible window of the program.
menu_open() { [ "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)" -ge 2 ]; }

# Place, size, format and folder survive a restart.
scenario_restart() {
  install_copy a
  write_ini a top=200 left=300 width=358 height=313 FirstRun=0 "carpetaCapturas=$work/elegida/"
  start a; wait_main_window "$pid"
  xdotool windowactivate --sync "$win" 2>/dev/null || true
  sleep 0.3
  for k in Right Right Right Up ctrl+Down ctrl+Down ctrl+Left; do xdotool key "$k"; sleep 0.15; done
  sleep 0.3
  geometry "$win"
  [ "$X,$Y,$W,$H" = "299,202,361,312" ] || fail "keyboard left the window at $X,$Y ${W}x$H"
  # The format through the menu: the first entry is a heading, then JPG, GIF.
  click_toolbar 290 18 3
  wait_for 5 menu_open || fail "the menu did not open"
  sleep 0.3
  for k in Down Down Return; do xdotool key "$k"; sleep 0.15; done
  sleep 0.3
  # Close with the caption bar's close box.
  click_at $(( X + W - 4 - 11 )) $(( Y + 12 ))
  wait_for 15 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end on close"
  wait "$pid"; local rc=$?
  [ "$rc" = 0 ] || { cat "$work/a.log" >&2; fail "exit status $rc"; }
  local ini="$work/a/Lentevisor.ini"
  for kv in top=202 left=299 width=361 height=312 FirstRun=0 UltimoFormato=GIF CheckNoMostrarMsgGuardada=0; do
    grep -qx "$kv" "$ini" || { cat "$ini" >&2; fail "$kv not stored"; }
  done
  write_ini_key() { sed -i "s/^$1=.*/$1=$2/" "$ini"; }
  write_ini_key CheckNoMostrarMsgGuardada 1

  start a; wait_main_window "$pid"
  sleep 0.3
  geometry "$win"
  [ "$X,$Y,$W,$H" = "299,202,361,312" ] || fail "restarted at $X,$Y ${W}x$H"
  click_capture
  wait_file "$work/elegida"
  case "$file" in *.gif) ;; *) fail "not a GIF: $file" ;; esac
  [ "$(identify -format '%wx%h' "$file")" = "353x249" ] || fail "GIF is $(identify -format '%wx%h' "$file")"
}

# On a 16-bit display the BMP keeps the display's 16 bits per pixel.
scenario_depth16() {
  "$pattern" 0 0 800 700 & pids+=($!)
  install_copy a
  write_ini a top=100 left=101 width=358 height=313 FirstRun=0 UltimoFormato=BMP \
    CheckNoMostrarMsgGuardada=1 "carpetaCapturas=$work/capturas/"
  start a; wait_main_window "$pid"
  geometry "$win"
  click_capture
  wait_file "$work/capturas"
  local bpp; bpp=$(od -An -tu2 -j28 -N2 "$file" | tr -d ' ')
  [ "$bpp" = 16 ] || fail "BMP has $bpp bits per pixel"
  [ "$(identify -format '%wx%h' "$file")" = "350x250" ] || fail "capture is $(identify -format '%wx%h' "$file")"
}

# First run: the quick help opens over the window, the window keeps its real
# place through it, and a request to end from outside (SIGTERM, as at logout)
# closes the program the normal way, settings written, also while a modal box is open.
scenario_first_run() {
  install_copy a
  write_ini a FirstRun=1
  start a; wait_main_window "$pid"
  wait_for 10 has_window '^Ayuda rápida$' "$pid" || fail "no quick help on the first run"
  sleep 0.3
  geometry "$win"; local mx=$X my=$Y mw=$W mh=$H
  local box; box=$(xdotool search --all --pid "$pid" --name '^Ayuda rápida$' | head -1)
  geometry "$box"
  # Centred on the window (its own frame's title bar aside), not on a corner of it.
  local dx=$(( X + W / 2 - mx - mw / 2 )) dy=$(( Y + H / 2 - my - mh / 2 ))
  [ "${dx#-}" -le 12 ] && [ "${dy#-}" -le 30 ] \
    || fail "quick help at $X,$Y ${W}x$H, not centred on the window at $mx,$my ${mw}x$mh"
  xdotool windowactivate --sync "$box" 2>/dev/null || true
  xdotool key Return
  wait_for 5 not has_window '^Ayuda rápida$' "$pid" || fail "the quick help did not close on Enter"
  xdotool windowactivate --sync "$win" 2>/dev/null || true
  sleep 0.3
  xdotool key ctrl+Right; sleep 0.3
  geometry "$win"
  [ "$X,$Y" = "$(( mx + 1 )),$my" ] || fail "Ctrl+Right moved the window from $mx,$my to $X,$Y"
  # F1 opens the quick help again; the end request comes while it is open.
  xdotool key F1
  wait_for 5 has_window '^Ayuda rápida$' "$pid" || fail "F1 did not open the quick help"
  kill -TERM "$pid"
  wait_for 15 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end on SIGTERM"
  wait "$pid"; local rc=$?
  [ "$rc" = 0 ] || { cat "$work/a.log" >&2; fail "exit status $rc after SIGTERM"; }
  local ini="$work/a/Lentevisor.ini"
  for kv in "top=$my" "left=$(( mx + 1 ))" "width=$mw" "height=$mh" FirstRun=0; do
    grep -qx "$kv" "$ini" || { cat "$ini" >&2; fail "$kv not stored"; }
  done
}

# The X server goes away under the program (it dies, or the session ends): the
# program ends within seconds, without a crash, and the settings file holds the
# session's place, size and format as a normal close writes them. Qt ends the
# program itself with status 1 when its connection breaks.
scenario_x_server_lost() {
  [ -n "${XVFB_PID:-}" ] || fail "with-x.sh gave no XVFB_PID"
  install_copy a
  write_ini a top=200 left=300 width=358 height=313 FirstRun=0 UltimoFormato=JPG
  start a; wait_main_window "$pid"
  xdotool windowactivate --sync "$win" 2>/dev/null || true
  sleep 0.3
  # Moved from outside, then by the keyboard, which also sizes it.
  xdotool windowmove --sync "$win" 420 330
  sleep 0.3
  for k in Right Up ctrl+Down ctrl+Left; do xdotool key "$k"; sleep 0.15; done
  sleep 0.3
  geometry "$win"
  [ "$X,$Y,$W,$H" = "419,331,359,312" ] || fail "window at $X,$Y ${W}x$H after moving it"
  # The format through the menu: the first entry is a heading, then JPG, GIF.
  click_toolbar 290 18 3
  wait_for 5 menu_open || fail "the menu did not open"
  sleep 0.3
  for k in Down Down Return; do xdotool key "$k"; sleep 0.15; done
  sleep 0.3
  local killed_at; killed_at=$(date +%s%N)
  kill -KILL "$XVFB_PID"
  wait_for 5 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end within 5 s of losing the X server"
  log "ended within $(( ($(date +%s%N) - killed_at) / 1000000 )) ms of losing the X server"
  wait "$pid"; local rc=$?
  log "exit status $rc after losing the X server"
  [ "$rc" -lt 128 ] || { cat "$work/a.log" >&2; fail "ended by signal $(( rc - 128 ))"; }
  ! grep -q 'Sanitizer\|runtime error' "$work/a.log" || { cat "$work/a.log" >&2; fail "sanitizer report"; }
  local ini="$work/a/Lentevisor.ini"
  for kv in top=331 left=419 width=359 height=312 FirstRun=0 UltimoFormato=GIF CheckNoMostrarMsgGuardada=0; do
    grep -qx "$kv" "$ini" || { cat "$ini" >&2; fail "$kv not stored"; }
  done
}

# The window's own title, from the server.
title_of() { xdotool getwindowname "$1"; }

# close_by_term PID: ends the program as logout does and waits for a clean exit.
close_by_term() {
  kill -TERM "$1"
  wait_for 15 bash -c "! kill -0 $1 2>/dev/null" || fail "the program did not end on SIGTERM"
  wait "$1"; local rc=$?
  [ "$rc" = 0 ] || { cat "$work/a.log" >&2; fail "exit status $rc after SIGTERM"; }
}

# The pattern window is drawn in the screen's own pixels, unscaled.
# start_pattern X Y W H PNG
start_pattern() {
  env -u QT_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING=0 "$pattern" "$@" & pids+=($!)
  wait_for 20 test -s "$5" || fail "pattern window did not start"
}

# hidpi NUM DEN: the program runs at a scale factor of NUM/DEN (set by the
# caller through QT_SCALE_FACTOR or Xft.dpi) on a 3840x2160 screen. The hole's
# capture is the screen beneath it pixel for pixel and as large as the caption
# says, in the screen's own pixels; the window opens where its settings put it
# and comes back there after a restart.
hidpi() {
  local num=$1 den=$2
  scaled() { echo $(( ($1 * num * 2 + den) / (den * 2) )); } # to the nearest pixel
  start_pattern 100 100 1600 1200 "$work/pattern.png"
  install_copy a
  write_ini a top=120 left=150 width=358 height=313 FirstRun=0 UltimoFormato=BMP \
    CheckNoMostrarMsgGuardada=1 "carpetaCapturas=$work/capturas/"
  start a; wait_main_window "$pid"
  sleep 0.5
  geometry "$win"
  # Qt asks the window manager for sizes in steps of the factor rounded up, so
  # at a fraction the size may end a pixel short.
  local want_w want_h
  want_w=$(scaled 358); want_h=$(scaled 313)
  [ "$X,$Y" = "$(scaled 150),$(scaled 120)" ] && [ $(( want_w - W )) -le $(( den - 1 )) ] && [ $(( want_w - W )) -ge 0 ] \
    && [ $(( want_h - H )) -le $(( den - 1 )) ] && [ $(( want_h - H )) -ge 0 ] \
    || fail "window at $X,$Y ${W}x$H, not $(scaled 150),$(scaled 120) ${want_w}x$want_h"
  local first="$X,$Y ${W}x$H"
  local caption; caption=$(title_of "$win")
  local size; size=$(sed -n 's/.*(\([0-9]*\)px por \([0-9]*\)px)$/\1x\2/p' <<<"$caption")
  [ -n "$size" ] || fail "no hole size in the caption: $caption"
  log "window at $X,$Y ${W}x$H, caption $caption; capturing the hole"
  import -window root "$work/screen.png"
  xdotool key ctrl+F12
  wait_file "$work/capturas"
  convert "$file" "$work/got.png"
  [ "$(identify -format '%wx%h' "$work/got.png")" = "$size" ] \
    || fail "capture is $(identify -format '%wx%h' "$work/got.png"), the caption says $size"
  # Where the pattern shows through the window: the hole as the screen has it.
  # Single pixels of the frame that happen to match are opened away.
  local box
  box=$(convert "$work/screen.png" -crop "${W}x$H+$X+$Y" +repage \
      \( "$work/pattern.png" -crop "${W}x$H+$(( X - 100 ))+$(( Y - 100 ))" +repage \) \
      -compose difference -composite -threshold 0 -negate -morphology Open Square:1 -format '%@' info:)
  log "the pattern shows through ${box}"
  local bw=${box%%x*} rest=${box#*x}; local bh=${rest%%+*}; rest=${rest#*+}
  local bx=${rest%%+*} by=${rest#*+}
  [ "${bw}x$bh" = "$size" ] || fail "the hole on screen is ${bw}x$bh, the capture $size"
  convert "$work/pattern.png" -crop "${size}+$(( X + bx - 100 ))+$(( Y + by - 100 ))" +repage "$work/expected.png"
  same_pixels "$work/got.png" "$work/expected.png" || fail "the hole's capture is not the screen beneath it"
  if [ "$num" = 2 ] && [ "$den" = 1 ]; then
    [ "$size" = "700x500" ] || fail "the hole is $size at twice 350x250"
    [ "$bx,$by" = "8,118" ] || fail "the hole is at $bx,$by in the window"
  fi

  close_by_term "$pid"
  local ini="$work/a/Lentevisor.ini" stored=(top=120 left=150)
  [ "$den" = 1 ] && stored+=(width=358 height=313)
  for kv in "${stored[@]}"; do
    grep -qx "$kv" "$ini" || { cat "$ini" >&2; fail "$kv not stored"; }
  done
  start a; wait_main_window "$pid"
  sleep 0.5
  geometry "$win"
  [ "$X,$Y ${W}x$H" = "$first" ] || fail "restarted at $X,$Y ${W}x$H, not $first"
}

scenario_hidpi_2() { export QT_SCALE_FACTOR=2; hidpi 2 1; }
scenario_hidpi_1_5() { export QT_SCALE_FACTOR=1.5; hidpi 3 2; }
scenario_xft_dpi_192() {
  echo "Xft.dpi: 192" | xrdb -merge || fail "xrdb"
  unset QT_SCALE_FACTOR
  hidpi 2 1
}

# Two monitors of different sizes, the primary on the right (scripts/with-x.sh
# --monitors): full-screen mode takes the primary one only, a window without a
# place opens in its middle, and a place right of every screen comes back to it.
scenario_monitors() {
  local px=1280 pw=1920 ph=1080
  # A column short of the whole desktop: openbox raises an undecorated window
  # that covers every monitor as a full-screen one, above the program.
  start_pattern 1 0 3199 1080 "$work/pattern.png"
  install_copy a
  write_ini a top=300 left=1500 width=358 height=313 FirstRun=0 UltimoFormato=BMP \
    CheckNoMostrarMsgGuardada=1 "carpetaCapturas=$work/capturas/"
  start a; wait_main_window "$pid"
  geometry "$win"
  [ "$X,$Y" = "1500,300" ] || fail "a place on the primary monitor moved to $X,$Y"
  click_full_screen
  sleep 0.3
  click_capture
  wait_file "$work/capturas"
  [ "$(identify -format '%wx%h' "$file")" = "${pw}x$ph" ] || fail "full screen is $(identify -format '%wx%h' "$file")"
  convert "$file" "$work/got.png"
  convert "$work/pattern.png" -crop "${pw}x$ph+$(( px - 1 ))+0" +repage "$work/expected.png"
  same_pixels "$work/got.png" "$work/expected.png" || fail "full screen is not the primary monitor"
  close_by_term "$pid"

  # No place in the file: the middle of the primary monitor.
  write_ini a width=358 height=313 FirstRun=0
  start a; wait_main_window "$pid"
  geometry "$win"
  local dx=$(( X + W / 2 - px - pw / 2 )) dy=$(( Y + H / 2 - ph / 2 ))
  [ "${dx#-}" -le 1 ] && [ "${dy#-}" -le 1 ] \
    || fail "a new window opened at $X,$Y ${W}x$H, not in the primary monitor's middle"
  close_by_term "$pid"

  # A place on the other monitor stays; one right of the desktop comes back.
  local case
  for case in "100 200 100 200" "5000 200 $(( px + pw / 2 )) 200"; do
    read -r left top wantx wanty <<<"$case"
    write_ini a "top=$top" "left=$left" width=358 height=313 FirstRun=0
    start a; wait_main_window "$pid"
    geometry "$win"
    [ "$X,$Y" = "$wantx,$wanty" ] || fail "left=$left top=$top put the window at $X,$Y, not $wantx,$wanty"
    close_by_term "$pid"
  done
}

# A settings file asking for a window far larger than any desktop: the window
# stops at the desktop's size, answers, closes normally and stores that size.
scenario_huge_size() {
  install_copy a
  write_ini a top=10 left=10 width=2147483647 height=100000 FirstRun=0
  start a; wait_main_window "$pid"
  geometry "$win"
  [ "${W}x$H" = "1280x1024" ] || fail "the window is ${W}x$H on a 1280x1024 desktop"
  close_by_term "$pid"
  local ini="$work/a/Lentevisor.ini"
  for kv in width=1280 height=1024; do
    grep -qx "$kv" "$ini" || { cat "$ini" >&2; fail "$kv not stored"; }
  done
}

# ---- recording the hole into an animated GIF ----

# pixel_at X Y: the screen's colour there, as #RRGGBB.
pixel_at() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-Fa-f]\{6\}' | head -1; }
# rmse A B: ImageMagick's normalised root mean square difference, 0..1.
rmse() { compare -metric RMSE "$1" "$2" null: 2>&1 | sed 's/.*(\(.*\)).*/\1/'; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
caption_is_recording() { xdotool getwindowname "$win" | grep -Eq '^Grabando 00:0[0-9] \([0-9]+ cuadros(, [0-9]+ omitidos)?\)$'; }
caption_is_plain() { xdotool getwindowname "$win" | grep -q '^Lentevisor - por Quirovan ('; }
# The menu's sixth enabled entry: JPG, GIF, BMP, PNG, clipboard, then "Grabar GIF" or "Detener grabación".
record_item() {
  xdotool mousemove 1000 900 # --sync waits for a motion: the pointer must not be at the toolbar already
  click_toolbar 290 18 3
  wait_for 5 menu_open || fail "the menu did not open"
  sleep 0.3
  for k in Down Down Down Down Down Down Return; do xdotool key "$k"; sleep 0.1; done
}

# record_setup FOLDER [NO_DIALOG]: the pattern beneath a viewfinder at
# 150,120 (357 x 313), whose hole is 349 x 250 at 154,179 on the screen.
record_setup() {
  "$pattern" 100 100 601 501 "$work/pattern.png" & pids+=($!)
  pattern_pid=$!
  wait_for 10 test -s "$work/pattern.png" || fail "pattern window did not start"
  convert "$work/pattern.png" -crop "349x250+54+79" +repage "$work/expected.png"
  convert "$work/expected.png" -negate "$work/negative.png"
  install_copy a
  write_ini a top=120 left=150 width=357 height=313 FirstRun=0 "CheckNoMostrarMsgGuardada=${2:-1}" \
    "carpetaCapturas=$1" GrabacionCuadros=10 GrabacionPuntero=0 ${3:+"$3"}
  start a; wait_main_window "$pid"
  geometry "$win"
  [ "$X,$Y,$W,$H" = "150,120,357,313" ] || fail "window at $X,$Y ${W}x$H"
  xdotool mousemove 1000 900 # the pointer away from the hole
}

# frames_of GIF: decodes it with ImageMagick, each frame whole (-coalesce), into $work/frame-N.png; sets $frames.
frames_of() {
  rm -f "$work"/frame-*.png
  head -c 6 "$1" | grep -q '^GIF89a$' || fail "$1 is not a GIF89a"
  grep -q NETSCAPE2.0 "$1" || fail "$1 does not loop"
  convert "$1" -coalesce "$work/frame-%d.png" || fail "$1 does not decode"
  frames=$(ls "$work"/frame-*.png | wc -l)
  [ "$(identify -format '%wx%h\n' "$work/frame-0.png")" = "349x250" ] || fail "frames are not the hole's size"
}

# The menu starts and stops a recording; the window is red, its caption
# counts, it cannot be moved, and the frames show the screen, change included
# (within what 256 colours leave of the pattern's ramps: some 0.055 against
# 0.6 for the other picture).
scenario_record_menu() {
  record_setup "$work/capturas/"
  local before; before=$(pixel_at $(( X + 2 )) $(( Y + 150 )))
  record_item
  wait_for 5 caption_is_recording || fail "caption while recording: $(xdotool getwindowname "$win")"
  [ "$(pixel_at $(( X + 2 )) $(( Y + 150 )))" = "#C01010" ] || fail "the frame is $(pixel_at $(( X + 2 )) $(( Y + 150 ))), not red (was $before)"
  xdotool windowmove "$win" 400 400; sleep 0.2
  xdotool key --window "$win" ctrl+Right Right
  sleep 0.8
  geometry "$win"
  [ "$X,$Y,$W,$H" = "150,120,357,313" ] || fail "moved while recording: $X,$Y ${W}x$H"
  sleep 1
  kill -USR1 "$pattern_pid"
  sleep 2
  wait_for 3 caption_is_recording || fail "caption while recording: $(xdotool getwindowname "$win")"
  record_item
  wait_for 5 caption_is_plain || fail "caption after the stop: $(xdotool getwindowname "$win")"
  [ "$(pixel_at $(( X + 2 )) $(( Y + 150 )))" = "$before" ] || fail "the frame stayed $(pixel_at $(( X + 2 )) $(( Y + 150 )))"
  wait_file "$work/capturas"
  case "$file" in *.gif) ;; *) fail "not a GIF: $file" ;; esac
  frames_of "$file"
  [ "$frames" -ge 2 ] || fail "only $frames frames"
  local last=$(( frames - 1 ))
  local e0 n0 el nl
  e0=$(rmse "$work/frame-0.png" "$work/expected.png"); n0=$(rmse "$work/frame-0.png" "$work/negative.png")
  el=$(rmse "$work/frame-$last.png" "$work/negative.png"); nl=$(rmse "$work/frame-$last.png" "$work/expected.png")
  log "frames: $frames; first frame vs pattern $e0 (vs negative $n0); last frame vs negative $el (vs pattern $nl)"
  below "$e0" 0.1 && below 0.3 "$n0" || fail "the first frame is not the pattern beneath the hole"
  below "$el" 0.1 && below 0.3 "$nl" || fail "the last frame is not the changed pattern"
  # Every frame is one of the two pictures: our menu, open over the hole at
  # the start and at the stop, is in none of them.
  local i
  for (( i = 1; i < last; i++ )); do
    below "$(rmse "$work/frame-$i.png" "$work/expected.png")" 0.1 \
      || below "$(rmse "$work/frame-$i.png" "$work/negative.png")" 0.1 || fail "frame $i shows something else"
  done
  # Delays: the file lasts about as long as the recording did (some 5 s).
  local cs; cs=$(identify -format '%T\n' "$file" | awk '{ s += $1 } END { print s }')
  log "delays: $(identify -format "%T " "$file")(cs), $SECONDS s since the start"
  [ "$cs" -ge 300 ] && [ "$cs" -le 1000 ] || fail "the frames last $cs cs"
  # Free again after the stop.
  xdotool windowmove "$win" 200 200; sleep 0.5
  geometry "$win"
  [ "$X,$Y" = "200,200" ] || fail "the window cannot move after the stop: $X,$Y"
}

# Ctrl+Shift+F12 starts and stops; the post-capture dialog follows; closing
# the program while recording finishes the file.
# WebP chosen in the options (the settings file's FormatoGrabacion): the
# recording is an animated WebP, lossless, whose frames are the pattern
# beneath the hole to the pixel, and libwebp's checker finds nothing wrong.
scenario_record_webp() {
  record_setup "$work/capturas/" 1 FormatoGrabacion=WEBP
  xdotool key ctrl+shift+F12
  wait_for 5 caption_is_recording || fail "Ctrl+Shift+F12 did not start: $(xdotool getwindowname "$win")"
  sleep 1.5
  xdotool key ctrl+shift+F12
  wait_for 5 caption_is_plain || fail "Ctrl+Shift+F12 did not stop: $(xdotool getwindowname "$win")"
  wait_file "$work/capturas"
  case "$file" in *.webp) ;; *) fail "not a WebP: $file" ;; esac
  webpinfo -quiet "$file" || fail "webpinfo finds $file wrong"
  rm -f "$work"/frame-*.png
  convert "$file" -coalesce "$work/frame-%d.png" || fail "$file does not decode"
  [ "$(identify -format '%wx%h\n' "$work/frame-0.png")" = "349x250" ] || fail "frames are not the hole's size"
  local f
  for f in "$work"/frame-*.png; do
    same_pixels "$f" "$work/expected.png" || fail "$(basename "$f") is not the pattern beneath the hole"
  done
}

scenario_record_hotkey() {
  record_setup "$work/capturas/" 0
  xdotool key ctrl+shift+F12
  wait_for 5 caption_is_recording || fail "Ctrl+Shift+F12 did not start: $(xdotool getwindowname "$win")"
  sleep 1.5
  xdotool key ctrl+shift+F12
  wait_for 5 caption_is_plain || fail "Ctrl+Shift+F12 did not stop: $(xdotool getwindowname "$win")"
  wait_for 10 has_window '^Lentevisor$' "$pid" || fail "no post-capture dialog"
  wait_file "$work/capturas"
  frames_of "$file"
  below "$(rmse "$work/frame-0.png" "$work/expected.png")" 0.1 || fail "the frame is not the pattern"
  local dialog; dialog=$(xdotool search --all --pid "$pid" --name '^Lentevisor$' | head -1)
  xdotool windowclose "$dialog" 2>/dev/null || xdotool windowactivate --sync "$dialog" key Escape
  sleep 0.5
  rm -f "$work/capturas"/*
  xdotool key ctrl+shift+F12
  wait_for 5 caption_is_recording || fail "the second recording did not start"
  sleep 1
  close_by_term "$pid"
  wait_file "$work/capturas"
  frames_of "$file"
  log "closed while recording: $frames frames in $(basename "$file")"
}

# A recording started while a window of ours covers the hole waits for it to
# go: no frame shows the quick help, the first one included.
scenario_record_under_dialog() {
  record_setup "$work/capturas/"
  xdotool windowactivate --sync "$win" 2>/dev/null || true
  xdotool key F1
  wait_for 5 has_window '^Ayuda rápida$' "$pid" || fail "F1 did not open the quick help"
  xdotool key ctrl+shift+F12
  wait_for 5 caption_is_recording || fail "Ctrl+Shift+F12 did not start: $(xdotool getwindowname "$win")"
  sleep 1.5
  local box; box=$(xdotool search --all --pid "$pid" --name '^Ayuda rápida$' | head -1)
  xdotool windowactivate --sync "$box" 2>/dev/null || true
  xdotool key Return
  wait_for 5 not has_window '^Ayuda rápida$' "$pid" || fail "the quick help did not close on Enter"
  sleep 1.5
  xdotool key ctrl+shift+F12
  wait_for 5 caption_is_plain || fail "Ctrl+Shift+F12 did not stop: $(xdotool getwindowname "$win")"
  wait_file "$work/capturas"
  frames_of "$file"
  local i
  for (( i = 0; i < frames; i++ )); do
    below "$(rmse "$work/frame-$i.png" "$work/expected.png")" 0.1 || fail "frame $i of $frames is not the pattern beneath the hole"
  done
}

# red_pixels PNG EXPECTED: how many pixels have the red of the recording
# window's frame where the pattern has no red near it. The pattern's own red
# ramp is left out: a frame that brings a photograph's colours closer frame
# after frame may well land some of its pixels on that very red.
red_pixels() {
  convert "$1" -fuzz 3% -fill black +opaque '#C01010' -fill white -opaque '#C01010' "$work/red-frame.png"
  convert "$2" -fuzz 20% -fill white +opaque '#C01010' -fill black -opaque '#C01010' "$work/red-free.png"
  convert "$work/red-frame.png" "$work/red-free.png" -compose multiply -composite \
    -format '%[fx:round(mean*w*h)]' info:
}

# The window moved while it records, by the window manager: with Alt and the
# mouse in steps, as a hand drags, or from the keyboard (the move the window
# menu's "Move" starts, then the arrow keys). The window goes back where it was, and no frame
# shows any of it: neither its red frame nor its caption.
scenario_record_moved() {
  local how=${1:-drag}
  record_setup "$work/capturas/"
  xdotool key ctrl+shift+F12
  wait_for 5 caption_is_recording || fail "Ctrl+Shift+F12 did not start: $(xdotool getwindowname "$win")"
  sleep 0.5
  local grip_x=$(( X + 294 )) grip_y=$(( Y + 40 )) step
  case $how in
    drag)
      xdotool mousemove --sync "$grip_x" "$grip_y"
      xdotool keydown alt mousedown 1
      for step in 1 2 3 4 5 6 7 8; do
        xdotool mousemove "$(( grip_x + 15 * step ))" "$(( grip_y + 10 * step ))"; sleep 0.1
      done
      xdotool mouseup 1 keyup alt
      ;;
    keyboard)
      # Started as the window menu's "Move" starts it, without the menu,
      # which would be the window manager's own window over the area.
      "$keyboard_move" "$win" || fail "no keyboard move asked for"
      sleep 0.3
      for step in 1 2 3 4 5 6 7 8; do xdotool key Right Down; sleep 0.1; done
      xdotool key Return
      ;;
  esac
  xdotool mousemove 1000 900
  sleep 2
  xdotool key ctrl+shift+F12
  wait_for 5 caption_is_plain || fail "Ctrl+Shift+F12 did not stop: $(xdotool getwindowname "$win")"
  geometry "$win"
  [ "$X,$Y,$W,$H" = "150,120,357,313" ] || fail "the window stayed at $X,$Y ${W}x$H"
  wait_file "$work/capturas"
  frames_of "$file"
  local i red
  for (( i = 0; i < frames; i++ )); do
    red=$(red_pixels "$work/frame-$i.png" "$work/expected.png")
    [ "$red" -le 50 ] || fail "frame $i of $frames shows our window ($red red pixels where the pattern has none)"
    below "$(rmse "$work/frame-$i.png" "$work/expected.png")" 0.1 || fail "frame $i of $frames is not the pattern beneath the hole"
  done
  log "moved by $how: $frames frames, none with our window"
}
scenario_record_dragged() { scenario_record_moved drag; }
scenario_record_moved_by_keyboard() { scenario_record_moved keyboard; }

# A full disk stops the recording with the save-error message; the file is
# a GIF of what was written.
scenario_record_full_disk() {
  mkdir -p "$work/disk"
  if ! mount -t tmpfs -o size=96k tmpfs "$work/disk" 2>/dev/null; then
    log "cannot mount a small tmpfs here: skipped"; return 0
  fi
  # The program holds a file there: it goes first, then the disk.
  trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; sleep 1; umount "$work/disk" 2>/dev/null; cleanup' EXIT
  record_setup "$work/disk/"
  record_item
  wait_for 5 caption_is_recording || fail "the recording did not start"
  for _ in $(seq 20); do kill -USR1 "$pattern_pid"; sleep 0.25; has_window '^Error$' "$pid" && break; done
  wait_for 10 has_window '^Error$' "$pid" || fail "no error message on a full disk"
  wait_for 5 caption_is_plain || fail "still recording: $(xdotool getwindowname "$win")"
  file="$work/disk/$(first_file "$work/disk")"
  frames_of "$file"
  log "full disk: $frames frames in $(stat -c %s "$file") bytes"
}

# The captures folder removed while recording: the same message, soon.
scenario_record_folder_gone() {
  record_setup "$work/capturas/"
  record_item
  wait_for 5 caption_is_recording || fail "the recording did not start"
  sleep 0.5
  rm -rf "$work/capturas"
  wait_for 5 has_window '^Error$' "$pid" || fail "no error message when the folder went away"
  wait_for 5 caption_is_plain || fail "still recording: $(xdotool getwindowname "$win")"
}

# The X server goes away while recording: the program still finishes the
# file (a GIF ending in its trailer, not a frame cut off) before it ends.
scenario_record_x_server_lost() {
  [ -n "${XVFB_PID:-}" ] || fail "with-x.sh gave no XVFB_PID"
  record_setup "$work/capturas/"
  record_item
  wait_for 5 caption_is_recording || fail "the recording did not start"
  for _ in $(seq 6); do kill -USR1 "$pattern_pid"; sleep 0.25; done
  kill -KILL "$XVFB_PID"
  wait_for 5 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end within 5 s of losing the X server"
  wait "$pid"; local rc=$?
  [ "$rc" -lt 128 ] || { cat "$work/a.log" >&2; fail "ended by signal $(( rc - 128 ))"; }
  ! grep -q 'Sanitizer\|runtime error' "$work/a.log" || { cat "$work/a.log" >&2; fail "sanitizer report"; }
  file="$work/capturas/$(first_file "$work/capturas")"
  [ "$(tail -c 1 "$file" | od -An -tx1 | tr -d ' ')" = "3b" ] || fail "$file does not end with the GIF trailer"
  frames_of "$file"
  [ "$frames" -ge 2 ] || fail "only $frames frames"
  log "X server lost while recording: $frames frames in $(stat -c %s "$file") bytes, exit status $rc"
}

# dismiss NAME: answers the program's message box called NAME with Return.
dismiss() {
  local box; box=$(xdotool search --all --onlyvisible --pid "$pid" --name "^$1\$" 2>/dev/null | head -1)
  [ -n "$box" ] || return 1
  xdotool windowactivate --sync "$box" key Return
}

caption_is_idle() { xdotool getwindowname "$win" | grep -q '^Lentevisor - por Quirovan'; }

# A desktop whose screen cannot be read (a Wayland session, forced here):
# "Capturar!" in each mode and "Grabar GIF" end with the error message and
# leave no file; the window comes back as it was.
scenario_unreadable_desktop() {
  export LV_DESKTOP_BACKEND=none WAYLAND_DISPLAY=lv-no-such-wayland QT_QPA_PLATFORM=xcb
  install_copy a
  write_ini a top=120 left=150 width=357 height=313 FirstRun=0 UltimoFormato=BMP \
    CheckNoMostrarMsgGuardada=0 "carpetaCapturas=$work/capturas/"
  start a
  # Without global keys, the program says so for each key, before its window shows.
  for key in CTRL+F12 CTRL+SHIFT+F12; do
    wait_for 10 dismiss 'Hot-key no activada' || fail "no warning for $key"
  done
  wait_main_window "$pid"
  geometry "$win"
  for step in hole full_screen record; do
    case $step in
      hole) click_capture ;;
      full_screen) click_full_screen; click_capture ;;
      record) xdotool mousemove 1000 900; record_item ;;
    esac
    wait_for 10 has_window '^Error$' "$pid" || fail "$step: no error message"
    wait_for 5 caption_is_idle || fail "$step: caption $(xdotool getwindowname "$win")"
    xdotool search --onlyvisible --pid "$pid" --name '^Lentevisor - por Quirovan' >/dev/null \
      || fail "$step: the window did not come back"
    wait_for 5 dismiss Error || fail "$step: the message did not close"
    wait_for 5 not has_window '^Error$' "$pid" || fail "$step: the message is still there"
    has_window '^Lentevisor$' "$pid" && fail "$step: the post-capture dialog opened"
    [ -z "$(find "$work/capturas" -type f 2>/dev/null)" ] || fail "$step: a file was left: $(ls "$work/capturas")"
  done
}

# lentevisor --capture and --record. With no copy running, --capture starts
# the program, which captures the hole once its window is up; with it
# running, they reach it through the user's socket (no second window), end
# at once with 0, and do what the hot keys do. The socket goes with the program.
scenario_remote() {
  export XDG_RUNTIME_DIR="$work/run"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  local socket="$XDG_RUNTIME_DIR/lentevisor.socket"
  "$pattern" 100 100 601 501 "$work/pattern.png" & pids+=($!)
  wait_for 10 test -s "$work/pattern.png" || fail "pattern window did not start"
  install_copy a
  write_ini a top=120 left=150 width=357 height=313 FirstRun=0 UltimoFormato=BMP \
    CheckNoMostrarMsgGuardada=1 "carpetaCapturas=$work/capturas/" GrabacionCuadros=10 GrabacionPuntero=0
  "$work/a/lentevisor" --capture >"$work/a.log" 2>&1 &
  pid=$!; pids+=("$pid")
  wait_main_window "$pid"
  wait_file "$work/capturas"
  log "not running: started and captured $(basename "$file")"
  geometry "$win"
  convert "$work/pattern.png" -crop "349x250+$(( X + 4 - 100 ))+$(( Y + 59 - 100 ))" +repage "$work/expected.png"
  convert "$file" "$work/got.png"
  same_pixels "$work/got.png" "$work/expected.png" || fail "the capture is not the pattern beneath the hole"
  [ -S "$socket" ] || fail "no socket at $socket"
  [ "$(stat -c %u "$socket")" = "$(id -u)" ] || fail "the socket is not ours"

  rm -f "$work/capturas"/*
  "$work/a/lentevisor" --capture > "$work/send.log" 2>&1 || fail "--capture to the running program: exit $?: $(cat "$work/send.log")"
  [ -s "$work/send.log" ] && fail "--capture printed: $(cat "$work/send.log")"
  wait_file "$work/capturas"
  log "running: it captured $(basename "$file")"
  convert "$file" "$work/got.png"
  same_pixels "$work/got.png" "$work/expected.png" || fail "the second capture is not the pattern beneath the hole"
  [ "$(xdotool search --all --name '^Lentevisor - por Quirovan' | wc -l)" = 1 ] || fail "a second window came up"

  rm -f "$work/capturas"/*
  "$work/a/lentevisor" --record || fail "--record (start): exit $?"
  wait_for 5 caption_is_recording || fail "--record did not start: $(xdotool getwindowname "$win")"
  sleep 1.5
  "$work/a/lentevisor" --record || fail "--record (stop): exit $?"
  wait_for 5 caption_is_plain || fail "--record did not stop: $(xdotool getwindowname "$win")"
  wait_file "$work/capturas"
  frames_of "$file"
  log "recorded $frames frames into $(basename "$file")"

  close_by_term "$pid"
  [ -e "$socket" ] && fail "the socket outlived the program"
  # The file of a program killed outright stays; the next one takes it over.
  "$work/a/lentevisor" >"$work/a.log" 2>&1 &
  pid=$!; pids+=("$pid")
  wait_main_window "$pid"
  wait_for 10 test -S "$socket" || fail "no socket for the second run"
  kill -KILL "$pid"; wait "$pid" 2>/dev/null
  [ -S "$socket" ] || fail "the killed program's socket is gone (nothing left to take over)"
  rm -f "$work/capturas"/*
  "$work/a/lentevisor" --capture >"$work/a.log" 2>&1 &
  pid=$!; pids+=("$pid")
  wait_main_window "$pid"
  wait_file "$work/capturas"
  "$work/a/lentevisor" --record || fail "--record to the program that took the socket over: exit $?"
  wait_for 5 caption_is_recording || fail "the program that took the socket over did not record"
}

# above WIN OTHER: WIN is stacked above OTHER (openbox's stacking list, bottom first).
above() {
  local list; list=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*#//; s/,/ /g')
  local mine other i=0 w
  for w in $list; do
    i=$((i + 1))
    [ "$(( w ))" = "$1" ] && mine=$i
    [ "$(( w ))" = "$2" ] && other=$i
  done
  [ -n "${mine:-}" ] && [ -n "${other:-}" ] && [ "$mine" -gt "$other" ]
}
kept_above() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }

# While it records, the window stays above the others, also above a window
# the user clicks into through the hole or that raises itself; the red frame
# and the caption stay in sight. Afterwards it is as the user chose: not on top.
scenario_record_kept_above() {
  record_setup "$work/capturas/"
  xlogo -geometry 300x200+250+260 & pids+=($!)
  wait_for 10 has_window '^xlogo$' || fail "no xlogo"
  local logo; logo=$(xdotool search --name '^xlogo$' | head -1)
  xdotool windowactivate --sync "$win" 2>/dev/null || true
  wait_for 5 above "$win" "$logo" || fail "the window is not above xlogo at the start"
  kept_above "$win" && fail "on top before the recording, though the user did not ask for it"
  xdotool key ctrl+shift+F12
  wait_for 5 caption_is_recording || fail "Ctrl+Shift+F12 did not start: $(xdotool getwindowname "$win")"
  wait_for 5 kept_above "$win" || fail "not kept above while recording: $(xprop -id "$win" _NET_WM_STATE)"
  log "clicking into xlogo through the hole, then raising it"
  click_at 350 350
  sleep 0.5
  above "$win" "$logo" || fail "xlogo came over the recording window after a click into it"
  xdotool windowactivate --sync "$logo" 2>/dev/null || true
  xdotool windowraise "$logo"
  sleep 0.5
  above "$win" "$logo" || fail "xlogo came over the recording window when raised"
  [ "$(pixel_at $(( X + 2 )) $(( Y + 150 )))" = "#C01010" ] || fail "the red frame is hidden"
  caption_is_recording || fail "caption while recording: $(xdotool getwindowname "$win")"
  xdotool key ctrl+shift+F12
  wait_for 5 caption_is_plain || fail "Ctrl+Shift+F12 did not stop: $(xdotool getwindowname "$win")"
  wait_for 5 not kept_above "$win" || fail "still on top after the recording: $(xprop -id "$win" _NET_WM_STATE)"
  xdotool windowactivate --sync "$logo" 2>/dev/null || true
  xdotool windowraise "$logo"
  wait_for 5 above "$logo" "$win" || fail "xlogo cannot come over the window after the recording"
}

# The user's own "Siempre arriba" stays after a recording.
scenario_record_on_top_kept() {
  record_setup "$work/capturas/"
  click_toolbar 115 18
  # The toggle gives the window a new native window.
  main_window_kept_above() { win=$(main_window "$pid"); [ -n "$win" ] && kept_above "$win"; }
  wait_for 5 main_window_kept_above || fail "the toolbar toggle did not put the window on top"
  win=$(main_window "$pid")
  xdotool key ctrl+shift+F12
  wait_for 5 caption_is_recording || fail "Ctrl+Shift+F12 did not start: $(xdotool getwindowname "$win")"
  sleep 1
  xdotool key ctrl+shift+F12
  wait_for 5 caption_is_plain || fail "Ctrl+Shift+F12 did not stop: $(xdotool getwindowname "$win")"
  sleep 0.5
  kept_above "$win" || fail "the user's on-top choice was lost by the recording"
}

# With "Retardo" at 3 s in the settings file, Ctrl+F12 counts down in the
# caption and captures what is on the screen once the time is up (the pattern
# turned negative meanwhile); Esc in the window calls a waiting capture off.
caption_counts() { xdotool getwindowname "$win" | grep -q "^Capturando en $1 s\.\.\. (Esc cancela)\$"; }
scenario_delay() {
  "$pattern" 100 100 601 501 "$work/pattern.png" & pids+=($!)
  local pattern_pid=$!
  wait_for 10 test -s "$work/pattern.png" || fail "pattern window did not start"
  install_copy a
  write_ini a top=120 left=150 width=357 height=313 FirstRun=0 UltimoFormato=BMP Retardo=3 \
    CheckNoMostrarMsgGuardada=1 "carpetaCapturas=$work/capturas/"
  start a; wait_main_window "$pid"
  geometry "$win"
  convert "$work/pattern.png" -crop "349x250+$(( X + 4 - 100 ))+$(( Y + 59 - 100 ))" +repage -negate "$work/negative.png"
  xdotool key ctrl+F12
  wait_for 3 caption_counts 3 || fail "no count-down: $(xdotool getwindowname "$win")"
  kill -USR1 "$pattern_pid"
  wait_for 3 caption_counts 2 || fail "the count-down did not go on: $(xdotool getwindowname "$win")"
  has_file "$work/capturas" && fail "captured before the time was up"
  wait_file "$work/capturas" 10
  convert "$file" "$work/got.png"
  below "$(rmse "$work/got.png" "$work/negative.png")" 0.02 || fail "the capture is not what the screen showed when the time was up"
  wait_for 5 caption_is_plain || fail "caption after the capture: $(xdotool getwindowname "$win")"
  rm -f "$work/capturas"/*

  log "Esc calls a waiting capture off"
  xdotool key ctrl+F12
  wait_for 3 caption_counts 3 || fail "no count-down: $(xdotool getwindowname "$win")"
  xdotool windowactivate --sync "$win" 2>/dev/null || true
  xdotool key Escape
  wait_for 3 caption_is_plain || fail "Esc did not call the capture off: $(xdotool getwindowname "$win")"
  sleep 4
  has_file "$work/capturas" && fail "captured after Esc"

  log "a recording started meanwhile calls the capture off"
  xdotool key ctrl+F12
  wait_for 3 caption_counts 3 || fail "no count-down: $(xdotool getwindowname "$win")"
  xdotool key ctrl+shift+F12
  wait_for 5 caption_is_recording || fail "Ctrl+Shift+F12 did not start: $(xdotool getwindowname "$win")"
  sleep 4
  caption_is_recording || fail "caption while recording: $(xdotool getwindowname "$win")"
  xdotool key ctrl+shift+F12
  wait_for 5 caption_is_plain || fail "Ctrl+Shift+F12 did not stop: $(xdotool getwindowname "$win")"
  wait_file "$work/capturas"
  case "$file" in *.gif) ;; *) fail "not the recording: $file" ;; esac
  sleep 1
  [ "$(ls "$work/capturas" | wc -l)" = 1 ] || fail "more than the recording: $(ls "$work/capturas")"
  sed -i '/^Retardo=/d' "$work/a/Lentevisor.ini"
  close_by_term "$pid"
  grep -qx Retardo=3 "$work/a/Lentevisor.ini" || fail "the delay was not written at close"
}

# clipboard_png FILE: the clipboard's picture, as another program reads it.
clipboard_png() { xclip -selection clipboard -t image/png -o >"$1" 2>/dev/null && [ -s "$1" ]; }
clipboard_owned() { xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx image/png; }

# The picture copied last stays on the clipboard after the window is closed,
# where no clipboard manager takes it over: the program's process stays,
# without a window, until another program takes the clipboard, and then ends.
# Under a window manager (WM=1) and without one.
scenario_clipboard_kept() {
  start_pattern 100 100 601 501 "$work/pattern.png"
  install_copy a
  write_ini a top=120 left=150 width=357 height=313 FirstRun=0 UltimoFormato=CLI \
    "carpetaCapturas=$work/capturas/"
  start a; local first=$pid; wait_main_window "$first"
  geometry "$win"
  xdotool key ctrl+F12
  wait_for 10 clipboard_owned || fail "nothing on the clipboard after the capture"
  # The confirmation "Captura realizada" is answered first.
  wait_for 10 has_window '^Captura realizada$' "$first" || fail "no confirmation of the copy"
  local box; box=$(xdotool search --all --pid "$first" --name '^Captura realizada$' | head -1)
  "$close_window" "$box"
  wait_for 10 not has_window '^Captura realizada$' "$first" || fail "the confirmation did not close"
  clipboard_png "$work/before.png" || fail "the clipboard gives no PNG"
  [ "$(identify -format '%wx%h' "$work/before.png")" = "349x250" ] \
    || fail "clipboard picture is $(identify -format '%wx%h' "$work/before.png")"
  if [ "${WM:-1}" = 1 ]; then
    convert "$work/pattern.png" -crop "349x250+$(( X + 4 - 100 ))+$(( Y + 59 - 100 ))" +repage "$work/expected.png"
    convert "$work/before.png" "$work/got.png"
    same_pixels "$work/got.png" "$work/expected.png" || fail "the clipboard holds no picture of the hole"
  fi

  log "closing the window"
  "$close_window" "$win" || fail "could not ask the window to close"
  wait_for 15 not has_main_window "$pid" || fail "the window did not close"
  grep -qx UltimoFormato=CLI "$work/a/Lentevisor.ini" || fail "the settings were not written at close"
  clipboard_png "$work/after.png" || fail "the clipboard is empty once the window is closed"
  same_pixels "$work/after.png" "$work/before.png" || fail "the clipboard changed when the window closed"
  kill -0 "$first" 2>/dev/null || fail "no process keeps the clipboard"
  grep -q 'stays on the clipboard until another program' "$work/a.log" || fail "nothing says why the program stays"
  # A new copy of the program starts and takes the hot key meanwhile.
  start a; local second=$pid; wait_main_window "$second"
  "$close_window" "$win"
  wait_for 15 bash -c "! kill -0 $second 2>/dev/null" || fail "the second copy did not end on close"

  log "another program takes the clipboard over"
  printf 'otra cosa' | xclip -selection clipboard -quiet & pids+=($!)
  wait_for 15 bash -c "! kill -0 $first 2>/dev/null" || fail "the program stays after losing the clipboard"
  wait "$first"; local rc=$?
  [ "$rc" = 0 ] || fail "exit status $rc"
  [ "$(xclip -selection clipboard -o)" = "otra cosa" ] || fail "the other program's text is not on the clipboard"
}

# Where a clipboard manager runs, the program hands it the picture when the
# window closes and ends at once; the manager serves the same pixels.
scenario_clipboard_manager() {
  "$clipboard_manager" >"$work/manager.out" 2>&1 & pids+=($!)
  wait_for 10 grep -qx ready "$work/manager.out" || fail "the clipboard manager did not start"
  start_pattern 100 100 601 501 "$work/pattern.png"
  install_copy a
  write_ini a top=120 left=150 width=357 height=313 FirstRun=0 UltimoFormato=CLI \
    "carpetaCapturas=$work/capturas/"
  start a; local first=$pid; wait_main_window "$first"
  xdotool key ctrl+F12
  wait_for 10 clipboard_owned || fail "nothing on the clipboard after the capture"
  wait_for 10 has_window '^Captura realizada$' "$first" || fail "no confirmation of the copy"
  "$close_window" "$(xdotool search --all --pid "$first" --name '^Captura realizada$' | head -1)"
  wait_for 10 not has_window '^Captura realizada$' "$first" || fail "the confirmation did not close"
  clipboard_png "$work/before.png" || fail "the clipboard gives no PNG"
  "$close_window" "$win" || fail "could not ask the window to close"
  wait_for 15 bash -c "! kill -0 $first 2>/dev/null" || fail "the program stays though a clipboard manager runs"
  wait "$first"; local rc=$?
  [ "$rc" = 0 ] || fail "exit status $rc"
  grep -q '^saved ' "$work/manager.out" || fail "the clipboard manager was not handed the picture"
  clipboard_png "$work/after.png" || fail "the clipboard is empty once the program has ended"
  same_pixels "$work/after.png" "$work/before.png" || fail "the manager serves other pixels"
}

"scenario_$scenario"
log "$scenario: ok"
