#!/usr/bin/env python3
"""Writes the crew's building walkthroughs (tests/fixtures/crew_walks/*.json): input scripts for
`horror sim 0` (from the boot scene through the menu) made only of presses, the stick's axis and pointer drags and taps, as a player's
hands would give them.

A route is a list of moves from the spawn. The stick forward walks 2.6 m/s along the view, a drag
of one pixel on the look area turns one degree at the look sensitivity 60 (set in the script's
preferences) on a 1280-pixel-wide screen. Walls and door leaves nudge a walking player, so after
each move the helper replays the script so far in the simulator (`build/horror sim`) and reads
the player's true pose from a probe; the next move starts from there. The scripts it writes hold
only the inputs. Re-run it when the building or the player's movement changes.
Yaw 0 looks north (+Z), 90 east; pitch is positive downward.
"""
import json
import math
import os
import subprocess
import tempfile

DT = 0.02
WALK = 2.6            # m/s, the player's walk speed
LOOK = (900, 400)     # where drags start: the look area (the right 60 % of the screen)
CHUNK = 240           # pixels per drag
SCREEN = (1280, 720)
UI_SCALE = SCREEN[0] / 1920.0
UP = 3.2
HERE = os.path.dirname(os.path.abspath(__file__))
HORROR = os.environ.get("HORROR", os.path.join(HERE, "..", "build", "horror"))


class Route:
    """A walk that starts at the boot scene: the menu's buttons choose the chapter, the difficulty
    and ghost mode, then the player's moves from the spawn."""

    def __init__(self, x, z, yaw, difficulty, ghost=False):
        self.x, self.z, self.yaw, self.pitch, self.t = x, z, yaw, 0.0, 2.5
        self.steps = []
        self.prefs = {"Sensitivity": 60.0, "BrightnessCalibrated": 1}  # the brightness screen seen
        self.tap(0, -230, then=0.3)                       # the menu's message: close
        self.tap(-260, 120, then=0.6)                     # Play
        self.tap(145, 130)                                # the third chapter
        self.tap(-435 + 290 * difficulty, -75)            # easy, normal, hard
        if ghost:
            self.tap(435, -75)                            # ghost mode on
        self.tap(300, -270)                               # Start
        # The chapter's clock: its lives screen lifts 3 s after it has loaded.
        self.t = self.loaded_at(4, self.t + 5) + 3.3

    def loaded_at(self, index, until):
        """The real time at which the scene of `index` loads, replaying the inputs so far."""
        with tempfile.TemporaryDirectory() as tmp:
            script, trace = os.path.join(tmp, "s.json"), os.path.join(tmp, "t.jsonl")
            with open(script, "w") as f:
                json.dump(self.doc(self.steps), f)
            subprocess.run([HORROR, "sim", "0", "--script", script, "--trace", trace, "--quiet", "--seconds", str(until)],
                           check=True)
            return next(json.loads(l)["rt"] for l in open(trace) if '"ev":"scene","index":%d' % index in l)

    def doc(self, steps):
        return {"dt": DT, "seed": 1, "lang": "en", "prefs": self.prefs, "screen": list(SCREEN), "steps": steps}

    def ask(self, *probes):
        """Replays the inputs so far in the simulator and returns the probed values."""
        probes = [{"at": round(self.t, 2), "probe": t, "field": f} for t, f in probes]
        with tempfile.TemporaryDirectory() as tmp:
            script, trace = os.path.join(tmp, "s.json"), os.path.join(tmp, "t.jsonl")
            with open(script, "w") as f:
                json.dump(self.doc(self.steps + probes), f)
            subprocess.run([HORROR, "sim", "0", "--script", script, "--trace", trace, "--quiet",
                            "--seconds", str(round(self.t + 0.05, 2))], check=True)
            got = [json.loads(l) for l in open(trace) if '"ev":"probe"' in l][-len(probes):]
        return [g["value"] for g in got]

    def sync(self):
        """Takes the player's true pose from the simulator."""
        pos, rot, cam = self.ask(("@player", "position"), ("@player", "rotation"), ("@camera", "rotation"))
        self.x, self.z, self.yaw = pos[0], pos[2], rot[1] % 360
        self.pitch = cam[0] if cam[0] < 180 else cam[0] - 360

    def step(self, **kw):
        self.steps.append(dict({"at": round(self.t, 2)}, **kw))

    def wait(self, s):
        self.t += s

    def drag(self, dx, dy):
        """Drags on the look area by whole chunks: dx turns right, dy looks up."""
        n = max(1, math.ceil(max(abs(dx), abs(dy)) / CHUNK))
        for i in range(n):
            px, py = round(dx / n), round(dy / n)
            self.step(pointer="down", id=0, pos=list(LOOK))
            self.wait(0.04)
            self.step(pointer="drag", id=0, pos=[LOOK[0] + px, LOOK[1] + py])
            self.wait(0.04)
            self.step(pointer="up", id=0, pos=[LOOK[0] + px, LOOK[1] + py])
            self.wait(0.04)

    def look(self, yaw, pitch=0.0):
        d = (yaw - self.yaw + 180) % 360 - 180
        p = pitch - self.pitch
        if abs(d) > 0.05 or abs(p) > 0.05:
            self.drag(d, -p)
        self.yaw, self.pitch = (self.yaw + d) % 360, pitch

    def face(self, x, z, y=None, eye=None):
        """Looks at a point (at eye height `eye` when a height `y` is given)."""
        dx, dz = x - self.x, z - self.z
        yaw = math.degrees(math.atan2(dx, dz))
        pitch = 0.0 if y is None else math.degrees(math.atan2(eye - y, math.hypot(dx, dz)))
        self.look(yaw, pitch)

    def go(self, x, z, sync=True):
        """Turns toward (x, z) level and walks there (into another scene: sync False)."""
        self.face(x, z)
        dist = math.hypot(x - self.x, z - self.z)
        self.step(axis="Vertical", value=1)
        self.wait(round(dist / WALK / DT) * DT)
        self.step(axis="Vertical", value=0)
        self.wait(0.1)
        if sync:
            self.sync()

    def path(self, *points):
        for p in points:
            self.go(*p)

    def press(self, button, then=0.3):
        self.step(press=button)
        self.wait(then)

    def use_at(self, x, y, z, floor=0.0, then=0.4):
        self.face(x, z, y, floor + 0.91 + 0.7)
        self.sync()
        self.face(x, z, y, floor + 0.91 + 0.7)
        self.wait(0.1)
        self.press("Interact", then)

    def tap(self, px, py, then=0.15):
        """Taps an interface point given in the canvas's reference pixels from the centre."""
        at = [round(SCREEN[0] / 2 + px * UI_SCALE), round(SCREEN[1] / 2 + py * UI_SCALE)]
        self.step(pointer="down", id=1, pos=at)
        self.wait(0.04)
        self.step(pointer="up", id=1, pos=at)
        self.wait(then)

    def keypad(self, code):
        for ch in code:
            k = int(ch)
            col, row = (k - 1) % 3, (k - 1) // 3
            self.tap(*((0, -330) if k == 0 else ((col - 1) * 170, 170 - row * 170)))

    def probe(self, target, field):
        self.step(probe=target, field=field)

    def write(self, path):
        self.step(axis="Vertical", value=0)  # the script's last moment: the run lasts until a second after it
        inputs = [st for st in self.steps if "probe" not in st]  # what the tool looked at stays out
        doc = self.doc(inputs)
        with open(path, "w", encoding="utf-8") as f:
            f.write("// Written by tools/make_crew_walks.py; edit that and re-run it.\n")
            f.write(json.dumps(doc, indent=None).replace(', {"at"', ',\n  {"at"').replace('[{"at"', '[\n  {"at"') + "\n")


SPAWN = (-10.5, -0.3, 90)
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "crew_walks")


DOOR_AT = {(-8, 1): 1, (0, 1): 2, (8, 1): 3, (-8, -1): 4, (0, -1): 5, (8, -1): 6}


def open_door(r, x, side, floor=0.0, door=None):
    """From the corridor in front of the door at x on the north (+1) or south (-1) side; a door
    the house has already opened is left open."""
    r.go(x, side * 0.5)
    door = door or "door_%s%d" % ("u" if floor else "g", DOOR_AT[(x, side)])
    if r.ask(("@%s:Door" % door, "state"))[0] != 0:
        return
    r.use_at(x, floor + 1.2, side * 1.5, floor, then=1.0)


def to_upper(r):
    """From the ground corridor's east end up the stairs onto the upper corridor."""
    r.path((11.0, -0.75), (16.9, -0.75), (16.9, 0.75), (11.0, 0.75))


def to_ground(r):
    r.path((11.5, 0.75), (16.9, 0.75), (16.9, -0.75), (11.0, -0.75))


def slot(k):
    return (k % 3 - 1) * 0.3, UP + 1.25 + (1 - k // 3) * 0.3


def ending9():
    r = Route(*SPAWN, difficulty=1, ghost=True)
    # As a newcomer would: the crew's first note in their base, then the house's papers in the archive.
    open_door(r, -8, 1)
    r.path((-8, 3.0), (-7.7, 5.9))
    r.use_at(-8.3, 0.77, 7.0, then=1.0)
    r.tap(0, -320, then=0.5)  # the note reader's Close
    r.path((-8, 3.0), (-8, 0.5))
    open_door(r, -8, -1)
    r.path((-8, -2.6))
    r.use_at(-8, 0.73, -3.6, then=1.0)
    r.tap(0, -320, then=0.5)
    r.path((-8, -0.5), (0, -0.3))
    # The chapel: the first and the last candle; the reliquary's key.
    open_door(r, 8, 1)
    r.path((8, 3.0), (8, 6.2))
    r.use_at(6.9, 1.12, 7.1)
    r.use_at(8.1, 1.12, 7.1, then=1.2)
    r.use_at(9, 1.1, 7.4)
    r.probe("@player:Inventory", "CurrentItemID")
    # The lion hall: the first lock.
    r.path((8, 3.0), (8, 0), (0, -0.5))
    open_door(r, 0, -1)
    r.path((0, -3.0), (0, -5.3))
    r.probe("@player", "position")
    r.use_at(-0.55, 0.7, -6.48, then=0.8)
    r.probe("@camera", "rotation")
    # Upstairs, the study's keypad and door, the sliding blocks, the safe.
    r.path((0, -3.0), (0, -0.5), (5, -0.75))
    to_upper(r)
    r.go(1.0, 0.5)
    r.use_at(1.0, UP + 1.3, 1.38, UP, then=0.5)
    r.keypad("2906")
    r.wait(1.0)
    r.probe("@door_u2:Door", "locked")
    r.go(0, 0.5)
    open_door(r, 0, 1, UP)
    r.path((0, 3.0), (0, 6.6))
    for k in (3, 4, 5, 2, 1, 4, 5, 8):
        x, y = slot(k)
        r.use_at(x, y, 7.6, UP, then=0.3)
    r.wait(1.0)
    r.path((1.4, 6.7), (2.8, 6.8))
    r.use_at(2.8, UP + 1.0, 7.8, UP)
    r.probe("@player:Inventory", "CurrentItemID")
    # Down to the lion: the second lock; the lighter in the alcove.
    r.path((1.4, 6.6), (0, 5), (0, 3.0), (0, 0.75), (5, 0.75))
    to_ground(r)
    r.path((0, -0.5), (0, -3.0), (0, -5.3))
    r.use_at(0.55, 0.7, -6.48, then=3.0)
    r.go(0, -6.6)
    r.use_at(0, 1.1, -7.75)
    r.probe("@player:Inventory", "CurrentItemID")
    # The boiler room: the lighter on the ice, the library key.
    r.path((0, -3.0), (0, -0.5), (8, -0.5))
    open_door(r, 8, -1)
    r.path((8, -3.0), (8, -5.2))
    r.use_at(9, 0.6, -6.5, then=2.0)
    r.use_at(9, 0.15, -6.5)
    r.probe("@player:Inventory", "CurrentItemID")
    # Upstairs: the key unlocks the library, a second touch opens it.
    r.path((8, -3.0), (8, -0.5), (11.0, -0.75))
    to_upper(r)
    open_door(r, -8, 1, UP)
    r.use_at(-8, UP + 1.2, 1.5, UP, then=1.0)
    r.probe("@door_u1:Door", "state")
    # Down to the kitchen for the salt.
    r.path((5, 0.75))
    to_ground(r)
    open_door(r, 0, 1, door="door_g2")
    r.path((0, 3.0), (-2.5, 6.6))
    r.use_at(-2.5, 0.9, 7.5)
    r.probe("@player:Inventory", "CurrentItemID")
    # Into the library: the ghost wakes; the salt thrown down in its way.
    r.path((0, 3.0), (0, 0.5), (11.0, -0.75))
    to_upper(r)
    r.path((-8, 0.75), (-8, 2.8))
    r.face(-10.5, 6.5)
    r.press("Drop", then=6.0)
    # Back down for the lighter where the library key's pickup let it fall.
    r.path((-8, 0.75), (5, 0.75))
    to_ground(r)
    r.path((8, -0.5), (8, -3.0))
    lx, ly, lz = r.ask(("@lighter", "position"))[0]
    r.go(lx, lz + 1.0)
    r.use_at(lx, ly, lz)
    r.probe("@player:Inventory", "CurrentItemID")
    # The book.
    r.path((8, -3.0), (8, -0.5), (11.0, -0.75))
    to_upper(r)
    r.path((-8, 0.75), (-8, 3.0), (-8, 4.7))
    r.use_at(-8, UP + 0.95, 5.8, UP, then=6.0)
    r.write(os.path.join(OUT, "crew_ending9.json"))


def ending8():
    r = Route(*SPAWN, difficulty=1)
    r.go(-11.1, 1.0)
    r.use_at(-11.85, 1.3, 1.0, then=0.5)
    r.keypad("0413")
    r.wait(1.0)
    r.go(-11.3, 0)
    r.use_at(-12, 1.2, 0, then=1.0)
    # The porch's gate asks first: a second use within its seconds opens it onto the way out.
    r.go(-15.1, 0)
    r.use_at(-15.8, 1.2, 0, then=1.0)
    r.use_at(-15.8, 1.2, 0, then=0.5)
    r.go(-17.2, 0, sync=False)
    r.wait(2.0)
    r.write(os.path.join(OUT, "crew_ending8.json"))


def game_over():
    """On hard the player walks into the hall and waits there; the entity takes all three lives."""
    r = Route(*SPAWN, difficulty=2)
    r.go(-6, -0.3)
    r.wait(450.0)
    r.write(os.path.join(OUT, "crew_game_over.json"))


os.makedirs(OUT, exist_ok=True)
ending9()
ending8()
game_over()
