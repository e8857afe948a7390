#!/usr/bin/env bash
# Rate against distortion: our GIF and WebP writers beside other tools, all on
# the very same frames, for two scenes (and a third when asked for), with every
# file's pooled PSNR measured by one tool of ours (anim_psnr, the same for GIF
# and WebP):
#   terminal  terminal-scene.sh live under Xvfb with openbox, 640×480 for 10 s,
#             grabbed losslessly by ffmpeg's x11grab;
#   scroll    scroll-scene.sh: a web-like page scrolled in eased wheel bursts,
#             1280×720 for 16.8 s, cut out of the page offline;
#   scroll-live  (only when asked for) the same page shown by scroll-scene.sh
#             --show under Xvfb and scrolled in real time, grabbed losslessly
#             by ffmpeg for 17 s while lentevisor-cli records it (exact and
#             compact: their live bytes and CPU, from their own grabs).
#   bench/record-rd.sh [BUILD_DIR]   (Release, -DLV_BUILD_BENCH=ON; default
#                                     build-release; targets gif_animation_bench
#                                     and anim_psnr, and lentevisor-cli for
#                                     scroll-live)
# LV_RD_SCENES picks the scenes ("terminal scroll"), LV_RECORD_FPS the frame
# rate (15), LV_BENCH_KEEP=1 keeps the work folder (with the scroll scene's
# page, and anim_psnr's notes on each file in SCENE/anim_psnr.log).
# Needs: ffmpeg gifsicle webp (img2webp) imagemagick python3, and for the
# terminal scene xvfb openbox xterm xdotool x11-apps, for scroll-live
# python3-tk; gifski where installed (not packaged in Debian 12; its npm
# package carries a Linux binary).
# Each scene gives one table: bytes, pooled PSNR and CPU seconds (user+sys, a
# chain's steps added up) of
#   ours       exact and compact GIF, lossless and lossy WebP (n/a where this
#              gif_animation_bench has no such mode yet);
#   ffmpeg     the usual two passes (palettegen, paletteuse), and the palette
#              of the changes with rectangles of the changes (dithered, and
#              dither=none) through gifsicle -O3 --lossy=N for several N;
#   img2webp   -lossless, and -lossy -q 75;
#   gifski     --quality 90;
# then the goals: compact ≥ 40 dB at ≤ 0.9× the smallest ffmpeg + gifsicle GIF
# of 40 dB or more; exact ≥ 45 dB at ≤ 1.0× gifski's bytes; lossless WebP
# ≤ 1.0× img2webp -lossless; lossy WebP ≤ 0.9× img2webp -lossy -q 75 at its
# PSNR or better.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build-release}")
bench=$build/bench/gif_animation_bench
anim_psnr=$build/bench/anim_psnr
for program in "$bench" "$anim_psnr"; do
    [ -x "$program" ] || { echo "no $program: build it (Release, -DLV_BUILD_BENCH=ON)" >&2; exit 1; }
done
scenes=${LV_RD_SCENES:-terminal scroll}
need=(ffmpeg gifsicle img2webp convert /usr/bin/time /usr/bin/python3)
case " $scenes " in *" terminal "*) need+=(Xvfb openbox xterm xdotool xlogo xsetroot) ;; esac
cli=$build/src/cli/lentevisor-cli
case " $scenes " in *" scroll-live "*)
    need+=(Xvfb openbox xdotool)
    [ -x "$cli" ] || { echo "no $cli: build lentevisor-cli too for scroll-live" >&2; exit 1; }
    /usr/bin/python3 -c 'import tkinter' 2>/dev/null || { echo "python3-tk is missing" >&2; exit 1; } ;;
esac
for tool in "${need[@]}"; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
gifski=$(command -v gifski || true)
work=$(mktemp -d)
[ -n "${LV_BENCH_KEEP:-}" ] && echo "keeping $work" >&2 || trap 'rm -rf "$work"' EXIT
fps=${LV_RECORD_FPS:-15}
# Our writers run outside Google Benchmark: a mode this build does not know
# would otherwise run every benchmark in it.
export BENCHMARK_FILTER='^no benchmark$'

# The terminal scene, grabbed losslessly as record-compare.sh does, then cut
# into frames at the frame rate.
terminal_frames() {
    local dir=$1
    LV_BENCH_WORK=$dir LV_BENCH_SCENE=$root/bench/terminal-scene.sh LV_RECORD_FPS=$fps \
        bash "$root/scripts/with-x.sh" --wm --size 1024x768 -- bash -c '
        set -u
        . "$LV_BENCH_SCENE"
        scene_open
        ffmpeg -loglevel error -f x11grab -draw_mouse 0 -framerate $LV_RECORD_FPS -video_size 640x480 \
            -i "$DISPLAY+0,0" -t 10 -c:v ffv1 "$LV_BENCH_WORK/raw.mkv" &
        ff=$!
        for _ in $(seq 100); do [ -s "$LV_BENCH_WORK/raw.mkv" ] && break; sleep 0.05; done
        scene_play
        wait $ff
        scene_close
    '
    ffmpeg -loglevel error -i "$dir/raw.mkv" -vf fps=$fps "$dir/ref-%04d.ppm"
}

scroll_frames() {
    bash "$root/bench/scroll-scene.sh" "$1" "$fps" 2>/dev/null
}

# The page scrolled live: ffmpeg's lossless grab gives the frames; our
# recorder's own files, beside it, give the live rows.
scroll_live_frames() {
    local dir=$1
    LV_BENCH_WORK=$dir LV_BENCH_ROOT=$root LV_BENCH_CLI=$cli LV_RECORD_FPS=$fps \
        bash "$root/scripts/with-x.sh" --wm --size 1280x720 -- bash -c '
        set -u
        work=$LV_BENCH_WORK; cli=$LV_BENCH_CLI; fps=$LV_RECORD_FPS
        bash "$LV_BENCH_ROOT/bench/scroll-scene.sh" --show "$work" "$work/go" & show=$!
        for _ in $(seq 600); do [ -e "$work/go.shown" ] && break; sleep 0.05; done
        [ -e "$work/go.shown" ] || { echo "scroll-scene.sh --show showed nothing" >&2; exit 1; }
        ffmpeg -loglevel error -f x11grab -draw_mouse 0 -framerate $fps -video_size 1280x720 \
            -i "$DISPLAY+0,0" -t 17 -c:v ffv1 "$work/raw.mkv" &
        ff=$!
        /usr/bin/time -f "%U %S" -o "$work/live-exact.time" "$cli" record --rect 0,0,1280,720 --duration 17 \
            --fps $fps --no-pointer -o "$work/live-exact.gif" >/dev/null 2>"$work/live-exact.err" &
        lv=$!
        /usr/bin/time -f "%U %S" -o "$work/live-compact.time" "$cli" record --rect 0,0,1280,720 --duration 17 \
            --fps $fps --no-pointer --quality compact -o "$work/live-compact.gif" >/dev/null 2>"$work/live-compact.err" &
        lvc=$!
        for _ in $(seq 200); do
            [ -s "$work/raw.mkv" ] && [ -s "$work/live-exact.gif" ] && [ -s "$work/live-compact.gif" ] && break
            sleep 0.05
        done
        touch "$work/go"
        wait $show $ff $lv $lvc
    '
    local err
    for err in "$dir"/live-*.err; do sed "s|^|$(basename "$err" .err): |" "$err" >&2; done
    ffmpeg -loglevel error -i "$dir/raw.mkv" -vf fps=$fps "$dir/ref-%04d.ppm"
}

cpu() { awk '!/^Command/ {s += $1 + $2} END {printf "%.2f", s}' "$@"; }
# PSNR A ≥ B, either of them possibly "inf".
db_ge() {
    [ "$1" = inf ] && return 0
    [ "$2" = inf ] && return 1
    awk -v a="$1" -v b="$2" 'BEGIN {exit !(a + 0 >= b + 0)}'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

# One scene's table; its frames are DIR/ref-*.ppm.
rd_table() {
    local name=$1 dir=$2
    local refs=("$dir"/ref-*.ppm)
    declare -A bytes=() db=()
    local size
    size=$(head -c 20 "${refs[0]}" | tr '\n' ' ' | cut -d' ' -f2,3 | tr ' ' x)
    echo
    echo "== $name: ${#refs[@]} frames of $size at $fps fps"
    printf '  %-38s %10s %9s %7s\n' writer bytes "PSNR dB" "CPU s"
    # row KEY LABEL FILE CPU-FILES...: a file that was made, or n/a.
    row() {
        local key=$1 label=$2 file=$3; shift 3
        if [ -s "$file" ]; then
            bytes[$key]=$(stat -c %s "$file")
            db[$key]=$("$anim_psnr" "$fps" "$file" "${refs[@]}" 2>>"$dir/anim_psnr.log")
            printf '  %-38s %10d %9s %7s\n' "$label" "${bytes[$key]}" "${db[$key]}" "$(cpu "$@")"
        else
            printf '  %-38s %10s %9s %7s\n' "$label" n/a n/a n/a
        fi
    }
    local t=$dir/time
    mkdir -p "$t"
    # Ours; a mode this build lacks leaves no file.
    local mode
    for mode in encode:exact.gif encode-compact:compact.gif encode-webp:lossless.webp encode-webp-lossy:lossy.webp; do
        /usr/bin/time -f "%U %S" -o "$t/${mode%%:*}" "$bench" --${mode%%:*} "$fps" "$dir/ours-${mode#*:}" "${refs[@]}" \
            >/dev/null 2>&1 || rm -f "$dir/ours-${mode#*:}"
    done
    row exact "ours GIF exact" "$dir/ours-exact.gif" "$t/encode"
    row compact "ours GIF compact" "$dir/ours-compact.gif" "$t/encode-compact"
    row webp "ours WebP lossless" "$dir/ours-lossless.webp" "$t/encode-webp"
    row webp_lossy "ours WebP lossy" "$dir/ours-lossy.webp" "$t/encode-webp-lossy"
    local live
    for live in exact compact; do
        [ -s "$dir/live-$live.gif" ] && printf '  %-38s %10d %9s %7s\n' "lentevisor-cli record, $live, live" \
            "$(stat -c %s "$dir/live-$live.gif")" "(own)" "$(cpu "$dir/live-$live.time")"
    done

    local in=(-framerate "$fps" -i "$dir/ref-%04d.ppm")
    /usr/bin/time -f "%U %S" -o "$t/ff1" ffmpeg -loglevel error "${in[@]}" -vf palettegen "$dir/palette.png"
    /usr/bin/time -f "%U %S" -o "$t/ff2" ffmpeg -loglevel error "${in[@]}" -i "$dir/palette.png" -lavfi paletteuse \
        "$dir/ffmpeg.gif"
    row ffmpeg "ffmpeg palettegen+paletteuse" "$dir/ffmpeg.gif" "$t/ff1" "$t/ff2"
    /usr/bin/time -f "%U %S" -o "$t/ffd1" ffmpeg -loglevel error "${in[@]}" -vf palettegen=stats_mode=diff \
        "$dir/palette-diff.png"
    local dither lossy smallest="" smallest_label=""
    for dither in sierra2_4a none; do
        /usr/bin/time -f "%U %S" -o "$t/ffd2-$dither" ffmpeg -loglevel error "${in[@]}" -i "$dir/palette-diff.png" \
            -lavfi paletteuse=dither=$dither:diff_mode=rectangle "$dir/ffmpeg-diff-$dither.gif"
        for lossy in 0 20 40 60 80 100 120 160 200; do
            local key=gs-$dither-$lossy label="ffmpeg diff $dither+gifsicle $lossy"
            [ $dither = none ] && label="ffmpeg diff nodither+gifsicle $lossy"
            /usr/bin/time -f "%U %S" -o "$t/$key" gifsicle -O3 --lossy=$lossy "$dir/ffmpeg-diff-$dither.gif" \
                -o "$dir/$key.gif"
            row "$key" "$label" "$dir/$key.gif" "$t/ffd1" "$t/ffd2-$dither" "$t/$key"
            if db_ge "${db[$key]:-0}" 40 && { [ -z "$smallest" ] || [ "${bytes[$key]}" -lt "$smallest" ]; }; then
                smallest=${bytes[$key]}; smallest_label=$label
            fi
            rm -f "$dir/$key.gif"
        done
    done

    # img2webp takes the PPMs; each frame lasts until the next one's
    # capture time, rounded to the millisecond.
    local args=() i
    for ((i = 0; i < ${#refs[@]}; i++)); do
        args+=(-d $(((i + 1) * 1000 / fps - i * 1000 / fps)) "${refs[$i]}")
    done
    /usr/bin/time -f "%U %S" -o "$t/img2webp-lossless" img2webp -lossless "${args[@]}" -o "$dir/img2webp-lossless.webp" \
        >/dev/null 2>&1
    row img2webp "img2webp -lossless" "$dir/img2webp-lossless.webp" "$t/img2webp-lossless"
    /usr/bin/time -f "%U %S" -o "$t/img2webp-lossy" img2webp -lossy -q 75 "${args[@]}" -o "$dir/img2webp-lossy.webp" \
        >/dev/null 2>&1
    row img2webp_lossy "img2webp -lossy -q 75" "$dir/img2webp-lossy.webp" "$t/img2webp-lossy"

    if [ -n "$gifski" ]; then
        mkdir -p "$dir/png"
        ffmpeg -loglevel error -i "$dir/ref-%04d.ppm" "$dir/png/%04d.png"
        local w=${size%x*} h=${size#*x}
        /usr/bin/time -f "%U %S" -o "$t/gifski" "$gifski" --quiet --quality 90 --fps "$fps" -W "$w" -H "$h" \
            -o "$dir/gifski.gif" "$dir"/png/*.png
        row gifski "gifski --quality 90" "$dir/gifski.gif" "$t/gifski"
        rm -rf "$dir/png"
    else
        printf '  %-38s %10s %9s %7s\n' "gifski --quality 90" "n/a (no gifski)" "" ""
    fi

    # goal LABEL MET: one line of the goals.
    goal() { printf '  %-8s %s\n' "$([ "$2" = 1 ] && echo met || { [ "$2" = 0 ] && echo MISSED || echo n/a; })" "$1"; }
    has() { [ -n "${bytes[$1]:-}" ]; }
    echo "  goals:"
    if has compact && [ -n "$smallest" ]; then
        local r; r=$(ratio "${bytes[compact]}" "$smallest")
        goal "compact ${db[compact]} dB ≥ 40, $r× ≤ 0.90× $smallest_label ($smallest B)" \
            "$(db_ge "${db[compact]}" 40 && awk -v r="$r" 'BEGIN {exit !(r <= 0.90)}' && echo 1 || echo 0)"
    else
        goal "compact ≥ 40 dB at ≤ 0.90× the smallest ffmpeg + gifsicle GIF ≥ 40 dB" x
    fi
    if has exact && has gifski; then
        local r; r=$(ratio "${bytes[exact]}" "${bytes[gifski]}")
        goal "exact ${db[exact]} dB ≥ 45, $r× ≤ 1.00× gifski Q90 (${db[gifski]} dB)" \
            "$(db_ge "${db[exact]}" 45 && awk -v r="$r" 'BEGIN {exit !(r <= 1.00)}' && echo 1 || echo 0)"
    else
        goal "exact ≥ 45 dB at ≤ 1.00× gifski Q90" x
    fi
    if has webp && has img2webp; then
        local r; r=$(ratio "${bytes[webp]}" "${bytes[img2webp]}")
        goal "WebP lossless ${db[webp]} dB, $r× ≤ 1.00× img2webp -lossless" \
            "$([ "${db[webp]}" = inf ] && awk -v r="$r" 'BEGIN {exit !(r <= 1.00)}' && echo 1 || echo 0)"
    else
        goal "WebP lossless (inf dB) at ≤ 1.00× img2webp -lossless" x
    fi
    if has webp_lossy && has img2webp_lossy; then
        local r; r=$(ratio "${bytes[webp_lossy]}" "${bytes[img2webp_lossy]}")
        goal "WebP lossy ${db[webp_lossy]} dB ≥ ${db[img2webp_lossy]}, $r× ≤ 0.90× img2webp -lossy -q 75" \
            "$(db_ge "${db[webp_lossy]}" "${db[img2webp_lossy]}" && awk -v r="$r" 'BEGIN {exit !(r <= 0.90)}' && echo 1 || echo 0)"
    else
        goal "WebP lossy at ≥ img2webp -lossy -q 75's PSNR and ≤ 0.90× its bytes" x
    fi
    # anim_psnr says when a file's duration is off the frames' by more than a frame.
    grep -h "more than a frame off" "$dir/anim_psnr.log" | sed 's|^.*/|  warning: |' || true
}

for scene in $scenes; do
    mkdir -p "$work/$scene"
    case $scene in
        terminal) terminal_frames "$work/$scene" ;;
        scroll) scroll_frames "$work/$scene" ;;
        scroll-live) scroll_live_frames "$work/$scene" ;;
        *) echo "no scene $scene (terminal, scroll, scroll-live)" >&2; exit 1 ;;
    esac
    rd_table "$scene" "$work/$scene"
    rm -f "$work/$scene"/ref-*.ppm
done
