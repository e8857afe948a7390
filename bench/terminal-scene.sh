# The terminal scene of record-compare.sh and record-rd.sh, sourced by a
# shell on an X display with a window manager (scripts/with-x.sh --wm
# --size 1024x768): text typed into an xterm in the top-left 640×480 while an
# xlogo window is dragged across it, on a plain blue root window.
#   scene_open    starts both windows and waits until they are mapped
#   scene_play    drags the window while typing; the typing takes about 8 s
#   scene_close   ends both windows
# Needs: xterm xdotool x11-apps (xlogo) x11-xserver-utils (xsetroot).
scene_open() {
    xsetroot -solid "#2d4b6e"
    xterm -geometry 80x24+0+0 -fa Mono -fs 9 & scene_term=$!
    xlogo -geometry 180x140+400+300 & scene_logo=$!
    scene_term_id=$(xdotool search --sync --class xterm | tail -1)
    scene_logo_id=$(xdotool search --sync --class xlogo | tail -1)
    # The shell in the xterm needs a moment to print its prompt.
    sleep 2
    xdotool windowactivate --sync "$scene_term_id" || true
    xdotool mousemove 1000 700
}
scene_play() {
    ( for i in $(seq 60); do xdotool windowmove "$scene_logo_id" $((400 - 6 * i)) $((300 - 3 * i)); sleep 0.08; done ) &
    xdotool type --delay 90 "ls -l /usr/share/doc | head -n 30; echo recording with lentevisor; date"
    xdotool key Return
}
scene_close() {
    kill "$scene_term" "$scene_logo" 2>/dev/null || true
}
