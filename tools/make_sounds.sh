#!/usr/bin/env bash
# Makes the game's small sound effects with sox and espeak-ng into content/sounds/.
# Short, mono, 22 kHz: the whole set stays well under 2 MB. Re-run after changing a recipe;
# the outputs are committed so that a build needs neither tool.
set -euo pipefail
cd "$(dirname "$0")/.."
out=content/sounds
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SOX_OPTS="-V1"
fmt=(-r 22050 -c 1 -b 16)

# Footsteps on concrete: a short thump of filtered noise, four slightly different ones.
for i in 1 2 3 4; do
  sox -n "${fmt[@]}" "$out/step$i.wav" synth 0.12 brownnoise lowpass $((500 + i * 90)) \
    fade q 0.005 0.12 0.09 norm -$((6 + i))
done
# The stalker's heavier steps.
for i in 1 2; do
  sox -n "${fmt[@]}" "$out/stalker_step$i.wav" synth 0.2 brownnoise lowpass $((260 + i * 60)) \
    fade q 0.005 0.2 0.16 norm -3
done
# Doors: a creaking hinge (a slow, wobbling saw) with a thud at the end.
sox -n "${fmt[@]}" "$tmp/creak.wav" synth 0.9 sawtooth 180-120 tremolo 23 80 lowpass 1400 fade q 0.05 0.9 0.2 norm -8
sox -n "${fmt[@]}" "$tmp/thud.wav" synth 0.18 brownnoise lowpass 300 fade q 0.002 0.18 0.15 norm -3
sox "$tmp/creak.wav" "$out/door_open.wav"
sox "$tmp/creak.wav" "$tmp/thud.wav" "$out/door_close.wav" reverse reverse
# A locked door: three quick metallic rattles.
sox -n "${fmt[@]}" "$tmp/rattle1.wav" synth 0.07 square 900 square 1370 lowpass 3000 fade q 0.002 0.07 0.05 gain -10
sox "$tmp/rattle1.wav" -p pad 0 0.05 | sox - -p repeat 2 | sox - "$out/door_locked.wav"
# Unlocking: a click and a turn.
sox -n "${fmt[@]}" "$out/unlock.wav" synth 0.25 square 1800-600 lowpass 2500 fade q 0.002 0.25 0.2 gain -12
# Key pickup: two bright jingles.
sox -n "${fmt[@]}" "$tmp/ping1.wav" synth 0.15 sine 2637 sine 3520 fade q 0.002 0.15 0.13 gain -9
sox -n "${fmt[@]}" "$tmp/ping2.wav" synth 0.2 sine 3136 sine 4186 fade q 0.002 0.2 0.18 gain -10
sox "$tmp/ping1.wav" "$tmp/ping2.wav" "$out/key_pickup.wav"
# Paper for notes.
sox -n "${fmt[@]}" "$out/paper.wav" synth 0.35 pinknoise highpass 2000 tremolo 18 90 fade q 0.02 0.35 0.1 gain -12
# The stalker's scream: a voice stretched, pitched down and distorted.
espeak-ng -w "$tmp/voice.wav" -s 80 -p 10 "aaaaaaaaah"
sox "$tmp/voice.wav" "${fmt[@]}" "$out/scream.wav" pitch -500 gain -12 overdrive 20 reverb 40 trim 0 1.8 fade q 0.05 1.8 0.4 norm -2
# The catch and the blow.
sox -n "${fmt[@]}" "$out/catch.wav" synth 0.6 sawtooth 90-50 gain -10 overdrive 30 fade q 0.01 0.6 0.3 gain -6
sox -n "${fmt[@]}" "$out/hit.wav" synth 0.25 brownnoise lowpass 600 gain -10 overdrive 10 fade q 0.002 0.25 0.2 norm -3
# Whispers: soft voices, high-passed so only the breath remains.
espeak-ng -w "$tmp/whisper.wav" -s 110 -v en+whisper "do not look behind you. we are here."
sox "$tmp/whisper.wav" "${fmt[@]}" "$out/whispers.wav" highpass 600 reverb 60 norm -8 fade q 0.2 0 0.5
# Heartbeat: lub-dub, looped twice a second.
sox -n "${fmt[@]}" "$tmp/lub.wav" synth 0.1 sine 55 fade q 0.01 0.1 0.08
sox -n "${fmt[@]}" "$tmp/dub.wav" synth 0.08 sine 45 fade q 0.01 0.08 0.07 gain -3
sox "$tmp/lub.wav" -p pad 0 0.08 | sox - "$tmp/dub.wav" -p | sox - "$out/heartbeat.wav" pad 0 0.55 norm -3
# Chase music: a pulsing low drone with a dissonant line over it, 4 s, loops cleanly.
sox -n "${fmt[@]}" "$tmp/drone.wav" synth 4 sawtooth 55 sawtooth 58.3 lowpass 400 tremolo 4 70 norm -6
sox -n "${fmt[@]}" "$tmp/line.wav" synth 4 sine 440 sine 466 tremolo 8 60 gain -22
sox -m "$tmp/drone.wav" "$tmp/line.wav" "$out/chase_loop.wav" norm -4
# The ward's hum and the lamp's buzz.
sox -n "${fmt[@]}" "$out/ambient_hum.wav" synth 4 sine 60 sine 120 brownnoise lowpass 500 norm -18
sox -n "${fmt[@]}" "$out/lamp_click.wav" synth 0.04 square 1200 fade q 0.001 0.04 0.03 gain -14
# Hiding and leaving a hiding place: cloth.
sox -n "${fmt[@]}" "$out/hide.wav" synth 0.4 pinknoise lowpass 1500 fade q 0.1 0.4 0.2 gain -12
# The interface click.
sox -n "${fmt[@]}" "$out/ui_click.wav" synth 0.03 sine 1500 fade q 0.001 0.03 0.02 gain -8
# A floor board.
sox -n "${fmt[@]}" "$out/creak.wav" synth 0.5 sawtooth 240-160 tremolo 31 80 lowpass 1200 fade q 0.05 0.5 0.2 gain -12
# The chainsaw: a two-stroke engine is a buzzing saw wave chopped by its own firing rate.
# Idle (the patrol loop, 2 s), the rev of the alert, the full-throttle sprint loop (2 s), the
# winding down at the end of a chase, and the cut of a kill.
sox -n "${fmt[@]}" "$out/chainsaw_idle.wav" synth 2 sawtooth 38 sawtooth 76 brownnoise tremolo 19 70 lowpass 900 norm -10
sox -n "${fmt[@]}" "$out/chainsaw_rev.wav" synth 1.6 sawtooth 40-150 sawtooth 80-300 tremolo 25 60 lowpass 2500 \
  fade q 0.05 1.6 0.3 norm -4
sox -n "${fmt[@]}" "$out/chainsaw_run.wav" synth 2 sawtooth 150 sawtooth 301 pinknoise tremolo 37 40 lowpass 3000 norm -5
sox -n "${fmt[@]}" "$out/chainsaw_stop.wav" synth 1.5 sawtooth 150-35 sawtooth 300-70 tremolo 20 60 lowpass 1500 \
  fade q 0.02 1.5 0.6 norm -6
sox -n "${fmt[@]}" "$tmp/cut_saw.wav" synth 1.2 sawtooth 170 sawtooth 90 whitenoise tremolo 41 50 lowpass 4000 norm -3
sox -n "${fmt[@]}" "$tmp/cut_wet.wav" synth 1.2 brownnoise lowpass 400 tremolo 6 90 norm -6
sox -m "$tmp/cut_saw.wav" "$tmp/cut_wet.wav" "$out/chainsaw_cut.wav" fade q 0.01 1.2 0.4 norm -2

# The woods' graves: a spade biting into earth, three times; the quiet choir of the right grave's
# open gate (a slow major chord, swelling and fading, 6 s, looped by the scene).
for i in 1 2 3; do
  sox -n "${fmt[@]}" "$tmp/dig$i.wav" synth 0.25 brownnoise lowpass 700 fade q 0.01 0.25 0.15 norm -$((2 + i)) pad 0 0.12
done
sox "$tmp/dig1.wav" "$tmp/dig2.wav" "$tmp/dig3.wav" "$out/dig.wav"
sox -n "${fmt[@]}" "$out/heaven.wav" synth 6 sine 220 sine 277.2 sine 329.6 sine 440 tremolo 0.5 30 \
  fade h 1.5 6 1.5 norm -12

du -ch "$out"/* | tail -1
