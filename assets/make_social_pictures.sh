#!/usr/bin/env bash
# Draws the pictures of the rate panel, the privacy pop-up (one per language of its tables) and the game's own
# advert cards with ImageMagick. Idempotent: running it again makes the same files.
# Usage: assets/make_social_pictures.sh
set -euo pipefail
cd "$(dirname "$0")"
command -v convert >/dev/null || { echo "make_social_pictures: ImageMagick's convert is needed" >&2; exit 1; }
strip=(-strip -define png:exclude-chunks=date,time)
star='polygon 64,6 80,44 122,46 89,72 101,114 64,90 27,114 39,72 6,46 48,44'

echo "Social/star.png: one star of the rate panel"
convert -size 128x128 xc:none -fill white -draw "$star" "${strip[@]}" Social/star.png

# The privacy pictures: a shield with a padlock, and the language of the pop-up's texts on a plate below it.
shield() {
  convert -size 256x320 xc:none \
    -fill '#2f7d4a' -stroke '#f4f4f0' -strokewidth 8 \
    -draw 'path "M 128,10 L 236,48 L 236,140 C 236,206 190,246 128,270 C 66,246 20,206 20,140 L 20,48 Z"' \
    -fill none -stroke '#f4f4f0' -strokewidth 14 -draw 'arc 88,70 168,150 180,360' \
    -fill '#f4f4f0' -stroke none -draw 'roundrectangle 76,108 180,196 10,10' \
    -fill '#2f7d4a' -draw 'circle 128,144 128,132' -draw 'rectangle 123,144 133,172' \
    -fill '#f4f4f0' -draw 'roundrectangle 48,280 208,318 12,12' \
    -fill '#1b4d2c' -font DejaVu-Sans-Bold -pointsize 26 -gravity north -annotate +0+284 "$2" \
    "${strip[@]}" "Consent/privacy$1.png"
}
# "-" stands for the English table's empty suffix.
while read -r suffix label; do
  [[ "$suffix" == "-" ]] && suffix=""
  echo "Consent/privacy${suffix}.png: $label"
  shield "$suffix" "$label"
done <<'LIST'
- EN
_ro RO
_de DE
_fr FR
_es ES
_pt PT
_tr TR
_ru RU
_cn_tr ZH-HANT
_zh_cn ZH-HANS
_ja JA
_kr KO
_it IT
_nl NL
_ar AR
_no NO
LIST

echo "Adverts/online.png: two screens playing one match"
convert -size 512x512 xc:none -fill '#f4f4f0' -stroke none \
  -draw 'roundrectangle 40,96 220,416 24,24' -draw 'roundrectangle 292,96 472,416 24,24' \
  -fill '#2f7d4a' -draw 'rectangle 60,126 200,386' -draw 'rectangle 312,126 452,386' \
  -stroke '#f4f4f0' -strokewidth 6 -draw 'line 60,256 200,256' -draw 'line 312,256 452,256' \
  -stroke '#e8b13c' -strokewidth 10 -fill none -draw 'arc 170,180 342,332 200,340' \
  -fill '#f4f4f0' -stroke '#202020' -strokewidth 4 -draw 'circle 256,180 256,156' \
  "${strip[@]}" Adverts/online.png

echo "Adverts/championship.png: a cup"
convert -size 512x512 xc:none -fill '#e8b13c' -stroke none \
  -draw 'path "M 136,80 L 376,80 L 360,240 C 350,300 300,330 256,330 C 212,330 162,300 152,240 Z"' \
  -fill none -stroke '#e8b13c' -strokewidth 22 -draw 'arc 70,110 170,230 90,270' -draw 'arc 342,110 442,230 270,90' \
  -fill '#e8b13c' -stroke none -draw 'rectangle 236,320 276,400' -draw 'roundrectangle 166,396 346,440 10,10' \
  -fill '#fff3c4' -draw 'polygon 256,120 270,160 312,160 278,184 290,224 256,200 222,224 234,184 200,160 242,160' \
  "${strip[@]}" Adverts/championship.png

echo "Adverts/rate.png: five stars"
convert -size 640x160 xc:none -fill '#e8b13c' \
  -draw "translate 0,16 $star" -draw "translate 128,16 $star" -draw "translate 256,16 $star" \
  -draw "translate 384,16 $star" -draw "translate 512,16 $star" "${strip[@]}" Adverts/rate.png
