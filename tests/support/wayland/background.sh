#!/usr/bin/env bash
# background.sh OUT.png: the test background put on a headless output of
# 1280x800 pixels: a few flat colours (a GIF keeps them all), asymmetric, so
# that anything flipped, shifted or with its channels swapped differs.
set -euo pipefail
convert -size 1280x800 xc:'#204060' -fill '#e01010' -draw 'rectangle 0,0 639,399' \
    -fill '#10c020' -draw 'rectangle 640,0 1279,199' -fill '#f0e020' -draw 'rectangle 97,411 701,617' \
    -fill '#ffffff' -draw 'rectangle 900,500 1000,560' -fill '#2040e0' -draw 'rectangle 301,201 302,620' "$1"
