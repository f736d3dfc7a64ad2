#!/usr/bin/env python3
"""Writes the prison's input-only walkthroughs for the simulator (docs/sim.md):

    tests/fixtures/prison/win_script.json    from cell 1 to the yard, every puzzle on the way
    tests/fixtures/prison/lose_script.json   on normal, out into the hall until the warden has
                                             taken every life
    tests/fixtures/prison/lost_run_script.json  the hospital on normal (run it on build index 2),
                                             walked into its stalker until the last life is
                                             gone: the patient wakes in the prison

A route is a list of moves turned into the steps a player's hands make: the stick ("Vertical"
axis) for walking, drags on the look area for turning and looking up or down, taps on the screen's
buttons (the keypad, the note's Close), presses of "Interact". Turning and walking are worked out
from the player's speed and the look sensitivity, so the route is written in the chapter's own
coordinates. Only press, axis and pointer steps are written (and probes, which only read).

    python3 tools/prison_walk.py
"""
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "fixtures", "prison")

DT = 0.02
SCREEN = (1280, 720)
WALK_SPEED = 2.6                    # PlayerController.walkSpeed, m/s
DEG_PER_PX = 50.0 / 60.0            # "Sensitivity" 50 on a 1280 px wide screen
LOOK_AT = (900.0, 360.0)            # a point of the look area (the right 60 % of the screen)
UI_SCALE = SCREEN[1] / 1080.0       # the canvas's 1920 x 1080 reference at 1280 x 720


def ui_point(x, y):
    """A point given from the screen's centre in the canvas's reference pixels, on the screen."""
    return [round(SCREEN[0] / 2 + x * UI_SCALE, 1), round(SCREEN[1] / 2 + y * UI_SCALE, 1)]


# The keypad's keys (tools/make_prison.py): a 3 x 4 grid, 0 below the 8; the note's Close button.
def key_point(digit):
    col, row = (1, 3) if digit == 0 else ((digit - 1) % 3, (digit - 1) // 3)
    return ui_point(-150 + col * 150, 380 - 190 - row * 130)


NOTE_CLOSE = ui_point(0, -400 + 40 + 40)


class Route:
    def __init__(self, start, yaw, at=3.3):
        self.x, self.z = start
        self.yaw = yaw
        self.t = at
        self.steps = []

    def step(self, **kw):
        self.steps.append(dict({"at": round(self.t, 3)}, **kw))

    def wait(self, s):
        self.t += s

    def drag(self, dx, dy):
        self.step(pointer="down", id=1, pos=list(LOOK_AT))
        self.wait(0.06)
        self.step(pointer="drag", id=1, pos=[round(LOOK_AT[0] + dx, 2), round(LOOK_AT[1] + dy, 2)])
        self.wait(0.06)
        self.step(pointer="up", id=1, pos=[round(LOOK_AT[0] + dx, 2), round(LOOK_AT[1] + dy, 2)])
        self.wait(0.06)

    def face(self, yaw):
        turn = (yaw - self.yaw + 180) % 360 - 180
        if abs(turn) > 1e-6:
            self.drag(turn / DEG_PER_PX, 0)
        self.yaw = yaw

    def look(self, down):
        """Looks down by `down` degrees (up when negative)."""
        self.drag(0, -down / DEG_PER_PX)

    def to(self, x, z):
        dx, dz = x - self.x, z - self.z
        d = math.hypot(dx, dz)
        if d < 1e-6:
            return
        self.face(round(math.degrees(math.atan2(dx, dz)), 4))
        frames = round(d / WALK_SPEED / DT)
        self.step(axis="Vertical", value=1)
        self.wait(frames * DT)
        self.step(axis="Vertical", value=0)
        self.wait(0.1)
        self.x, self.z = x, z

    def use(self, settle=0.2):
        self.step(press="Interact")
        self.wait(settle)

    def use_at(self, yaw, down, settle=0.2):
        """Turns to `yaw`, looks down by `down` degrees, uses what is there and looks level again."""
        self.face(yaw)
        if down:
            self.look(down)
        self.use(settle)
        if down:
            self.look(-down)

    def ride_lift(self):
        """From the lift room's doorway to its button, and the ride to the other storey."""
        self.to(10, 4.6)
        self.to(12.9, 4.6)
        self.use_at(90, 18, 3.0)
        self.x, self.z = 10, 4.6

    def tap(self, pos):
        self.step(pointer="down", id=2, pos=pos)
        self.wait(0.06)
        self.step(pointer="up", id=2, pos=pos)
        self.wait(0.1)

    def probe(self, target, field):
        self.step(probe=target, field=field)

    def write(self, name, prefs=None, seconds_after=2.0):
        doc = {"dt": DT, "seed": 1, "lang": "en", "screen": list(SCREEN)}
        if prefs:
            doc["prefs"] = prefs
        doc["steps"] = self.steps
        path = os.path.join(OUT, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write("// Written by tools/prison_walk.py: an input-only walkthrough of the prison.\n")
            f.write("{\n")
            head = ['  %s: %s' % (json.dumps(k), json.dumps(v)) for k, v in doc.items() if k != "steps"]
            f.write(",\n".join(head) + ',\n  "steps": [\n')
            f.write(",\n".join("    " + json.dumps(s) for s in self.steps))
            f.write("\n  ]\n}\n")
        return round(self.t + seconds_after, 1)


UP = 3.5
# The screen wall west of the hall's door (x -1.6..-1.4, z -1..1): the way round it by its south end.
AROUND_SCREEN = [(-2.2, -0.4), (-1.9, -1.45), (-0.8, -1.45), (-0.8, 0)]


def east_through_the_screen(r):
    """From the hall's west end round the screen wall to the hall's door (not yet opened)."""
    for p in AROUND_SCREEN:
        r.to(*p)


def to_the_page(r):
    """From cell 1, out into the hall, along it to the lit cell 3 and the page on its bench."""
    r.use(1.0)                       # cell 1's door
    r.to(-11.5, 0)
    r.to(-1.5, 1.45)
    r.use_at(0, 0, 1.0)              # cell 3's door
    r.to(-1.5, 4.6)
    r.to(-3.1, 4.6)
    r.face(0)
    r.look(40)
    r.use(0.5)                       # the page with the code
    r.probe("@note_system", "activeInHierarchy")
    r.tap(NOTE_CLOSE)
    r.look(-40)


def win():
    r = Route((-11.5, 4.2), 180)
    to_the_page(r)
    r.to(-1.5, 4.6)
    r.to(-1.5, 1.45)
    r.to(-7.8, 0)
    r.to(-7.8, -0.9)
    r.face(180)
    r.look(18)
    r.use(0.3)                       # the keypad
    for d in (3, 0, 7, 1):
        r.tap(key_point(d))
    r.wait(1.0)
    r.probe("@door_guard:Door", "locked")
    r.look(-18)
    r.to(-9, -0.9)
    r.use_at(180, 0, 1.0)            # the guard room's door
    r.to(-9, -4)
    r.to(-11.3, -5.6)
    r.use_at(180, 35)                # the cell block key
    r.probe("@player:Inventory", "CurrentItemID")
    r.to(-13.0, -4.5)
    r.use_at(270, 14)                # the breaker
    r.to(-9, -4)
    r.to(-9, 0)
    east_through_the_screen(r)
    r.use_at(90, 0, 1.0)             # the hall's door, into the warden's east end
    r.to(10, 0)
    r.use_at(0, 0, 1.0)              # the lift room's door, let go by the blackout
    r.ride_lift()                    # up
    r.probe("@player", "position")
    r.to(10, 0)
    r.to(10, -0.9)
    r.use_at(180, 0, 1.0)            # isolation cell 2
    r.to(10, -3.2)
    r.to(8.5, -4.3)
    r.face(180)
    r.look(40)
    r.use(0.5)                       # the safe's code, scratched on the crate
    r.probe("@note_system", "activeInHierarchy")
    r.tap(NOTE_CLOSE)
    r.look(-40)
    r.to(10, -3.2)
    r.to(10, 0)
    r.to(1, 0)
    r.use_at(0, 0, 0.5)              # the office door takes the cell block key
    r.use(1.0)
    r.to(1, 3.0)
    r.to(-0.9, 5.2)
    r.face(0)
    r.look(15)
    r.use(0.3)                       # the safe's keypad
    for d in (5, 2, 8, 6):
        r.tap(key_point(d))
    r.wait(1.6)                      # it swings open
    r.probe("@safe_door:Door", "locked")
    r.look(-15)
    r.to(-1.5, 4.9)
    r.use_at(0, 23)                  # the yard key
    r.probe("@player:Inventory", "CurrentItemID")
    r.to(1, 3.0)
    r.to(1, 0)
    r.to(10, 0)
    r.ride_lift()                    # down
    r.to(10, 0)
    r.to(13.0, 0)
    r.use_at(90, 0, 1.8)             # the yard gate
    r.to(19, 0)
    r.probe("@win_panel", "activeInHierarchy")
    return r.write("win_script.json")


def code():
    """The first minute out of the cell: the locked doors on the way tried (cell 2, the guard room's),
    then the page in cell 3 read, and a wait in the cell there; a test runs it over seeds and
    difficulties and looks for a catch."""
    r = Route((-11.5, 4.2), 180)
    r.use(1.0)                       # cell 1's door
    r.to(-11.5, 0)
    r.to(-9, 0)
    r.use_at(180, 0, 0.5)            # the guard room's door: locked, and says why
    r.probe("@message:Label", "text")
    r.wait(3.6)
    r.to(-6.5, 0)
    r.use_at(0, 0, 0.5)              # cell 2's door: padlocked, and says so
    r.probe("@message:Label", "text")
    r.to(-1.5, 1.45)
    r.use_at(0, 0, 1.0)              # cell 3's door
    r.to(-1.5, 4.6)
    r.to(-3.1, 4.6)
    r.face(0)
    r.look(40)
    r.use(0.5)                       # the page with the code
    r.probe("@note_system", "activeInHierarchy")
    r.tap(NOTE_CLOSE)
    r.look(-40)
    r.to(-1.5, 4.6)
    r.to(-1.5, 1.45)
    r.to(-7.8, 0)                    # back along the hall to the keypad
    return r


def guard():
    """The code route on to the guard room: the code typed on the keypad, its door opened, the
    room stepped into and searched (the log read, the cell block key taken); a test runs it over
    seeds and difficulties and looks for a catch."""
    r = code()
    r.to(-7.8, -0.9)
    r.face(180)
    r.look(18)
    r.use(0.3)                       # the keypad
    for d in (3, 0, 7, 1):
        r.tap(key_point(d))
    r.wait(1.0)
    r.probe("@door_guard:Door", "locked")
    r.look(-18)
    r.to(-9, -0.9)
    r.use_at(180, 0, 1.0)            # the guard room's door
    r.to(-9, -4)
    r.wait(2.0)                      # a look round the room
    r.to(-10.5, -5.9)
    r.face(180)
    r.look(40)
    r.use(0.5)                       # the guard's log on the desk
    r.probe("@note_system", "activeInHierarchy")
    r.tap(NOTE_CLOSE)
    r.look(-40)
    r.to(-11.3, -5.6)
    r.use_at(180, 35)                # the cell block key
    r.probe("@player:Inventory", "CurrentItemID")
    return r


def lose():
    # On normal: out of the cell, along the hall and through its door into the warden's east end,
    # where he stands in the hall; after each catch the respawn in cell 1 walks him out again (the
    # doors stay open), at the times of the respawns, until the warden has taken the last life.
    r = Route((-11.5, 4.2), 180)
    r.use(1.0)
    r.to(-11.5, 0)
    east_through_the_screen(r)
    r.use_at(90, 0, 1.0)             # the hall's door
    for respawn in LOSE_RESPAWNS:
        r.to(7.5, 0)
        r.t = max(r.t, respawn)
        r.x, r.z, r.yaw = -11.5, 4.2, 180
        r.to(-11.5, 0)
        east_through_the_screen(r)
    r.to(7.5, 0)
    return r.write("lose_script.json", prefs={"Dificuldade": 1})


# When the player has control again after the lose route's first and second catches (seconds of
# the script, seed 1): measured by running it (the trace's lives_count texts, plus the lives
# screen's 3 s); measure again when the level or the warden changes.
LOSE_RESPAWNS = [27.0, 49.5]


# When the player has control again after the lost run's first and second catches (seconds of the
# script, seed 1), measured as LOSE_RESPAWNS are; measure again when the hospital or its stalker changes.
LOST_RUN_RESPAWNS = [21.9, 50.9]


def lost_run():
    # The hospital: down the corridor and into the stalker's room, where it takes each life in turn.
    r = Route((-17, 0), 90)
    for respawn in [t for t in LOST_RUN_RESPAWNS if t] + [None]:
        r.to(7, 0)
        r.to(7, -4.5)
        if respawn is None:
            break
        r.t = max(r.t, respawn)
        r.x, r.z, r.yaw = -17, 0, 90
    return r.write("lost_run_script.json", prefs={"Dificuldade": 1})


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    print("win: %.1f s" % win())
    print("code: %.1f s" % code().write("code_script.json", prefs={"Dificuldade": 1}, seconds_after=30.0))
    print("guard: %.1f s" % guard().write("guard_script.json", prefs={"Dificuldade": 1}, seconds_after=30.0))
    print("lose: %.1f s" % lose())
    print("lost run: %.1f s" % lost_run())
