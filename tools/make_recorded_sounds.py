#!/usr/bin/env python3
"""Makes the game's recorded sounds from Debian's free game-data packages.

Each sound below names the package files it is cut from, the sox effects that trim,
shape and level it, and who made the recording under which licence. The outputs go to
content/sounds/ (mono, 44.1 kHz: short ones as 16-bit WAV, the long ambient beds as Ogg
Vorbis) and the "Sounds" section of content/CREDITS.md is rewritten from the same table,
so the credits always list what is shipped. The outputs are committed: a build, the game
and the tests need neither the packages nor sox.

Needs (as root): apt-get install sox redeclipse-data 0ad-data freedoom wesnoth-1.16-data
supertuxkart-data. Sounds made by tools/make_sounds.sh (synthesized here) and
tools/make_music.py (scores) are credited by those tools' rows in SYNTHESIZED and
tools/make_music.py.

Levels: every sound is levelled by its kind (LEVELS), so that the mix holds together
before the engine's own gains: docs/audio.md lists the kinds.
"""
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import wave
import zipfile

import credits_kit

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
OUT = os.path.join(ROOT, "content", "sounds")
CREDITS = os.path.join(ROOT, "content", "CREDITS.md")
RATE = 44100

# Where a package keeps its files, its title in the credits, and the default author and licence
# of its sounds as its copyright file (/usr/share/doc/PKG/copyright) gives them.
PACKAGES = {
    "redeclipse-data": ("/usr/share/games/redeclipse", "Red Eclipse", "the Red Eclipse Team", "CC BY-SA 3.0"),
    "0ad-data": ("/usr/share/games/0ad/mods/public/public.zip", "0 A.D.", "Wildfire Games", "CC BY-SA 3.0"),
    "freedoom": ("/usr/share/games/doom/freedoom2.wad", "Freedoom", "the Freedoom project's contributors", "BSD-3-Clause"),
    "wesnoth-1.16-data": ("/usr/share/games/wesnoth/1.16", "Battle for Wesnoth", "the Battle for Wesnoth project", "GPL-2+"),
    "supertuxkart-data": ("/usr/share/games/supertuxkart", "SuperTuxKart", "", ""),
}

# Per-file authors where the package's copyright file names them.
AUTHORS = {
    ("redeclipse-data", "data/sounds/ambience/hum.ogg"): ("Therac-25 (Freesound)", "CC BY-SA 3.0"),
    ("redeclipse-data", "data/sounds/ambience/wind.ogg"): ("Batuhan Bozkurt (Freesound)", "CC BY-SA 3.0"),
    ("redeclipse-data", "data/sounds/ambience/hollowwind.ogg"): ("Quinton Reeves, Alex Anguix", "CC BY-SA 3.0"),
    ("redeclipse-data", "data/sounds/ambience/cavedrip.ogg"): ("Mike Acclivity, Dob Roide (Freesound)", "CC BY-SA 3.0"),
    ("redeclipse-data", "data/sounds/ambience/nightcrickets.ogg"): ("Richard Humphries (Freesound)", "CC BY-SA 3.0"),
    ("redeclipse-data", "data/sounds/ambience/machine1.ogg"): ("Quinton Reeves, Alex Anguix", "CC BY-SA 3.0"),
    ("supertuxkart-data", "data/sfx/locked.ogg"): ("Stephan (pdsounds.org)", "public domain"),
    ("supertuxkart-data", "data/sfx/metal_clang.ogg"): ("dADDoiT, Mike Koenig", "CC BY 3.0"),
}

# Peak (dBFS) each kind of sound is levelled to; ambient beds are levelled by RMS instead.
LEVELS = {"steps": -6, "world": -4, "threats": -1, "interface": -10}
AMBIENCE_RMS = -16  # the beds' RMS, dBFS: the floor of the mix
AMBIENCE_PEAK = -4  # and their highest peak


def src(pkg, path, effects=()):
    return (pkg, path, list(effects))


def step(pkg, path, shape=()):
    """A single footstep: the silence before it cut, 0.3 s long with a quick fade."""
    return src(pkg, path, ["silence", "1", "0.002", "0.5%", *shape, "trim", "0", "0.32", "fade", "q", "0.002", "0.32", "0.12"])


# name -> (kind, description, [inputs], effects on the joined inputs, how inputs join)
# Inputs join by "cat" (one after the other) or "mix" (over each other).
SOUNDS = {}


def sound(name, kind, what, inputs, effects=(), join="cat"):
    SOUNDS[name] = (kind, what, inputs, list(effects), join)


# Footsteps. The default (step1-4) is concrete; the chapters pick a surface's set.
for i, f in enumerate(["concstep", "concstep2", "concstep3", "concstep4"], 1):
    sound(f"step{i}.wav", "steps", "Footstep on concrete", [step("redeclipse-data", f"data/sounds/player/{f}.ogg")])
for i, f in enumerate(["footstep", "footstep2", "footstep3", "footstep5"], 1):
    sound(f"step_tile{i}.wav", "steps", "Footstep on tiles",
          [step("redeclipse-data", f"data/sounds/player/{f}.ogg", ["highpass", "120"])])
for surface in ["wood", "grass", "gravel"]:
    for i in range(1, 5):
        sound(f"step_{surface}{i}.wav", "steps", f"Footstep on {surface}",
              [step("0ad-data", f"audio/actor/singlesteps/fs_{surface}{i}.ogg")])
# The stalker's heavier tread: stone steps a fifth lower, with more body.
for i, n in [(1, 5), (2, 7)]:
    sound(f"stalker_step{i}.wav", "steps", "The stalker's heavy step (pitched down)",
          [step("0ad-data", f"audio/actor/singlesteps/fs_rock{n}.ogg", ["pitch", "-500", "bass", "+6", "lowpass", "3500"])],
          ["gain", "3"])

# Doors, keys and paper.
sound("door_open.wav", "world", "A door's creaking hinge (a chest's lid, slowed)",
      [src("wesnoth-1.16-data", "data/core/sounds/open-chest.wav", ["rate", "-v", "44100", "speed", "0.7", "lowpass", "5000"])],
      ["fade", "q", "0.01", "-0", "0.15"])
sound("door_close.wav", "world", "A door shut: the hinge, then the leaf striking its frame",
      [src("wesnoth-1.16-data", "data/core/sounds/open-chest.wav", ["rate", "-v", "44100", "speed", "0.85", "trim", "0", "0.3"]),
       src("0ad-data", "audio/resource/construction/con_wood_03.ogg", ["lowpass", "1800", "bass", "+8", "trim", "0", "0.4",
                                                                        "fade", "q", "0", "0.4", "0.3"])])
sound("door_locked.wav", "world", "A locked door's handle rattled",
      [src("supertuxkart-data", "data/sfx/locked.ogg", ["trim", "0", "1.0", "fade", "q", "0", "1.0", "0.25"])])
sound("unlock.wav", "world", "A lock's bolt turned",
      [src("freedoom", "DSSWTCHN", ["rate", "-v", "44100", "trim", "0", "0.45", "fade", "q", "0", "0.45", "0.15"])])
sound("key_pickup.wav", "world", "Keys jingling (coins)",
      [src("wesnoth-1.16-data", "data/core/sounds/gold.ogg", ["trim", "0", "0.8", "fade", "q", "0", "0.8", "0.3"])])
sound("paper.wav", "world", "Paper rustling (dry leaves, high-passed)",
      [src("0ad-data", "audio/resource/foraging/leaves_03.ogg", ["highpass", "1500", "trim", "0", "0.5", "fade", "q", "0.01", "0.5", "0.2"])])
sound("dig.wav", "world", "A spade biting into earth, three times (a hoe)",
      [src("0ad-data", f"audio/resource/farming/hoe_1{i}.ogg", ["silence", "1", "0.002", "1%", "trim", "0", "0.35",
                                                                 "fade", "q", "0", "0.35", "0.15", "pad", "0", "0.1"])
       for i in range(3)])

# The stalker and the catch.
sound("scream.wav", "threats", "The stalker's scream (a wail, pitched down)",
      [src("wesnoth-1.16-data", "data/core/sounds/wail-long.wav", ["remix", "-", "pitch", "-300", "overdrive", "8"])],
      ["fade", "q", "0.02", "-0", "0.4"])
sound("catch.wav", "threats", "The stalker's growl as it grabs (an ogre's cry, pitched down)",
      [src("wesnoth-1.16-data", "data/core/sounds/ogre-hit-1.ogg", ["remix", "-", "pitch", "-400", "rate", "-v", "44100"])],
      ["fade", "q", "0.01", "-0", "0.15"])
sound("hit.wav", "threats", "A blow (a fist)",
      [src("wesnoth-1.16-data", "data/core/sounds/fist.ogg", ["bass", "+6"])])

# The chainsaw: Freedoom's saw, upsampled; loops made of whole cycles.
sound("chainsaw_idle.wav", "threats", "A chainsaw idling",
      [src("freedoom", "DSSAWIDL", ["rate", "-v", "44100"])], ["repeat", "1"])
sound("chainsaw_rev.wav", "threats", "A chainsaw revving up",
      [src("freedoom", "DSSAWUP", ["rate", "-v", "44100"]), src("freedoom", "DSSAWFUL", ["rate", "-v", "44100"])],
      ["fade", "q", "0", "-0", "0.2"])
sound("chainsaw_run.wav", "threats", "A chainsaw at full throttle",
      [src("freedoom", "DSSAWFUL", ["rate", "-v", "44100"])], ["repeat", "3"])
sound("chainsaw_stop.wav", "threats", "A chainsaw winding down (its rev, reversed and slowed)",
      [src("freedoom", "DSSAWUP", ["rate", "-v", "44100", "reverse", "speed", "0.8"])], ["fade", "q", "0", "-0", "0.5"])
sound("chainsaw_cut.wav", "threats", "A chainsaw biting",
      [src("freedoom", "DSSAWFUL", ["rate", "-v", "44100", "repeat", "2"]),
       src("freedoom", "DSSAWHIT", ["rate", "-v", "44100", "repeat", "5", "pad", "0.05"])],
      ["fade", "q", "0.01", "-0", "0.4"], join="mix")

# Ambient beds, one per chapter: 20 s loops (the end crossfaded into the start).
BED_SECONDS = 20
sound("ambient_hospital.ogg", "ambience", "The hospital: strip lights humming, a far door knocking",
      [src("redeclipse-data", "data/sounds/ambience/hum.ogg", ["rate", "-v", "44100", "repeat", "12", "trim", "0", "22"]),
       src("redeclipse-data", "data/sounds/ambience/hollowwind.ogg", ["gain", "-14", "repeat", "1", "trim", "0", "22"]),
       src("0ad-data", "audio/resource/construction/con_wood_05.ogg",
           ["lowpass", "900", "gain", "-12", "reverb", "70", "50", "100", "pad", "7", "0", "trim", "0", "22"])],
      join="mix")
sound("ambient_woods.ogg", "ambience", "The woods at night: wind in the trees, crickets, night birds",
      [src("0ad-data", "audio/ambient/weather/windleaves_10.ogg", ["repeat", "4", "trim", "0", "22"]),
       src("wesnoth-1.16-data", "data/core/sounds/ambient/night.ogg", ["gain", "-4", "repeat", "3", "trim", "0", "22"]),
       src("redeclipse-data", "data/sounds/ambience/nightcrickets.ogg", ["gain", "-10", "repeat", "2", "trim", "0", "22"])],
      join="mix")
sound("ambient_house.ogg", "ambience", "The crew's house: wind in the walls, boards creaking",
      [src("redeclipse-data", "data/sounds/ambience/hollowwind.ogg", ["repeat", "1", "trim", "0", "22"]),
       src("wesnoth-1.16-data", "data/core/sounds/open-chest.wav",
           ["rate", "-v", "44100", "speed", "0.5", "lowpass", "2500", "gain", "-8", "reverb", "50", "pad", "5", "0", "trim", "0", "22"]),
       src("wesnoth-1.16-data", "data/core/sounds/open-chest.wav",
           ["rate", "-v", "44100", "speed", "0.6", "reverse", "lowpass", "2000", "gain", "-12", "reverb", "50", "pad", "13", "0",
            "trim", "0", "22"])],
      join="mix")
sound("ambient_prison.ogg", "ambience", "The prison: a machine's drone, dripping, far metal echoing",
      [src("redeclipse-data", "data/sounds/ambience/machine1.ogg", ["rate", "-v", "44100", "lowpass", "1200", "repeat", "26", "trim", "0", "22"]),
       src("redeclipse-data", "data/sounds/ambience/cavedrip.ogg", ["gain", "-6", "repeat", "3", "trim", "0", "22"]),
       src("supertuxkart-data", "data/sfx/metal_clang.ogg",
           ["remix", "-", "lowpass", "2500", "gain", "-14", "reverb", "90", "50", "100", "pad", "9", "0", "trim", "0", "22"])],
      join="mix")

# Kept synthesized (tools/make_sounds.sh): they sound better made than any recording found.
SYNTHESIZED = {
    "whispers.wav": "Whispers (a speech synthesizer's whisper, filtered)",
    "stalker_breath.wav": "The stalker's breathing",
    "heartbeat.wav": "A heartbeat",
    "hide.wav": "Cloth rustling as the player hides",
    "creak.wav": "A floor board creaking",
    "lamp_click.wav": "A lamp's switch",
    "ui_click.wav": "The interface's click",
    "ambient_hum.wav": "A low electrical hum",
}


def sox(*args):
    subprocess.run(["sox", "-V1", *args], check=True)


class Sources:
    """Opens a package's file as a WAV in a scratch directory."""

    def __init__(self, tmp):
        self.tmp = tmp
        self.zips = {}
        self.wads = {}
        self.n = 0

    def path(self, pkg, member):
        base = PACKAGES[pkg][0]
        self.n += 1
        out = os.path.join(self.tmp, f"in{self.n}.wav")
        if base.endswith(".zip"):
            z = self.zips.setdefault(base, zipfile.ZipFile(base))
            raw = os.path.join(self.tmp, f"in{self.n}.ogg")
            with open(raw, "wb") as f:
                f.write(z.read(member))
            sox(raw, out)
        elif base.endswith(".wad"):
            rate, pcm = self.lump(base, member)
            with wave.open(out, "wb") as w:
                w.setnchannels(1)
                w.setsampwidth(1)
                w.setframerate(rate)
                w.writeframes(pcm)
        else:
            sox(os.path.join(base, member), out)
        return out

    def lump(self, wad, name):
        """A Doom sound lump: format 3, rate, sample count, 16 bytes of padding each side."""
        if wad not in self.wads:
            data = open(wad, "rb").read()
            _, count, offset = struct.unpack("<4sii", data[:12])
            lumps = {}
            for i in range(count):
                o, s, n = struct.unpack("<ii8s", data[offset + 16 * i: offset + 16 * i + 16])
                lumps.setdefault(n.rstrip(b"\0").decode("ascii"), data[o:o + s])
            self.wads[wad] = lumps
        d = self.wads[wad][name]
        fmt, rate, n = struct.unpack("<HHI", d[:8])
        assert fmt == 3, name
        return rate, d[8 + 16: 8 + n - 16]


def level(path, kind, out):
    """Levels a made sound by its kind and writes it as 44.1 kHz mono 16-bit."""
    if kind == "ambience":
        stat = subprocess.run(["sox", path, "-n", "stat"], capture_output=True, text=True).stderr
        rms = float(re.search(r"RMS\s+amplitude:\s+([0-9.]+)", stat).group(1))
        peak = float(re.search(r"Maximum amplitude:\s+([0-9.]+)", stat).group(1))
        # By its RMS, but its loudest moment (a bird, a knock) no higher than AMBIENCE_PEAK.
        gain = min(AMBIENCE_RMS - 20 * math.log10(max(rms, 1e-6)), AMBIENCE_PEAK - 20 * math.log10(max(peak, 1e-6)))
        sox(path, "-r", str(RATE), "-c", "1", out, "gain", f"{gain:.2f}")
    else:
        sox(path, "-r", str(RATE), "-c", "1", "-b", "16", out, "norm", str(LEVELS[kind]))


def loop_crossfade(path, out, seconds, fade=2.0):
    """A seamless loop: the `fade` seconds after `seconds` are crossfaded into the start."""
    d = os.path.dirname(out)
    head, body, tail = (os.path.join(d, n) for n in ("head.wav", "body.wav", "tail.wav"))
    sox(path, head, "trim", "0", str(fade), "fade", "t", str(fade))
    sox(path, body, "trim", str(fade), str(seconds - fade))
    sox(path, tail, "trim", str(seconds), str(fade), "fade", "t", "0", str(fade), str(fade))
    xfade = os.path.join(d, "xfade.wav")
    sox("-m", head, tail, xfade)
    sox(xfade, body, out)


def make(name, sources, tmp):
    kind, _, inputs, effects, join = SOUNDS[name]
    parts = []
    for pkg, member, fx in inputs:
        p = sources.path(pkg, member)
        shaped = p.replace(".wav", "_s.wav")
        sox(p, "-b", "16", "-c", "1", "-r", str(RATE), shaped, *fx)
        parts.append(shaped)
    joined = os.path.join(tmp, "joined.wav")
    if len(parts) == 1:
        shutil.copy(parts[0], joined)
    elif join == "mix":
        sox("-m", *parts, joined)
    else:
        sox(*parts, joined)
    shaped = os.path.join(tmp, "shaped.wav")
    sox(joined, shaped, *effects) if effects else shutil.copy(joined, shaped)
    if kind == "ambience":
        looped = os.path.join(tmp, "looped.wav")
        loop_crossfade(shaped, looped, BED_SECONDS)
        shaped = looped
    levelled = os.path.join(tmp, "levelled.wav")
    level(shaped, kind, levelled)
    target = os.path.join(OUT, name)
    if name.endswith(".ogg"):
        sox(levelled, "-C", "4", target)
    else:
        shutil.copy(levelled, target)


def credit_rows():
    rows = []
    for name, (kind, what, inputs, _, _) in SOUNDS.items():
        seen = []
        for pkg, member, _ in inputs:
            if (pkg, member) in seen:
                continue
            seen.append((pkg, member))
            _, title, author, licence = PACKAGES[pkg]
            author, licence = AUTHORS.get((pkg, member), (author, licence))
            where = f"{member} in freedoom2.wad" if pkg == "freedoom" else member
            rows.append(f"| {name} | {what} | {title} (package {pkg}, {where}) | {author} | | | {licence} | | |")
    for name, what in SYNTHESIZED.items():
        rows.append(f"| {name} | {what} | The Ward (made by tools/make_sounds.sh: sox, espeak-ng) | the game's developers | "
                    f"os desenvolvedores do jogo | los desarrolladores del juego | as the game | a do jogo | la del juego |")
    return rows


SECTION_HEAD = """## Sounds

Cut from Debian's free game-data packages, trimmed, levelled and converted by
`tools/make_recorded_sounds.py` (sox; 44.1 kHz mono). A sound cut from several files has a row for each.

| game name | sound | source | creator | creator_pt | creator_es | licence | licence_pt | licence_es |
|---|---|---|---|---|---|---|---|---|
"""


def write_credits():
    """Rewrites the "Sounds" section (up to the next heading) from the table above."""
    credits_kit.replace_section(CREDITS, "Sounds", SECTION_HEAD + "\n".join(credit_rows()) + "\n")


def main():
    only = set(sys.argv[1:])
    if not only or only != {"--credits"}:
        missing = [p for p, (base, *_) in PACKAGES.items() if not os.path.exists(base)]
        if missing:
            sys.exit("install first: apt-get install " + " ".join(missing))
        os.makedirs(OUT, exist_ok=True)
        with tempfile.TemporaryDirectory() as tmp:
            sources = Sources(tmp)
            for name in SOUNDS:
                if only and name not in only:
                    continue
                make(name, sources, tmp)
                print(name)
    write_credits()


if __name__ == "__main__":
    main()
