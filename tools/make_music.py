#!/usr/bin/env python3
"""Writes the game's music as short scores and renders them.

Each piece below is a score in code (notes on General MIDI instruments); the tool writes it as
a MIDI file, renders it with fluidsynth through the FluidR3 General MIDI sound font at 44.1 kHz,
levels it and encodes it as Ogg Vorbis into content/music/ (the right grave's choir goes to
content/sounds/heaven.wav, which the woods' scenes already play). A loop is rendered three
times over and its middle copy kept, so its start carries the previous bar's tail and it loops
without a seam. It also rewrites the "Music" section of content/CREDITS.md. The outputs are
committed: the build, the game and the tests need neither fluidsynth nor the sound font.

Needs (as root): apt-get install fluidsynth fluid-soundfont-gm sox
"""
import math
import os
import re
import struct
import subprocess
import sys
import tempfile

import credits_kit

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
MUSIC = os.path.join(ROOT, "content", "music")
SOUNDS = os.path.join(ROOT, "content", "sounds")
CREDITS = os.path.join(ROOT, "content", "CREDITS.md")
FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
RATE = 44100
TPQ = 480  # MIDI ticks per beat

NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def pitch(name):
    """'D2', 'Eb4', 'F#3' -> MIDI note number."""
    m = re.fullmatch(r"([A-G])([b#]?)(-?\d)", name)
    n = NOTE[m.group(1)] + {"": 0, "b": -1, "#": 1}[m.group(2)]
    return 12 * (int(m.group(3)) + 1) + n


class Score:
    """Notes per channel, in beats; programs per channel; drums on channel 9."""

    def __init__(self, bpm, beats):
        self.bpm, self.beats = bpm, beats
        self.events = []  # (beat, channel, note, velocity, length)
        self.programs = {}
        self.controls = []  # (beat, channel, controller, value)

    def program(self, channel, number, volume=100, reverb=60):
        self.programs[channel] = number
        self.controls += [(0, channel, 7, volume), (0, channel, 91, reverb)]

    def note(self, beat, channel, name, length, velocity=90):
        self.events.append((beat, channel, pitch(name) if isinstance(name, str) else name, velocity, length))

    def chord(self, beat, channel, names, length, velocity=80):
        for n in names:
            self.note(beat, channel, n, length, velocity)

    def seconds(self):
        return self.beats * 60.0 / self.bpm

    def midi(self, repeats=1):
        """A type-0 MIDI file of the score played `repeats` times."""
        ev = []
        for ch, prog in self.programs.items():
            ev.append((0, 0, bytes([0xC0 | ch, prog])))
        for beat, ch, ctl, val in self.controls:
            ev.append((int(beat * TPQ), 0, bytes([0xB0 | ch, ctl, val])))
        for r in range(repeats):
            off = r * self.beats
            for beat, ch, n, vel, length in self.events:
                t0 = int((beat + off) * TPQ)
                t1 = int((beat + off + length) * TPQ) - 1
                ev.append((t0, 1, bytes([0x90 | ch, n, vel])))
                ev.append((t1, 0, bytes([0x80 | ch, n, 0])))
        ev.sort(key=lambda e: (e[0], e[1]))
        tempo = 60000000 // self.bpm
        track = b"\x00\xff\x51\x03" + tempo.to_bytes(3, "big")
        last = 0
        for t, _, data in ev:
            track += var_len(t - last) + data
            last = t
        track += var_len(int(self.beats * repeats * TPQ) - last + TPQ * 4) + b"\xff\x2f\x00"
        return b"MThd" + struct.pack(">IHHH", 6, 0, 1, TPQ) + b"MTrk" + struct.pack(">I", len(track)) + track


def var_len(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, (n & 0x7F) | 0x80)
        n >>= 7
    return bytes(out)


# ---- The scores -----------------------------------------------------------------------------

def chase():
    """The chase: 8 bars at 150 beats a minute in D minor. Low strings hammer a sixteenth-note
    ostinato that slips a semitone, toms and timpani drive it, brass stabs a minor second on the
    offbeats, and high tremolo strings hold a tritone over it all."""
    s = Score(150, 32)
    s.program(0, 48, 110, 40)   # string ensemble: the ostinato
    s.program(1, 47, 105, 50)   # timpani
    s.program(2, 61, 92, 60)    # brass section: the stabs
    s.program(3, 44, 70, 80)    # tremolo strings, high
    s.program(4, 43, 100, 40)   # contrabass under the ostinato
    cells = [["D2", "D2", "D3", "D2"], ["D2", "D2", "Eb3", "D2"], ["D2", "D2", "D3", "D2"], ["C#2", "C#2", "C#3", "C#2"]]
    for bar in range(8):
        cell = cells[bar % 4] if bar < 6 else ["Bb1", "Bb1", "Bb2", "A1"]
        for q in range(16):
            n = cell[q % 4]
            s.note(bar * 4 + q * 0.25, 0, n, 0.22, 118 if q % 4 == 0 else 92)
        s.note(bar * 4, 4, cell[0], 4, 100)
        s.note(bar * 4, 1, "D2" if bar < 6 else "A1", 0.5, 120)
        s.note(bar * 4 + 2, 1, "A1", 0.5, 105)
        if bar % 2 == 1:
            s.chord(bar * 4 + 1.5, 2, ["D4", "Eb4", "A4"], 0.4, 105)
            s.chord(bar * 4 + 3.5, 2, ["D4", "Eb4", "Ab4"], 0.4, 112)
        for beat in (0, 0.75, 1.5, 2, 2.75, 3.5):
            s.note(bar * 4 + beat, 9, 41 if beat in (0, 2) else 45, 0.2, 110 if beat in (0, 2) else 85)  # low/mid toms
        if bar % 4 == 3:
            for k in range(4):
                s.note(bar * 4 + 3 + k * 0.25, 9, 38, 0.2, 70 + 12 * k)  # a snare roll into the next phrase
    for bar in (0, 4):
        s.chord(bar * 4, 3, ["G#5", "D6"], 16, 70)
    return s


def ending_good():
    """Daylight: slow strings and a choir in F major, a falling line that settles, 32 s."""
    s = Score(60, 32)
    s.program(0, 49, 95, 90)    # slow strings
    s.program(1, 52, 80, 100)   # choir aahs
    s.program(2, 46, 75, 90)    # harp
    chords = [["F3", "A3", "C4"], ["D3", "F3", "A3"], ["Bb2", "D3", "F3"], ["C3", "E3", "G3"],
              ["F3", "A3", "C4"], ["A2", "C3", "E3"], ["Bb2", "D3", "G3"], ["C3", "F3", "A3"]]
    melody = ["A4", "G4", "F4", "E4", "F4", "E4", "D4", "C4"]
    for i, ch in enumerate(chords):
        s.chord(i * 4, 0, ch, 4, 70)
        s.chord(i * 4, 1, [n[:-1] + str(int(n[-1]) + 1) for n in ch], 4, 60)
        s.note(i * 4, 2, ch[0][:-1] + "4", 1, 60)
        s.note(i * 4 + 1, 2, ch[1][:-1] + "4", 1, 55)
        s.note(i * 4 + 2, 2, ch[2][:-1] + "4", 2, 55)
        s.note(i * 4 + 2, 0, melody[i], 2, 78)
    return s


def ending_bad():
    """The dark: an organ's low cluster and a choir sliding by semitones in D minor, a bell
    every bar, 32 s."""
    s = Score(50, 28)
    s.program(0, 19, 85, 100)   # church organ
    s.program(1, 52, 78, 110)   # choir aahs
    s.program(2, 14, 80, 110)   # tubular bells
    s.program(3, 42, 90, 80)    # cello
    lows = ["D2", "D2", "Eb2", "D2", "C#2", "D2", "D2"]
    choir = [["F4", "A4"], ["E4", "A4"], ["Eb4", "Gb4"], ["D4", "F4"], ["D4", "E4"], ["C#4", "E4"], ["D4", "F4"]]
    for i in range(7):
        s.chord(i * 4, 0, [lows[i], "A2"], 4, 70)
        s.chord(i * 4, 1, choir[i], 4, 62)
        s.note(i * 4, 2, "D5" if i % 2 == 0 else "Eb5", 3, 58)
        s.note(i * 4 + 1, 3, ["D3", "F3", "Eb3", "D3", "C#3", "A2", "D3"][i], 3, 72)
    return s


def heaven():
    """The right grave's choir: a slow swell on A major, 6 s, looped by the scene."""
    s = Score(60, 6)
    s.program(0, 52, 90, 110)
    s.program(1, 91, 70, 110)  # a soft pad under it
    s.chord(0, 0, ["A3", "C#4", "E4", "A4"], 6, 64)
    s.chord(0, 1, ["A2", "E3"], 6, 50)
    return s


# The chase plays at most at 0.35 of its volume (the game's ramp): squeezed so it still drives.
SQUEEZE = ["compand", "0.005,0.15", "-60,-60,-30,-14,-10,-6,0,-4", "-6", "-90", "0.05"]

# name -> (score, loop, where, level RMS dBFS, description)
PIECES = {
    "chase.ogg": (chase, True, MUSIC, -13, "The chase: strings, toms and brass in D minor, 150 beats a minute"),
    "ending_good.ogg": (ending_good, False, MUSIC, -20, "The good endings: strings, a choir and a harp in F major"),
    "ending_bad.ogg": (ending_bad, False, MUSIC, -20, "The bad endings: an organ, a choir and a bell in D minor"),
    "heaven.wav": (heaven, True, SOUNDS, -20, "The right grave's choir (A major, swelling)"),
}


def run(*args):
    subprocess.run(list(args), check=True, stdout=subprocess.DEVNULL)


def render(name, tmp):
    make, loop, where, rms_target, _ = PIECES[name]
    score = make()
    mid = os.path.join(tmp, "piece.mid")
    with open(mid, "wb") as f:
        f.write(score.midi(3 if loop else 1))
    raw = os.path.join(tmp, "raw.wav")
    run("fluidsynth", "-ni", "-q", "-g", "0.8", "-r", str(RATE), "-F", raw, FONT, mid)
    cut = os.path.join(tmp, "cut.wav")
    if name == "chase.ogg":  # squeezed whole, so the kept middle copy starts as it ends
        squeezed = os.path.join(tmp, "squeezed.wav")
        run("sox", raw, squeezed, *SQUEEZE)
        raw = squeezed
    if loop:
        run("sox", raw, cut, "trim", f"{score.seconds():.6f}", f"{score.seconds():.6f}")
    else:
        run("sox", raw, cut, "trim", "0", f"{score.seconds() + 4:.3f}", "fade", "q", "0.05", "-0", "3")
    mono = where == SOUNDS
    if mono:
        down = os.path.join(tmp, "mono.wav")
        run("sox", cut, "-c", "1", down)
        cut = down
    stat = subprocess.run(["sox", cut, "-n", "stat"], capture_output=True, text=True).stderr
    rms = float(re.search(r"RMS\s+amplitude:\s+([0-9.]+)", stat).group(1))
    peak = float(re.search(r"Maximum amplitude:\s+([0-9.]+)", stat).group(1))
    gain = min(rms_target - 20 * math.log10(max(rms, 1e-6)), -2.5 - 20 * math.log10(max(peak, 1e-6)))
    os.makedirs(where, exist_ok=True)
    out = os.path.join(where, name)
    channels = ["-c", "1"] if mono else ["-c", "2"]
    if name.endswith(".ogg"):
        run("sox", cut, "-r", str(RATE), *channels, "-C", "5", out, "gain", f"{gain:.2f}")
    else:
        run("sox", cut, "-r", str(RATE), *channels, "-b", "16", out, "gain", f"{gain:.2f}")


SECTION = """## Music

Written as short scores by `tools/make_music.py` and rendered with fluidsynth through the FluidR3
General MIDI sound font; the game plays them from `music/` (the choir from `sounds/`).

| game name | music | source | creator | creator_pt | creator_es | licence | licence_pt | licence_es |
|---|---|---|---|---|---|---|---|---|
"""


def write_credits():
    rows = []
    for name, (_, _, _, _, what) in PIECES.items():
        rows.append(f"| {name} | {what} | The Ward (a score by tools/make_music.py, rendered with FluidR3_GM.sf2 "
                    f"of package fluid-soundfont-gm) | the game's developers; the sound font Frank Wen and contributors | "
                    f"os desenvolvedores do jogo; a fonte de sons, Frank Wen e colaboradores | "
                    f"los desarrolladores del juego; la fuente de sonidos, Frank Wen y colaboradores | "
                    f"as the game; the sound font MIT | a do jogo; a fonte de sons, MIT | la del juego; la fuente de sonidos, MIT |")
    credits_kit.replace_section(CREDITS, "Music", SECTION + "\n".join(rows) + "\n")


def main():
    only = set(sys.argv[1:])
    if only != {"--credits"}:
        for tool in ("fluidsynth", "sox"):
            if subprocess.run(["which", tool], capture_output=True).returncode != 0:
                sys.exit("install first: apt-get install fluidsynth fluid-soundfont-gm sox")
        if not os.path.exists(FONT):
            sys.exit("install first: apt-get install fluid-soundfont-gm")
        with tempfile.TemporaryDirectory() as tmp:
            for name in PIECES:
                if not only or name in only:
                    render(name, tmp)
                    print(name)
    write_credits()


if __name__ == "__main__":
    main()
