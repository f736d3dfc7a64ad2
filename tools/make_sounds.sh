#!/usr/bin/env bash
# Makes the game's synthesized sound effects with sox and espeak-ng into content/sounds/:
# the ones that sound better made than recorded. The recorded ones (footsteps, doors, keys,
# paper, the stalker, the chainsaw, the ambient beds) come from tools/make_recorded_sounds.py,
# the music from tools/make_music.py. Mono, 44.1 kHz, 16-bit. Re-run after changing a recipe;
# the outputs are committed so that a build needs neither tool.
set -euo pipefail
cd "$(dirname "$0")/.."
out=content/sounds
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SOX_OPTS="-V1 -R"  # -R: the same noise every run, so a re-run changes only what was edited
fmt=(-r 44100 -c 1 -b 16)

# Whispers: soft voices, high-passed so only the breath remains.
espeak-ng -w "$tmp/whisper.wav" -s 110 -v en+whisper "do not look behind you. we are here."
sox "$tmp/whisper.wav" "${fmt[@]}" "$out/whispers.wav" highpass 600 reverb 60 norm -8 fade q 0.2 0 0.5
# Heartbeat: lub-dub, looped twice a second.
sox -n "${fmt[@]}" "$tmp/lub.wav" synth 0.1 sine 55 fade q 0.01 0.1 0.08
sox -n "${fmt[@]}" "$tmp/dub.wav" synth 0.08 sine 45 fade q 0.01 0.08 0.07 gain -3
sox "$tmp/lub.wav" -p pad 0 0.08 | sox - "$tmp/dub.wav" -p | sox - "$out/heartbeat.wav" pad 0 0.55 norm -3
# The stalker's breathing, close by: a rasping inhale, a long growled exhale, a pause (3 s, looped).
sox -n "${fmt[@]}" "$tmp/inhale.wav" synth 0.9 pinknoise sinc 700-2200 tremolo 23 15 fade q 0.5 0.9 0.35 gain -10
sox -n "${fmt[@]}" "$tmp/exhale.wav" synth 1.4 brownnoise pinknoise sinc 250-1400 tremolo 31 35 fade q 0.08 1.4 1.0 gain -6
sox "$tmp/inhale.wav" "$tmp/exhale.wav" "$out/stalker_breath.wav" pad 0 0.7 norm -6
# The ward's hum and the lamp's buzz.
sox -n "${fmt[@]}" "$out/ambient_hum.wav" synth 4 sine 60 sine 120 brownnoise lowpass 500 norm -18
sox -n "${fmt[@]}" "$out/lamp_click.wav" synth 0.04 square 1200 fade q 0.001 0.04 0.03 gain -14
# Hiding and leaving a hiding place: cloth.
sox -n "${fmt[@]}" "$out/hide.wav" synth 0.4 pinknoise lowpass 1500 fade q 0.1 0.4 0.2 gain -12
# The interface click.
sox -n "${fmt[@]}" "$out/ui_click.wav" synth 0.03 sine 1500 fade q 0.001 0.03 0.02 gain -8
# A floor board.
sox -n "${fmt[@]}" "$out/creak.wav" synth 0.5 sawtooth 240-160 tremolo 31 80 lowpass 1200 fade q 0.05 0.5 0.2 gain -12
du -ch "$out"/* | tail -1
