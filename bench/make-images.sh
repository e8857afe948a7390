#!/usr/bin/env bash
# Makes the two 1920×1080 benchmark pictures kept in bench/images:
#   screenshot.png  real X programs (terminals with text, a clock, a calculator,
#                   icons) over a wallpaper, grabbed from Xvfb under openbox;
#   photo.png       a photograph from Debian's mate-backgrounds.
# Needs: xvfb openbox xterm x11-apps imagemagick mate-backgrounds.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p images
photo=/usr/share/backgrounds/mate/nature/LadyBird.jpg
wall=/usr/share/backgrounds/mate/desktop/Float-into-MATE.png

convert "$photo" -resize '1920x1080^' -gravity center -extent 1920x1080 -strip images/photo.png

../scripts/with-x.sh --wm --size 1920x1080 -- bash -c '
  set -u
  display -window root -resize "1920x1080!" "'"$wall"'" &
  xterm -geometry 110x42+40+60 -fa DejaVuSansMono -fs 10 -e "ls -la /usr/bin | head -80; sleep 60" &
  xterm -geometry 90x30+1000+420 -bg "#202830" -fg "#d0e0c0" -fa DejaVuSansMono -fs 10 \
        -e "dpkg -l | head -60; sleep 60" &
  xclock -geometry 220x220+1600+40 -update 1 &
  xcalc -geometry +1250+60 &
  xlogo -geometry 200x200+900+60 &
  xeyes -geometry 180x120+700+850 &
  sleep 4
  import -window root -strip images/screenshot.png
  kill $(jobs -p) 2>/dev/null
  true
'
identify images/*.png
