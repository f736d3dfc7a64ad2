#!/usr/bin/env python3
"""Turns a route (places to walk to, things to look at, buttons to press or
touch) into a simulator script that plays only as a player would: the stick
(`axis`), the look field (`pointer` drags) and the on-screen buttons
(`press`, `pointer`). See docs/sim.md, "Walkthroughs".

    python3 tools/walk_route.py [--horror build/horror] ROUTE.route.json...

Each route is played while it is written: before each leg the helper runs the
script so far in `horror sim` with probes of the player's place and heading
(and of the rectangle of a button to touch), so the legs start from where the
player really stands, and a level that changes moves the legs with it.

A route file:
  {"scene": "0", "out": "hospital_win.json", "prefs": {...},
   "player": "@player", "camera": "@camera", "lookField": "@look_field",
   "speed": 2.6, "turnRate": 0.8333,
   "route": [{"wait": 2}, {"click": "@playButton"}, {"walk": [-10, 0.4]},
             {"face": 0, "pitch": 27}, {"look": [x, y, z]}, {"press": "Interact"},
             {"click": "@welcomeClose", "ifShown": true}, ...]}
speed: the player's walk speed (m/s); turnRate: degrees a pixel of drag turns
(the sensitivity / 60 on a 1280-pixel-wide screen).
"""
import argparse
import json
import math
import os
import subprocess
import sys
import tempfile

DT = 0.02


class Writer:
    def __init__(self, route, horror, base):
        self.r = route
        self.horror = horror
        self.base = base
        self.dt = route.get("dt", DT)
        self.steps = []
        self.frame = 1  # the next free frame
        self.field_centre = None

    def at(self, frame):
        # The middle of the frame's time: the step lands in that frame whatever the rounding.
        return round((frame - 0.5) * self.dt, 4)

    def add(self, step, frames=1):
        s = {"at": self.at(self.frame)}
        s.update(step)
        self.steps.append(s)
        self.frame += frames

    def wait(self, seconds):
        self.frame += int(round(seconds / self.dt))

    def script(self, extra=()):
        out = {"dt": self.dt, "seed": self.r.get("seed", 1)}
        if "prefs" in self.r:
            out["prefs"] = self.r["prefs"]
        out["steps"] = self.steps + list(extra)
        return out

    def probe(self, probes, may_miss=False):
        """Runs the script so far and returns the probes' values at the next frame
        (None for each, with `may_miss`, when a probe's object is not there)."""
        at = self.at(self.frame)
        extra = [{"at": at, "probe": t, "field": f} for t, f in probes]
        with tempfile.TemporaryDirectory() as tmp:
            sp = os.path.join(tmp, "s.json")
            tp = os.path.join(tmp, "t.jsonl")
            with open(sp, "w") as f:
                json.dump(self.script(extra), f)
            cmd = [self.horror, "sim", self.r["scene"], "--script", sp, "--trace", tp, "--quiet",
                   "--seconds", str(at + 2 * self.dt)]
            if "content" in self.r:
                cmd += ["--content", os.path.join(self.base, self.r["content"])]
            subprocess.run(cmd, check=False, stderr=subprocess.DEVNULL if may_miss else None)
            values = {}
            scenes = []
            with open(tp) as f:
                for line in f:
                    ev = json.loads(line)
                    if ev.get("ev") == "probe":
                        values[(ev["target"], ev["field"])] = ev["value"]
                    if ev.get("ev") == "scene":
                        scenes.append("%s at %.2f s" % (ev["name"], ev["t"]))
        missing = [p for p in probes if p not in values]
        if missing and may_miss:
            return [values.get(p) for p in probes]
        if missing:
            sys.exit("walk_route: no probe of %s at %.2f s; scenes: %s" % (missing, at, ", ".join(scenes)))
        return [values[p] for p in probes]

    def pose(self):
        pos, rot, cam = self.probe([(self.r["player"], "position"), (self.r["player"], "rotation"),
                                    (self.r["camera"], "rotation")])
        return pos, norm(rot[1]), norm(cam[0])

    def centre(self, target):
        (x, y, w, h), = self.probe([(target, "screenRect")])
        return [round(x + w / 2, 1), round(y + h / 2, 1)]

    def drag(self, dyaw, dpitch):
        """Turns by dragging on the look field: right turns right, up looks up."""
        rate = self.r["turnRate"]
        if self.field_centre is None:
            self.field_centre = self.centre(self.r["lookField"])
        x0, y0 = self.field_centre
        # Long turns in several strokes, as a thumb would.
        strokes = max(1, int(math.ceil(max(abs(dyaw), abs(dpitch)) / rate / 300)))
        for _ in range(strokes):
            dx = dyaw / rate / strokes
            dy = -dpitch / rate / strokes
            self.add({"pointer": "down", "id": 1, "pos": [x0, y0]})
            self.add({"pointer": "drag", "id": 1, "pos": [round(x0 + dx, 2), round(y0 + dy, 2)]})
            # The look field reads the finger in the frame steps after the interface moved it.
            self.add({"pointer": "up", "id": 1, "pos": [round(x0 + dx, 2), round(y0 + dy, 2)]}, 4)

    def face(self, yaw=None, pitch=None):
        for _ in range(3):
            _, cyaw, cpitch = self.pose()
            dyaw = norm(yaw - cyaw) if yaw is not None else 0
            dpitch = (pitch - cpitch) if pitch is not None else 0
            if abs(dyaw) < 0.5 and abs(dpitch) < 0.5:
                return
            self.drag(dyaw, dpitch)

    def walk(self, target):
        speed = self.r["speed"]
        for _ in range(4):
            pos, yaw, _ = self.pose()
            dx, dz = target[0] - pos[0], target[1] - pos[2]
            dist = math.hypot(dx, dz)
            if dist < 0.12:
                return
            heading = math.degrees(math.atan2(dx, dz))
            if abs(norm(heading - yaw)) > 0.5:
                self.drag(norm(heading - yaw), 0)
            frames = max(1, int(round(dist / speed / self.dt)))
            self.add({"axis": "Vertical", "value": 1}, frames)
            self.add({"axis": "Vertical", "value": 0}, 5)
        pos, _, _ = self.pose()
        sys.exit("walk_route: cannot reach %s (stopped at %s): something is in the way" % (target, pos))

    def look(self, point):
        (cam,) = self.probe([(self.r["camera"], "position")])
        dx, dy, dz = point[0] - cam[0], point[1] - cam[1], point[2] - cam[2]
        yaw = math.degrees(math.atan2(dx, dz))
        pitch = -math.degrees(math.atan2(dy, math.hypot(dx, dz)))
        self.face(yaw, pitch)

    def click(self, target):
        x, y = self.centre(target)
        self.add({"pointer": "down", "id": 0, "pos": [x, y]})
        self.add({"pointer": "up", "id": 0, "pos": [x, y]}, 3)

    def run(self):
        for leg in self.r["route"]:
            if "wait" in leg:
                self.wait(leg["wait"])
            elif "press" in leg:
                self.add({"press": leg["press"]}, 3)
            elif "click" in leg:
                # "ifShown": a message that may or may not be up (a first launch's welcome).
                if leg.get("ifShown") and not self.probe([(leg["click"], "activeInHierarchy")], may_miss=True)[0]:
                    continue
                self.click(leg["click"])
            elif "walk" in leg:
                self.walk(leg["walk"])
            elif "face" in leg or "pitch" in leg:
                self.face(leg.get("face"), leg.get("pitch"))
            elif "look" in leg:
                self.look(leg["look"])
            elif "stick" in leg:
                # The stick held for a while, as it is ([vertical, seconds]): walking on without aiming.
                value, seconds = leg["stick"]
                self.add({"axis": "Vertical", "value": value}, int(round(seconds / self.dt)))
                self.add({"axis": "Vertical", "value": 0}, 5)
            else:
                sys.exit("walk_route: unknown leg %s" % json.dumps(leg))
        # The stick at rest at the end, so the run lasts through the last wait.
        self.add({"axis": "Vertical", "value": 0})
        return self.script()


def norm(a):
    a = math.fmod(a, 360.0)
    if a > 180:
        a -= 360
    if a <= -180:
        a += 360
    return a


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--horror", default=os.path.join(os.path.dirname(__file__), "..", "build", "horror"))
    ap.add_argument("routes", nargs="+")
    a = ap.parse_args()
    for path in a.routes:
        with open(path) as f:
            route = json.load(f)
        base = os.path.dirname(os.path.abspath(path))
        script = Writer(route, a.horror, base).run()
        out = os.path.join(base, route["out"])
        with open(out, "w") as f:
            f.write("// Written by tools/walk_route.py from %s; edit the route and run it again.\n"
                    % os.path.basename(path))
            f.write('{"dt": %s, "seed": %s,%s\n "steps": [\n' % (
                script["dt"], script["seed"],
                ' "prefs": %s,' % json.dumps(script["prefs"]) if "prefs" in script else ""))
            f.write(",\n".join("  " + json.dumps(s) for s in script["steps"]))
            f.write("\n]}\n")
        print("%s: %d steps, %.1f s" % (out, len(script["steps"]),
                                        script["steps"][-1]["at"] if script["steps"] else 0))


if __name__ == "__main__":
    main()
