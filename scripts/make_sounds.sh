#!/usr/bin/env bash
# Makes the game's seven sound clips in assets/Sounds/ with sox and checks that the two loops join cleanly.
# The clips are committed; run this again only to change them. Same input, same bytes: noise and dither
# use sox's repeatable random numbers, so a second run leaves the files unchanged.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v sox >/dev/null; then
  echo "make_sounds: sox is missing (Debian package: sox)" >&2
  exit 1
fi

out=assets/Sounds
rate=22050
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# Working files are 32-bit float mono; only the final clips are 16-bit.
float=(-r "$rate" -c 1 -b 32 -e floating-point)
final=(-r "$rate" -c 1 -b 16 -e signed-integer)
sx() { sox -R -V1 "$@"; }
say() { echo "make_sounds: $*"; }

# ---- music ----------------------------------------------------------------------------------------------
# 100 beats a minute: an eighth note lasts 0.3 s, a bar of four beats 2.4 s.
eighth=0.3
bar=2.4

# Chords as four semitone offsets from A4 (440 Hz), low to high, and the bass note of each.
declare -A chord=(
  [C]="-9 -5 -2 3" [Am]="-9 -5 0 3" [F]="-9 -4 0 3" [G]="-10 -7 -2 2" [Dm]="-7 -4 0 5"
)
declare -A bass=([C]=-33 [Am]=-36 [F]=-28 [G]=-26 [Dm]=-31)
# Which chord tone each eighth note of a bar plays.
arp_pattern=(0 1 2 3 2 1 2 1)

# One bar of `name`: a plucked arpeggio, a soft pad swelling with the bar and a bass note, mixed.
# Every part starts and ends at silence, so bars join without a click.
make_bar() {
  local name=$1 file=$2
  local -a tones
  read -r -a tones <<<"${chord[$name]}"
  local -a notes=()
  local i=0
  for step in "${arp_pattern[@]}"; do
    local note="$work/note_${name}_$i.wav"
    sx -n "${float[@]}" "$note" synth "$eighth" pluck "%${tones[$step]}" fade q 0.004 "$eighth" 0.22
    notes+=("$note")
    i=$((i + 1))
  done
  sx "${notes[@]}" "$work/arp_$name.wav" lowpass 3500
  sx -n "${float[@]}" "$work/pad_$name.wav" synth "$bar" \
    triangle "%${tones[0]}" sine mix "%${tones[1]}" sine mix "%${tones[2]}" \
    lowpass 1800 fade q 0.6 "$bar" 0.9
  sx -n "${float[@]}" "$work/bass_$name.wav" synth "$bar" sine "%${bass[$name]}" fade q 0.02 "$bar" 1.2
  sx -m -v 0.55 "$work/arp_$name.wav" -v 0.25 "$work/pad_$name.wav" -v 0.45 "$work/bass_$name.wav" "$file"
}

# The bars of `progression` one after the other, with a room's reverb; the reverb's tail runs on for
# `tail` seconds past the last bar.
make_music() {
  local file=$1 tail=$2
  shift 2
  local -a bars=()
  for name in "$@"; do
    [ -f "$work/bar_$name.wav" ] || make_bar "$name" "$work/bar_$name.wav"
    bars+=("$work/bar_$name.wav")
  done
  sx "${bars[@]}" "$work/dry.wav"
  sx "$work/dry.wav" "$file" pad 0 "$tail" reverb 35 50 70 gain -n -4
}

# Folds the last `overlap` seconds of `file` (which is `length` + `overlap` long) back onto its start and
# cuts it to `length`, with `mode` "add" (the loop's own reverb tail) or "crossfade" (equal-power fades).
# Either way the loop's last sample is followed by what the signal would have played next.
fold_tail() {
  local file=$1 length=$2 overlap=$3 mode=$4 result=$5
  local head="$work/fold_head.wav" tail="$work/fold_tail.wav" body="$work/fold_body.wav"
  if [ "$mode" = crossfade ]; then
    sx "$file" "$head" trim 0 "$overlap" fade q "$overlap"
    sx "$file" "$tail" trim "$length" "$overlap" fade q 0 "$overlap" "$overlap"
  else
    sx "$file" "$head" trim 0 "$overlap"
    sx "$file" "$tail" trim "$length" "$overlap"
  fi
  sx -m -v 1 "$head" -v 1 "$tail" "$work/fold_joint.wav"
  sx "$file" "$body" trim "$overlap" "=$length"
  sx "$work/fold_joint.wav" "$body" "$result"
}

# ---- checks ---------------------------------------------------------------------------------------------
# The value of one sample (0 is the first, -1 the last).
sample_at() {
  if [ "$2" -lt 0 ]; then
    sox "$1" -t dat - trim "$2s" | awk '!/^;/ { print $2; exit }'
  else
    sox "$1" -t dat - trim "$2s" 1s | awk '!/^;/ { print $2; exit }'
  fi
}
stat_of() { sox "$1" -n "${@:3}" stat 2>&1 | awk -v key="$2" -F: '$1 ~ key { gsub(/ /, "", $2); print $2 }'; }

# A loop joins cleanly when the step from its last sample to its first is no larger than the largest step
# inside it, and the level changes across the joint as it changes across the loop's inner boundaries (bar
# lines of the music, every second of the crowd): windows of `window` s before and after each are compared.
rms_of() { stat_of "$1" "RMS +amplitude" trim "$2" "$3"; }
check_loop() {
  local file=$1 window=$2 period=$3
  local first last max_delta length joint inner=""
  first=$(sample_at "$file" 0)
  last=$(sample_at "$file" -1)
  max_delta=$(stat_of "$file" "Maximum delta")
  length=$(soxi -D "$file")
  joint="$(rms_of "$file" 0 "$window") $(rms_of "$file" "-$window" "$window")"
  local at
  for at in $(awk -v l="$length" -v p="$period" 'BEGIN { for (t = p; t < l - p / 2; t += p) print t }'); do
    inner="$inner $(rms_of "$file" "$at" "$window") $(rms_of "$file" "$(awk -v t="$at" -v w="$window" 'BEGIN { print t - w }')" "$window")"
  done
  awk -v f="$first" -v l="$last" -v d="$max_delta" -v joint="$joint" -v inner="$inner" -v name="$file" 'BEGIN {
    step = f - l; if (step < 0) step = -step
    split(joint, j, " "); n = split(inner, v, " ")
    sum = 0; for (i = 1; i < n; i += 2) sum += v[i] / v[i + 1]
    usual = sum / (n / 2); change = j[1] / j[2]
    printf "make_sounds: loop %s: joint step %.5f (largest inside %.5f); level change across the joint %.2f, inside %.2f\n", name, step, d, change, usual
    if (step > d || change < usual * 0.7 || change > usual * 1.4) {
      print "make_sounds: loop " name " does not join cleanly" > "/dev/stderr"; exit 1
    }
  }'
}

finish() {
  sx "$1" "${final[@]}" "$out/$2.wav"
  say "wrote $out/$2.wav ($(soxi -D "$out/$2.wav") s)"
}

# ---- the clips --------------------------------------------------------------------------------------------
say "menu intro: ten bars of arpeggios and pads, fading in"
make_music "$work/intro_full.wav" 1 Am F C G Am F C G F G
sx "$work/intro_full.wav" "$work/intro.wav" trim 0 24 fade q 3 24 1.5
finish "$work/intro.wav" "menu intro"

say "menu music: an eight-bar loop, its reverb tail folded onto its start"
make_music "$work/music_full.wav" 2 C G Am F C G Dm G
fold_tail "$work/music_full.wav" 19.2 2 add "$work/music.wav"
finish "$work/music.wav" "menu music"

say "crowd sounds: a twenty-second murmur with slow swells, its tail crossfaded onto its start"
sx -n "${float[@]}" "$work/crowd_pink.wav" synth 23 pinknoise highpass 180 lowpass 1400 bandpass 650 1.5q
sx -n "${float[@]}" "$work/crowd_brown.wav" synth 23 brownnoise highpass 90 lowpass 500
sx -m -v 0.7 "$work/crowd_pink.wav" -v 0.5 "$work/crowd_brown.wav" "$work/crowd_mix.wav" \
  tremolo 0.1 35 tremolo 0.05 25 gain -n -9
fold_tail "$work/crowd_mix.wav" 20 3 crossfade "$work/crowd.wav"
finish "$work/crowd.wav" "crowd sounds"

say "click2: a short soft click"
sx -n "${float[@]}" "$work/click.wav" synth 0.04 sine 1300 lowpass 3000 fade q 0.001 0.04 0.036 gain -n -9
finish "$work/click.wav" "click2"

say "goal score: a whistle trill over a cheer, two seconds"
sx -n "${float[@]}" "$work/whistle.wav" synth 0.8 sine 2900 tremolo 27 70 fade q 0.01 0.8 0.1 pad 0 1.2
sx -n "${float[@]}" "$work/cheer.wav" synth 2 pinknoise highpass 300 bandpass 1100 1q tremolo 3 25 fade q 0.25 2 1.3
sx -m -v 0.35 "$work/whistle.wav" -v 1 "$work/cheer.wav" "$work/goal.wav" gain -n -2
finish "$work/goal.wav" "goal score"

say "ball kick: a short thump"
sx -n "${float[@]}" "$work/kick_body.wav" synth 0.15 sine 170-45 fade q 0.002 0.15 0.12
sx -n "${float[@]}" "$work/kick_hit.wav" synth 0.03 brownnoise lowpass 900 fade q 0.001 0.03 0.025 pad 0 0.12
sx -m -v 1 "$work/kick_body.wav" -v 0.6 "$work/kick_hit.wav" "$work/kick.wav" gain -n -2
finish "$work/kick.wav" "ball kick"

say "ball bounce: a short tap"
sx -n "${float[@]}" "$work/bounce_body.wav" synth 0.1 sine 340-190 fade q 0.001 0.1 0.09
sx -n "${float[@]}" "$work/bounce_hit.wav" synth 0.012 whitenoise highpass 1800 fade q 0.001 0.012 0.01 pad 0 0.088
sx -m -v 1 "$work/bounce_body.wav" -v 0.3 "$work/bounce_hit.wav" "$work/bounce.wav" gain -n -5
finish "$work/bounce.wav" "ball bounce"

check_loop "$out/menu music.wav" 0.05 "$bar"
check_loop "$out/crowd sounds.wav" 0.25 1
say "done: $(du -ch "$out"/*.wav | tail -1 | cut -f1) in $out"
