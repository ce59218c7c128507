#!/usr/bin/env bash
# Makes the game's sound clips with sox (synthesised, no recordings) into content/audio, and the
# small clip the audio tests use into tests/fixtures. Repeatable: sox -R fixes the noise seed.
# Usage: tools/make-sounds.sh   (from anywhere; needs sox)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/content/audio"
fixtures="$root/tests/fixtures"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out" "$fixtures"

s() { sox -R -V1 "$@"; }

# A short click for buttons.
s -n -r 16000 -c 1 -b 16 "$out/click.wav" synth 0.045 sine 2200 fade q 0.002 0.045 0.035 gain -6

# The countdown: a short beep for 3, 2 and 1, and a brighter, longer one for GO.
s -n -r 16000 -c 1 -b 16 "$out/beep.wav" synth 0.12 sine 880 fade q 0.004 0.12 0.06 gain -8
s -n -r 16000 -c 1 -b 16 "$out/go.wav" synth 0.38 sine 1320 sine 1760 remix - fade q 0.004 0.38 0.25 gain -7

# The hit: a falling thump under a short noise burst.
s -n -r 16000 -c 1 -b 16 "$tmp/thump.wav" synth 0.32 sine 170-45 fade q 0.003 0.32 0.25
s -n -r 16000 -c 1 -b 16 "$tmp/crack.wav" synth 0.32 brownnoise fade q 0.001 0.32 0.29 lowpass 2500 gain -4
s -m "$tmp/thump.wav" "$tmp/crack.wav" "$out/hit.wav" gain -n -2

# The loops are written at 24 kHz so that every beat (120 per minute) is a whole number of samples:
# an eighth is 6000, a bar 48000. Every note fades in and out within its slot, so joins never click.
rate=24000
eighth=6000
beat=12000
bar=48000

# tone FILE SAMPLES SYNTH... : one note of exactly SAMPLES samples (a rest when SYNTH is "rest").
tone() {
  local file=$1 n=$2; shift 2
  if [ "$1" = rest ]; then
    s -n -r $rate -c 1 -b 16 "$file" trim 0 "${n}s"
  else
    s -n -r $rate -c 1 -b 16 "$file" synth "${n}s" "$@" fade h 0.004 "${n}s" 0.008
  fi
}

# voice NAME SAMPLES VOICE-OPTIONS -- NOTE... : notes of SAMPLES each (NOTE:K lasts K slots, "-" is
# a rest) joined into $tmp/NAME.wav. VOICE-OPTIONS are "TYPE EFFECTS..." with @ for the note.
voice() {
  local name=$1 slot=$2; shift 2
  local opts=()
  while [ "$1" != -- ]; do opts+=("$1"); shift; done
  shift
  local parts=() i=0
  for token in "$@"; do
    local note=${token%%:*} k=1
    [ "$note" != "$token" ] && k=${token##*:}
    local f="$tmp/${name}_$i.wav"
    if [ "$note" = - ]; then
      tone "$f" $((slot * k)) rest
    else
      tone "$f" $((slot * k)) "${opts[@]/@/$note}"
    fi
    parts+=("$f"); i=$((i + 1))
  done
  s "${parts[@]}" "$tmp/$name.wav"
}

# chord NAME SAMPLES N1 N2 N3 : a soft sustained triad.
chord() {
  local name=$1 n=$2
  s -r $rate -c 3 -n -c 1 -b 16 "$tmp/$name.wav" synth "${n}s" triangle "$3" triangle "$4" triangle "$5" \
    remix - lowpass 1400 fade h 0.05 "${n}s" 0.08
}

# loopify IN OUT SAMPLES FADE : the first SAMPLES of IN as a loop without a seam. IN runs on past
# SAMPLES; its continuation is crossfaded (linearly, over FADE samples) into the loop's start, so
# the last sample of the loop is followed by what followed it in IN.
loopify() {
  local in=$1 o=$2 n=$3 f=$4
  s "$in" "$tmp/lh.wav" trim 0 "${f}s" fade t "${f}s"
  s "$in" "$tmp/lt.wav" trim "${n}s" "${f}s" fade t 0 "${f}s" "${f}s"
  s "$in" "$tmp/lb.wav" trim "${f}s" "$((n - f))s"
  s -m -v 1 "$tmp/lh.wav" -v 1 "$tmp/lt.wav" "$tmp/lm.wav"
  s "$tmp/lm.wav" "$tmp/lb.wav" "$o"
}

# A drum bar: kick on 1 and 3, a soft snare on 2 and 4, a closed hat on every off-beat.
s -n -r $rate -c 1 -b 16 "$tmp/k.wav" synth 0.12 sine 150-45 fade q 0.002 0.12 0.09 pad 0 3120s
s -n -r $rate -c 1 -b 16 "$tmp/h.wav" synth 0.04 whitenoise gain -9 highpass 6500 fade q 0.001 0.04 0.035 pad 0 5040s
s -n -r $rate -c 1 -b 16 "$tmp/sn.wav" synth 0.15 pinknoise band 1800 1400 fade q 0.001 0.15 0.14 gain -5 pad 0 2400s
s "$tmp/k.wav" "$tmp/h.wav" "$tmp/sn.wav" "$tmp/h.wav" "$tmp/k.wav" "$tmp/h.wav" "$tmp/sn.wav" "$tmp/h.wav" "$tmp/drums1.wav"

# Race music: 16 bars of 2 s (32 s) in C major, ending on G so that the loop leads back into C.
# Per bar: a plucked arpeggio in eighths, a bass in quarters, a soft pad and, above, a tune.
progression=(C G Am F C G F G Am F C G F C Dm G)
declare -A arp=(
  [C]="C4 E4 G4 C5 G4 E4 G4 E4"   [G]="G3 B3 D4 G4 D4 B3 D4 B3"  [Am]="A3 C4 E4 A4 E4 C4 E4 C4"
  [F]="F3 A3 C4 F4 C4 A3 C4 A3"   [Dm]="D4 F4 A4 D5 A4 F4 A4 F4")
declare -A bass=([C]="C2 C2 G2 C2" [G]="G1 G1 D2 G1" [Am]="A1 A1 E2 A1" [F]="F1 F1 C2 F1" [Dm]="D2 D2 A2 D2")
declare -A pad=([C]="C4 E4 G4" [G]="B3 D4 G4" [Am]="A3 C4 E4" [F]="A3 C4 F4" [Dm]="A3 D4 F4")
tune=(
  "G4 C5 E5 G5"  "F5:2 D5 B4"   "C5 E5 A5 E5"  "F5:3 -"
  "E5 D5 C5 E5"  "D5 B4 G4 B4"  "C5 A4 F5 E5"  "D5:3 -"
  "A4 C5 E5 A5"  "G5 F5 E5 C5"  "E5 G5 C6 G5"  "F5:2 D5:2"
  "A5 G5 F5 A5"  "G5 E5 C5 E5"  "F5 E5 D5 F5"  "D5:2 B4 -")
for c in C G Am F Dm; do
  # shellcheck disable=SC2086
  voice "arp_$c" $eighth pluck @ gain -3 -- ${arp[$c]}
  # shellcheck disable=SC2086
  voice "bass_$c" $beat triangle @ lowpass 700 -- ${bass[$c]}
  # shellcheck disable=SC2086
  chord "pad_$c" $bar ${pad[$c]}
done
# One bar more than the loop: the loop's first bar again, played over the last bar's tails.
bars=("${progression[@]}" "${progression[0]}")
tunes=("${tune[@]}" "${tune[0]}")
arps=() basses=() pads=() drums=() lead=()
for c in "${bars[@]}"; do
  arps+=("$tmp/arp_$c.wav"); basses+=("$tmp/bass_$c.wav"); pads+=("$tmp/pad_$c.wav"); drums+=("$tmp/drums1.wav")
done
# shellcheck disable=SC2068
voice lead $beat triangle @ lowpass 2600 tremolo 5 12 -- ${tunes[@]}
s "${arps[@]}" "$tmp/arps.wav"
s "${basses[@]}" "$tmp/basses.wav"
s "${pads[@]}" "$tmp/pads.wav"
s "${drums[@]}" "$tmp/drums.wav"
s -m -v 0.25 "$tmp/arps.wav" -v 0.35 "$tmp/basses.wav" -v 0.14 "$tmp/pads.wav" -v 0.19 "$tmp/lead.wav" \
  -v 0.28 "$tmp/drums.wav" "$tmp/song.wav" gain -3 reverb 35 50 70 gain -n -3
loopify "$tmp/song.wav" "$out/music.wav" $((16 * bar)) $bar

# Cheering (the win music): a bright four-bar fanfare (C F G C) in brass over a cheering crowd
# that swells and claps, played once over the race music: 6 s, the last 2 fading out.
for c in C F G; do
  # shellcheck disable=SC2086
  chord "bpad_$c" $bar ${pad[$c]}
done
voice fanfare $eighth sawtooth @ lowpass 2400 gain -4 -- \
  C5 E5 G5 C6:2 G5 C6:2   C5 F5 A5 C6:2 A5 F5 A5   D5 G5 B5 D6:2 B5 G5 B5   C6:2 G5 E5 C5:2 G5 C5 \
  C5 E5 G5 C6:2 G5 C6:2
s "$tmp/bpad_C.wav" "$tmp/bpad_F.wav" "$tmp/bpad_G.wav" "$tmp/bpad_C.wav" "$tmp/bpad_C.wav" "$tmp/bpads.wav"
s -n -r $rate -c 1 -b 16 "$tmp/crowd.wav" synth 10 pinknoise band 1300 1400 tremolo 0.7 40 tremolo 9 20 gain -6
s -n -r $rate -c 1 -b 16 "$tmp/clap.wav" synth 0.05 whitenoise band 1600 900 fade q 0.001 0.05 0.045 gain -3 pad 0 4800s
s "$tmp/h.wav" "$tmp/clap.wav" "$tmp/h.wav" "$tmp/clap.wav" "$tmp/clapbar.wav" repeat 4
s "$tmp/clapbar.wav" "$tmp/claps.wav" repeat 1 trim 0 240000s
s -m -v 0.45 "$tmp/fanfare.wav" -v 0.3 "$tmp/bpads.wav" -v 0.35 "$tmp/crowd.wav" -v 0.25 "$tmp/claps.wav" \
  "$tmp/cheer.wav" gain -3 reverb 30 50 60 trim 0 240000s gain -n -3
s "$tmp/cheer.wav" "$out/cheering.wav" trim 0 6 fade t 0 6 2

# Booing (the loss music): a slow, soft "aww" from the crowd over a gentle minor turn (Am Dm F E),
# played once over the race music: 6 s, the last 2 fading out.
for c in Am Dm F; do
  # shellcheck disable=SC2086
  chord "spad_$c" $bar ${pad[$c]}
done
chord spad_E $bar G#3 B3 E4
s "$tmp/spad_Am.wav" "$tmp/spad_Dm.wav" "$tmp/spad_F.wav" "$tmp/spad_E.wav" "$tmp/spad_Am.wav" "$tmp/spads.wav"
voice sigh $beat triangle @ lowpass 1800 tremolo 4.5 10 -- \
  E5:2 C5 A4   F5:2 D5 A4   A5:2 F5 C5   G#4:3 B4   E5:2 C5 A4
s -r $rate -c 2 -n -c 1 -b 16 "$tmp/aww1.wav" synth 1.6 sawtooth 300-190 sawtooth 301-189 remix - \
  band 520 300 tremolo 5 25 fade h 0.25 1.6 0.9 gain -8 pad 0 2.4
s "$tmp/aww1.wav" "$tmp/aww.wav" repeat 2 trim 0 240000s
s -n -r $rate -c 1 -b 16 "$tmp/murmur.wav" synth 10 brownnoise lowpass 500 tremolo 0.5 40 gain -10
s -m -v 0.35 "$tmp/sigh.wav" -v 0.35 "$tmp/spads.wav" -v 0.4 "$tmp/aww.wav" -v 0.3 "$tmp/murmur.wav" \
  "$tmp/sad.wav" gain -3 reverb 40 50 80 trim 0 240000s gain -n -3
s "$tmp/sad.wav" "$out/booing.wav" trim 0 6 fade t 0 6 2

# Test clip: exactly 0.5 s (4000 frames at 8 kHz, 8-bit mono).
s -n -r 8000 -c 1 -b 8 "$fixtures/audio_beep_half_second.wav" synth 0.5 sine 440 gain -6

ls -l "$out"/*.wav "$fixtures"/audio_*.wav
