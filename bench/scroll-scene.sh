#!/usr/bin/env bash
# The scrolling-page scene: a tall web-like page (headings, paragraphs, the
# two bench photographs scaled in, a code block on grey) seen through a
# 1280×720 window that is scrolled down in six eased wheel bursts with still
# pauses between them, 16.8 s in all.
#   bench/scroll-scene.sh OUT_DIR [FPS]
# makes it offline, the same on every run: OUT_DIR/page.png (made once: kept
# when it is there) and the frames OUT_DIR/ref-0001.ppm ... at FPS (15), cut
# out of the page as a lossless capture would give them.
#   bench/scroll-scene.sh --show OUT_DIR GO_FILE
# shows the page in a borderless 1280×720 window at the top left of
# $DISPLAY, writes GO_FILE.shown once it is drawn, scrolls it in real time
# along the same schedule once GO_FILE exists, and exits at the end, for a
# live recording.
# Needs: imagemagick (convert) fonts-dejavu-core python3, python3-tk to show.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
usage="usage: scroll-scene.sh OUT_DIR [FPS] | --show OUT_DIR GO_FILE"
if [ "${1:-}" = --show ]; then
    mode=show out=${2:?$usage} go=${3:?$usage}
else
    mode=frames out=${1:?$usage} fps=${2:-15}
fi
command -v convert >/dev/null || { echo "convert is missing (apt-get install imagemagick)" >&2; exit 1; }
fonts=/usr/share/fonts/truetype/dejavu
[ -f $fonts/DejaVuSans.ttf ] || { echo "no $fonts/DejaVuSans.ttf (apt-get install fonts-dejavu-core)" >&2; exit 1; }
mkdir -p "$out"

make_page() {
    local t=$1 col=860
    local sans=$fonts/DejaVuSans.ttf bold=$fonts/DejaVuSans-Bold.ttf mono=$fonts/DejaVuSansMono.ttf
    local oblique=$fonts/DejaVuSans-Oblique.ttf
    # Pieces of the column, each $col wide, stacked in the order made.
    local n=0
    # Sets p to the next piece's file (not in $(...): n must count up here).
    piece() { n=$((n + 1)); p=$(printf '%s/%03d.png' "$t" $n); }
    gap() { piece; convert -size ${col}x"$1" xc:white "$p"; }
    heading() { piece; convert -background white -fill '#1f2328' -font $bold -pointsize "$1" -size ${col}x caption:"$2" "$p"; gap 14; }
    para() {
        piece; convert -background white -fill '#2f3337' -font $sans -pointsize 17 -interline-spacing 7 -size ${col}x \
            caption:"$1" "$p"
        gap 22
    }
    figure() {
        piece; convert "$here/images/$1" -resize ${col}x "$p"
        gap 8
        piece; convert -background white -fill '#6a737d' -font $oblique -pointsize 14 -size ${col}x caption:"$2" "$p"
        gap 26
    }
    code() {
        piece; convert -background '#f3f4f6' -fill '#24292e' -font $mono -pointsize 15 -interline-spacing 4 label:"$1" \
            -bordercolor '#f3f4f6' -border 18 -gravity west -extent ${col}x \
            -fill '#d0d7de' -draw "rectangle 0,0 3,10000" "$p"
        gap 26
    }
    heading 34 "Recording a screen without losing its text"
    piece; convert -background white -fill '#6a737d' -font $sans -pointsize 14 -size ${col}x \
        caption:"Notes from the bench  ·  12 minute read  ·  updated on the 18th" "$p"
    gap 24
    para "A screen recording is mostly still. A few lines of text change between two frames, a pointer moves, a window is dragged; the rest of the picture stays exactly where it was. An encoder that knows this spends its bytes where the picture changed and keeps every letter sharp, because a letter that is blurred in one frame and sharp in the next flickers in a way that no viewer misses."
    para "Photographs are the opposite case. They have thousands of colours, gentle gradients and noise in every pixel, and a format with a palette of 256 entries has to choose which of them to keep. The page below mixes both kinds of content on purpose, and scrolls, so that every row of the picture moves a different distance in each burst."
    figure photo.png "Figure 1. A photograph scaled to the column: smooth gradients, fine detail and noise."
    heading 26 "How the frames are kept"
    para "Each frame is compared with the one before it. The rectangle that holds every change is cut out, and only that rectangle is written, with the pixels that did not change inside it marked transparent so that the compressor sees long runs of the same index. When the page scrolls, nearly the whole window changes, and the question becomes how cheaply the moved rows can be described."
    para "The palette matters as much as the rectangle. A palette taken from the whole recording keeps the text colours exact but may have too few shades for the photograph; a palette for each frame follows the content but costs a table in every frame and can make still areas shimmer when the choice of colours moves."
    code 'struct FrameDiff {
    int left, top, right, bottom;   // the changed rectangle, half open
    bool empty() const { return right <= left || bottom <= top; }
};

FrameDiff diff(const Frame& a, const Frame& b) {
    FrameDiff d{b.width, b.height, 0, 0};
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (a.at(x, y) != b.at(x, y)) {
                d.left = std::min(d.left, x);  d.right = std::max(d.right, x + 1);
                d.top = std::min(d.top, y);    d.bottom = std::max(d.bottom, y + 1);
            }
    return d;
}'
    para "The loop above is the simple version: it reads both frames once and keeps the smallest rectangle around the changes. A real encoder stops early on rows that are equal, and splits the rectangle in two when the changes are far apart, since the unchanged rows between them would cost more than the header of a second frame."
    figure screenshot.png "Figure 2. A desktop with terminals, a clock and a calculator: few colours, sharp edges, lots of text."
    heading 26 "What the numbers say"
    para "Size alone says little, because a writer can always make a smaller file by throwing more of the picture away. The benchmark therefore measures the pooled PSNR of every file against the very frames it was made from, with one tool for every format, and compares writers at the same quality: a smaller file is only better when it looks at least as good."
    para "•  exact files keep every pixel that the palette can hold;
•  lossy files may change a colour slightly where the eye will not see it;
•  WebP files keep either every pixel, or a photograph-like approximation of it."
    para "Scrolling is the hard case for all of them. The whole window moves, the rows of text pass through every position, and an encoder that cannot describe motion has to send most of the picture again in every frame of a burst. The still pauses between the bursts, on the other hand, cost almost nothing, and that is where a screen recording differs from a film."
    para "The same page is scrolled in the same way on every run, with no window system involved, so the results can be compared between two builds, and between two machines, byte for byte."
    heading 26 "Remaking the scene"
    para "Everything on this page comes from files kept with the benchmark: the two photographs in bench/images, the DejaVu fonts and a script. The frames are cut out of the finished page at the offsets of the scroll, which makes them exactly what a lossless screen capture of a browser would have recorded, without the browser."
    gap 160
    convert "$t"/[0-9]*.png -append -bordercolor white -border 210x0 "$t/column.png"
    # A site bar above the column and a footer below it.
    convert -size 1280x56 xc:'#24292f' -font $bold -pointsize 20 -fill white -annotate +210+36 'lentevisor bench' \
        -font $sans -pointsize 15 -fill '#c9d1d9' -annotate +820+35 'Docs     Blog     Downloads     About' \
        "$t/bar.png"
    convert -size 1280x90 xc:'#f6f8fa' -font $sans -pointsize 13 -fill '#6a737d' \
        -annotate +210+50 'Made by bench/scroll-scene.sh with ImageMagick and the DejaVu fonts.' "$t/footer.png"
    convert "$t/bar.png" -size 1280x30 xc:white "$t/column.png" "$t/footer.png" -append -strip "$out/page.png"
}


if [ ! -s "$out/page.png" ]; then
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    make_page "$tmp"
fi
if [ "$mode" = frames ]; then
    convert "$out/page.png" -depth 8 "$out/page.ppm"
    arg=$fps
else
    arg=$go
fi
/usr/bin/python3 - "$mode" "$out" "$arg" <<'PY'
import math, os, sys, time
mode, out, arg = sys.argv[1:4]
view = 720
# The wheel bursts: how far each scrolls, each over 0.6 s, eased in and out;
# the pauses before, between and after them, in seconds.
bursts = [300, 520, 380, 600, 450, 350]
burst_s, pauses = 0.6, [1.0] + [2.0] * 5 + [2.2]
total_s = sum(pauses) + burst_s * len(bursts)

def offset(t):
    """The page row at the top of the window t seconds in."""
    top, start = 0, pauses[0]
    for distance, pause in zip(bursts, pauses[1:]):
        if t < start:
            break
        if t < start + burst_s:
            return round(top + distance * (1 - math.cos(math.pi * (t - start) / burst_s)) / 2)
        top += distance
        start += burst_s + pause
    return top

if mode == 'frames':
    fps = int(arg)
    with open(f'{out}/page.ppm', 'rb') as f:
        data = f.read()
    fields, pos = [], 2
    while len(fields) < 3:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while data[end:end + 1].isdigit():
            end += 1
        fields.append(int(data[pos:end]))
        pos = end
    width, height, _ = fields
    pixels = data[pos + 1:]
    assert width == 1280 and height >= view + sum(bursts), f'page is {width}x{height}'
    row = 3 * width
    header = b'P6\n%d %d\n255\n' % (width, view)
    count = round(total_s * fps)
    for i in range(count):
        y = offset(i / fps)
        with open(f'{out}/ref-{i + 1:04d}.ppm', 'wb') as f:
            f.write(header + pixels[y * row:(y + view) * row])
    print(f'{count} frames, {total_s:.1f} s, page {width}x{height}', file=sys.stderr)
else:
    import tkinter
    root = tkinter.Tk(className='scroll-scene')
    root.overrideredirect(True)
    root.geometry(f'1280x{view}+0+0')
    canvas = tkinter.Canvas(root, width=1280, height=view, highlightthickness=0, borderwidth=0, background='white')
    canvas.pack()
    page = tkinter.PhotoImage(file=f'{out}/page.png')
    item = canvas.create_image(0, 0, anchor='nw', image=page)
    start = None

    def shown():
        # The recorders start once the page is on the screen.
        root.update_idletasks()
        open(arg + '.shown', 'w').close()
    root.after(100, shown)

    def tick():
        global start
        if start is None:
            if os.path.exists(arg):
                start = time.monotonic()
        else:
            t = time.monotonic() - start
            canvas.coords(item, 0, -offset(t))
            if t > total_s:
                root.destroy()
                return
        root.after(4, tick)
    tick()
    root.mainloop()
PY
rm -f "$out/page.ppm"
