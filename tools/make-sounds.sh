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
# note NAME SECONDS VOICE : one plucked or shaped note into $tmp/NAME.wav (16 kHz mono)
note() { s -n -r 16000 -c 1 -b 16 "$tmp/$1.wav" synth "$2" $3; }

# A short click for buttons.
s -n -r 16000 -c 1 -b 16 "$out/click.wav" synth 0.045 sine 2200 fade q 0.002 0.045 0.035 gain -6

# The hit: a falling thump under a short noise burst.
s -n -r 16000 -c 1 -b 16 "$tmp/thump.wav" synth 0.32 sine 170-45 fade q 0.003 0.32 0.25
s -n -r 16000 -c 1 -b 16 "$tmp/crack.wav" synth 0.32 brownnoise fade q 0.001 0.32 0.29 lowpass 2500 gain -4
s -m "$tmp/thump.wav" "$tmp/crack.wav" "$out/hit.wav" gain -n -2

# Cheering: a rising fanfare over a crowd (band-passed noise that swells and wavers).
note f1 0.16 "pluck C5"; note f2 0.16 "pluck E5"; note f3 0.16 "pluck G5"; note f4 0.9 "pluck C6 fade q 0 0.9 0.5"
s "$tmp/f1.wav" "$tmp/f2.wav" "$tmp/f3.wav" "$tmp/f4.wav" "$tmp/fanfare.wav" pad 0 1.08
s -n -r 16000 -c 1 -b 16 "$tmp/crowd.wav" synth 2.5 pinknoise band 1400 1200 tremolo 7 35 fade q 0.4 2.5 0.9 gain -8
s -m "$tmp/fanfare.wav" "$tmp/crowd.wav" -r 11025 "$out/cheering.wav" gain -n -2

# Booing: a low, sagging crowd murmur under a falling sad horn.
note b1 0.45 "sawtooth G3 lowpass 900"; note b2 0.45 "sawtooth F#3 lowpass 900"; note b3 0.45 "sawtooth F3 lowpass 900"
note b4 0.65 "sawtooth E3 tremolo 6 30 lowpass 900 fade q 0 0.65 0.4"
s "$tmp/b1.wav" "$tmp/b2.wav" "$tmp/b3.wav" "$tmp/b4.wav" "$tmp/horn.wav" gain -10
s -n -r 16000 -c 1 -b 16 "$tmp/murmur.wav" synth 2.0 brownnoise lowpass 450 tremolo 2.5 50 fade q 0.3 2.0 0.6 gain -6
s -m "$tmp/horn.wav" "$tmp/murmur.wav" -r 11025 "$out/booing.wav" gain -n -2

# Race music: four bars (C, Am, F, G) of a plucked arpeggio over a bass, 1 s a bar, loops cleanly.
bar() {  # bar NAME ROOT-BASS N1 N2 N3 N4
  local name=$1 bass=$2; shift 2
  local i=0 parts=()
  for n in "$@"; do
    note "${name}_$i" 0.25 "pluck $n"
    parts+=("$tmp/${name}_$i.wav"); i=$((i + 1))
  done
  s "${parts[@]}" "$tmp/${name}_arp.wav"
  note "${name}_bass" 1.0 "triangle $bass fade q 0.01 1.0 0.3 gain -4"
  s -m "$tmp/${name}_arp.wav" "$tmp/${name}_bass.wav" "$tmp/$name.wav"
}
bar c C2 C4 E4 G4 E4
bar a A1 A3 C4 E4 C4
bar f F1 F3 A3 C4 A3
bar g G1 G3 B3 D4 B3
s "$tmp/c.wav" "$tmp/a.wav" "$tmp/f.wav" "$tmp/g.wav" "$out/music.wav" gain -n -4

# Test clip: exactly 0.5 s (4000 frames at 8 kHz, 8-bit mono).
s -n -r 8000 -c 1 -b 8 "$fixtures/audio_beep_half_second.wav" synth 0.5 sine 440 gain -6

ls -l "$out"/*.wav "$fixtures"/audio_*.wav
