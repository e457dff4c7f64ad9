#!/usr/bin/env bash
# Draws the game screen's pictures with ImageMagick into this folder: ball, stopwatch, flag frame, button, square.
# Idempotent: running it again makes the same files. Usage: assets/Pictures/make_pictures.sh
set -euo pipefail
cd "$(dirname "$0")"
command -v convert >/dev/null || { echo "make_pictures: ImageMagick's convert is needed" >&2; exit 1; }
# No timestamps in the files, so the output does not change from one run to the next.
strip=(-strip -define png:exclude-chunks=date,time)

echo "ball.png: a white ball with dark patches"
convert -size 256x256 xc:none \
  -fill '#f4f4f0' -stroke '#202020' -strokewidth 8 -draw 'circle 128,128 128,10' \
  -fill '#222222' -stroke none \
  -draw 'polygon 128,86 166,114 152,158 104,158 90,114' \
  -draw 'polygon 128,10 150,18 140,46 116,46 106,18' \
  -draw 'polygon 236,100 244,140 218,150 204,124 218,96' \
  -draw 'polygon 20,100 38,96 52,124 38,150 12,140' \
  -draw 'polygon 70,222 98,206 118,226 104,244 78,240' \
  -draw 'polygon 186,222 178,240 152,244 138,226 158,206' \
  -stroke '#222222' -strokewidth 5 \
  -draw 'line 128,86 128,46' -draw 'line 166,114 204,124' -draw 'line 90,114 52,124' \
  -draw 'line 152,158 158,206' -draw 'line 104,158 98,206' \
  "${strip[@]}" ball.png

echo "timer.png: a stopwatch"
convert -size 256x256 xc:none \
  -fill '#f2f2f2' -stroke none -draw 'roundrectangle 108,6 148,34 6,6' \
  -draw 'rectangle 120,30 136,52' \
  -fill '#ffffff' -stroke '#2b2b2b' -strokewidth 14 -draw 'circle 128,148 128,52' \
  -fill '#e8463c' -stroke none -draw 'path "M 128,148 L 128,68 A 80,80 0 0,1 197,108 Z"' \
  -stroke '#2b2b2b' -strokewidth 12 -draw 'line 128,148 128,84' -draw 'line 128,148 168,168' \
  -fill '#2b2b2b' -stroke none -draw 'circle 128,148 128,138' \
  "${strip[@]}" timer.png

echo "frame.png: a rounded plate for the turn highlight"
convert -size 256x192 xc:none -fill white -draw 'roundrectangle 0,0 255,191 28,28' "${strip[@]}" frame.png

echo "button.png: a rounded button face"
convert -size 384x128 xc:none -fill white -draw 'roundrectangle 0,0 383,127 40,40' "${strip[@]}" button.png

echo "square.png: a plain white square for rectangles in the scene"
convert -size 8x8 xc:white "${strip[@]}" square.png

echo "sound_on.png, sound_off.png: the mute button's two faces"
speaker=(-fill white -stroke none -draw 'polygon 40,96 84,96 140,44 140,212 84,160 40,160')
# The two waves: rings with everything left of the speaker's mouth cut away.
convert -size 256x256 xc:none -fill none -stroke white -strokewidth 14 \
  -draw 'circle 128,128 178,128' -draw 'circle 128,128 216,128' \
  \( -size 256x256 xc:none -fill white -draw 'rectangle 0,0 152,255' \) -compose DstOut -composite \
  \( -size 256x256 xc:none "${speaker[@]}" \) -compose Over -composite "${strip[@]}" sound_on.png
convert -size 256x256 xc:none "${speaker[@]}" -stroke white -strokewidth 16 \
  -draw 'line 168,92 236,164' -draw 'line 236,92 168,164' "${strip[@]}" sound_off.png

echo "cup.png: the championship trophy, white so the menu tints it"
convert -size 256x256 xc:none -fill white -stroke none \
  -draw 'path "M 60,30 L 196,30 L 190,110 Q 180,160 128,168 Q 76,160 66,110 Z"' \
  -fill none -stroke white -strokewidth 14 \
  -draw 'ellipse 60,70 30,34 90,270' -draw 'ellipse 196,70 30,34 270,90' \
  -fill white -stroke none -draw 'rectangle 116,166 140,204' \
  -draw 'roundrectangle 78,204 178,226 6,6' -draw 'rectangle 64,226 192,244' \
  "${strip[@]}" cup.png
