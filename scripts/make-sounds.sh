#!/usr/bin/env bash
# Synthesises the alert sounds that ship in resources/sounds with sox.
# Re-run after changing a recipe; the results are committed (each < 100 KB).
set -euo pipefail
cd "$(dirname "$0")/.."
out=resources/sounds
mkdir -p "$out"
command -v sox >/dev/null || { echo "make-sounds: sox is required (apt-get install sox)" >&2; exit 1; }

# 22.05 kHz mono 16-bit keeps a one-second sound near 44 KB.
fmt=(-r 22050 -c 1 -b 16)

# Two-note chime: bright partials that ring out.
sox -n "${fmt[@]}" "$out/chime.wav" \
  synth 0.9 sine 1318.5 sine 1975.5 remix 1,2 fade q 0.005 0.9 0.6 \
  pad 0 0 : synth 0.9 sine 1046.5 sine 1568 remix 1,2 fade q 0.005 0.9 0.7 norm -3

# Two short square beeps.
sox -n "${fmt[@]}" "$out/beep_double.wav" \
  synth 0.12 square 1000 fade 0.005 0.12 0.01 pad 0 0.08 : \
  synth 0.12 square 1000 fade 0.005 0.12 0.01 vol 0.35

# Bell: inharmonic partials with a long exponential decay.
sox -n "${fmt[@]}" "$out/bell.wav" \
  synth 1.4 sine 880 sine 2376 sine 4048 remix 1-3 fade p 0.002 1.4 1.3 norm -4

# Soft alert: a quiet rising two-tone pad.
sox -n "${fmt[@]}" "$out/soft_alert.wav" \
  synth 0.5 sine 523.3 fade h 0.08 0.5 0.2 : synth 0.6 sine 659.3 fade h 0.08 0.6 0.35 vol 0.3

# Loud alert: a fast siren sweep, three times.
sox -n "${fmt[@]}" "$out/loud_alert.wav" \
  synth 0.25 sawtooth 700-1400 : synth 0.25 sawtooth 700-1400 : synth 0.25 sawtooth 700-1400 \
  lowpass 5000 fade 0.01 0.75 0.05 norm -1

# Ding-dong: a falling major third.
sox -n "${fmt[@]}" "$out/ding_dong.wav" \
  synth 0.5 sine 784 fade p 0.005 0.5 0.4 : synth 0.8 sine 622.3 fade p 0.005 0.8 0.7 norm -3

# Rising triad for a friendly "ready" cue.
sox -n "${fmt[@]}" "$out/rise.wav" \
  synth 0.12 triangle 523.3 : synth 0.12 triangle 659.3 : synth 0.3 triangle 784 fade 0 0.3 0.2 norm -4

# Short tick for a countdown.
sox -n "${fmt[@]}" "$out/tick.wav" synth 0.05 sine 2000 fade p 0.001 0.05 0.045 norm -6

ls -l "$out"
