#!/usr/bin/env bash
# anim_psnr on tiny animations made by other programs (ImageMagick, gifsicle,
# img2webp), where the answer is known: the frames they were made from give
# "inf", and one channel of one pixel 10 off gives 10·log10(255² · N / 100)
# with N the count of channel samples of all reference frames.
#   bench/anim-psnr-test.sh ANIM_PSNR
# Exits 77 (skipped) without convert, gifsicle or img2webp.
set -euo pipefail
psnr=$(realpath "$1")
for tool in convert gifsicle img2webp; do
    command -v $tool >/dev/null || { echo "$tool is missing: skipped" >&2; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# 7×5 frames (odd, and tall enough that interlacing reorders rows): A, then
# B and C each with a different small box over A, red beside blue in all.
/usr/bin/python3 - <<'EOF'
W, H = 7, 5
def frame(name, boxes, off=None):
    px = [[((x * 37) % 256, (y * 61) % 256, ((x + y) * 23) % 256) for x in range(W)] for y in range(H)]
    px[0][0], px[0][1] = (255, 0, 0), (0, 0, 255)
    for (bx, by, bw, bh, c) in boxes:
        for y in range(by, by + bh):
            for x in range(bx, bx + bw):
                px[y][x] = c
    if off:
        r, g, b = px[off[1]][off[0]]
        px[off[1]][off[0]] = (r, g, min(b + 10, 255) if b < 245 else b - 10)
    with open(name, 'wb') as f:
        f.write(b'P6\n%d %d\n255\n' % (W, H) + bytes(v for row in px for p in row for v in p))
box1 = (1, 1, 2, 1, (250, 220, 0))
box2 = (4, 2, 1, 3, (0, 200, 90))
frame('A.ppm', [])
frame('B.ppm', [box1])
frame('C.ppm', [box2])
frame('B-off.ppm', [box1], off=(6, 4))
# C after box 1 was put back to the background, red (disposal 2).
frame('C-red.ppm', [(1, 1, 2, 1, (255, 0, 0)), box2])
# The boxes alone, to be placed as frames of their own.
for name, (bx, by, bw, bh, c) in (('box1.ppm', box1), ('box2.ppm', box2)):
    with open(name, 'wb') as f:
        f.write(b'P6\n%d %d\n255\n' % (bw, bh) + bytes(c) * (bw * bh))
EOF
off=$(awk 'BEGIN {printf "%.3f", 10 * log(255 * 255 * (7 * 5 * 3 * 2) / 100) / log(10)}')

convert -delay 10 A.ppm B.ppm plain.gif
convert -delay 10 A.ppm B.ppm C.ppm three.gif
# gifsicle keeps only the changed rectangle of each frame, and makes what
# did not change in it transparent.
gifsicle -O3 three.gif -o rects.gif
convert -delay 10 -interlace GIF A.ppm B.ppm interlaced.gif
convert -delay 20 A.ppm -delay 10 B.ppm slow-first.gif
# Box 1 put back to what was under it (disposal 3) before box 2 comes.
convert -delay 10 -dispose none A.ppm -dispose previous -page +1+1 box1.ppm \
    -dispose none -page +4+2 box2.ppm -set page 7x5+%X+%Y previous.gif
# Box 1 painted over with the background, which gifsicle sets to A's red.
convert -delay 10 -dispose none A.ppm -dispose background -page +1+1 box1.ppm \
    -dispose none -page +4+2 box2.ppm -set page 7x5+%X+%Y background.gif
gifsicle --background '#FF0000' background.gif -o background-red.gif
img2webp -lossless -d 100 A.ppm -d 100 B.ppm -o plain.webp 2>/dev/null
img2webp -lossless -d 200 A.ppm -d 100 B.ppm -o slow-first.webp 2>/dev/null

fails=0
# name | animation | references | expected
while IFS='|' read -r name anim refs want; do
    # shellcheck disable=SC2086
    got=$("$psnr" 10 $anim $refs 2>"$name.log") || got="error: $(cat "$name.log")"
    if [ "$got" = "$want" ]; then echo "ok   $name"; else echo "FAIL $name: got $got, want $want" >&2; fails=$((fails + 1)); fi
done <<EOF
gif equal|plain.gif|A.ppm B.ppm|inf
gif one pixel off|plain.gif|A.ppm B-off.ppm|$off
gif rectangles and transparency|rects.gif|A.ppm B.ppm C.ppm|inf
gif interlaced|interlaced.gif|A.ppm B.ppm|inf
gif delays|slow-first.gif|A.ppm A.ppm B.ppm|inf
gif restore to previous|previous.gif|A.ppm B.ppm C.ppm|inf
gif restore to background|background-red.gif|A.ppm B.ppm C-red.ppm|inf
webp equal|plain.webp|A.ppm B.ppm|inf
webp one pixel off|plain.webp|A.ppm B-off.ppm|$off
webp delays|slow-first.webp|A.ppm A.ppm B.ppm|inf
EOF
# A reference of another size is an error, not a number.
if "$psnr" 10 plain.gif A.ppm box1.ppm >/dev/null 2>&1; then
    echo "FAIL size mismatch accepted" >&2; fails=$((fails + 1))
else
    echo "ok   size mismatch refused"
fi
[ $fails -eq 0 ]
