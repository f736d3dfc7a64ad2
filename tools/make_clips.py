#!/usr/bin/env python3
"""Writes the threats' animator files content/anim/*.json: their parameters, states, transitions and the
clips that move the figures' 17-bone skeleton (docs/animation.md, "The threats' animators").

Every clip keys the rotation of all 17 bones and the position of "Body" (the figure root: crouch, bob,
lunge), so no state inherits a pose from the one before. The walk and run cycles are made from the
skeleton's leg lengths: the stance foot is held on the ground by solving the leg for it, so that it moves
back under the figure at the clip's own ground speed; their states play at the agent's speed through the
"Speed" parameter (state speed = 1 / ground speed). The joint positions come from
content/models/figures/skeletons.json when the figure tool has written it, else from the defaults of a
1.8 m figure; rerun this tool when the skeletons change:

    python3 tools/make_clips.py [--skeletons FILE] [--out DIR]

(--skeletons and --out try other joints without touching the shipped files.)
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_kit import layout  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
ANIM = os.path.join(ROOT, "content", "anim")
SKELETONS = os.path.join(ROOT, "content", "models", "figures", "skeletons.json")

# ---- the skeleton ---------------------------------------------------------------------------------

BONES = ["Hips", "Spine", "Chest", "Neck", "Head", "UpperArmL", "ForearmL", "HandL", "UpperArmR", "ForearmR", "HandR",
         "ThighL", "ShinL", "FootL", "ThighR", "ShinR", "FootR"]
PARENT = {"Hips": None, "Spine": "Hips", "Chest": "Spine", "Neck": "Chest", "Head": "Neck",
          "UpperArmL": "Chest", "ForearmL": "UpperArmL", "HandL": "ForearmL",
          "UpperArmR": "Chest", "ForearmR": "UpperArmR", "HandR": "ForearmR",
          "ThighL": "Hips", "ShinL": "ThighL", "FootL": "ShinL", "ThighR": "Hips", "ShinR": "ThighR", "FootR": "ShinR"}

# A 1.8 m figure, used until the figure tool writes its skeletons (R mirrors L in x).
DEFAULT_JOINTS = {"Hips": [0, 0.95, 0], "Spine": [0, 1.08, -0.01], "Chest": [0, 1.30, -0.01], "Neck": [0, 1.50, -0.02],
                  "Head": [0, 1.60, 0], "UpperArmL": [-0.19, 1.45, -0.02], "ForearmL": [-0.22, 1.17, -0.04],
                  "HandL": [-0.24, 0.92, -0.02], "ThighL": [-0.09, 0.92, 0], "ShinL": [-0.10, 0.50, 0],
                  "FootL": [-0.10, 0.08, -0.03]}
for _b in list(DEFAULT_JOINTS):
    if _b.endswith("L"):
        _x, _y, _z = DEFAULT_JOINTS[_b]
        DEFAULT_JOINTS[_b[:-1] + "R"] = [-_x, _y, _z]


def path(bone):
    parts = []
    b = bone
    while b:
        parts.append(b)
        b = PARENT[b]
    return "Body/" + "/".join(reversed(parts))


def load_skeletons(file=SKELETONS):
    """{figure: joints} for the four figures: skeletons.json where it names the figure, else the defaults."""
    found = {}
    if os.path.exists(file):
        with open(file, encoding="utf-8") as f:
            found = json.load(f)
    out = {}
    for fig in ("stalker", "chainsaw", "entity", "ghost"):
        joints = dict(DEFAULT_JOINTS)
        joints.update((found.get(fig) or {}).get("joints") or {})
        out[fig] = joints
    return out


# ---- rotations (the engine's: Quat::Euler applies yaw, then pitch, then roll) -----------------------

def q_axis(deg, axis):
    h = math.radians(deg) * 0.5
    s = math.sin(h)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(h))


def q_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)


def q_euler(e):
    return q_mul(q_mul(q_axis(e[1], (0, 1, 0)), q_axis(e[0], (1, 0, 0))), q_axis(e[2], (0, 0, 1)))


def q_inv(q):
    return (-q[0], -q[1], -q[2], q[3])


def q_rot(q, v):
    u = (q[0], q[1], q[2])
    w = q[3]
    t = (2 * (u[1] * v[2] - u[2] * v[1]), 2 * (u[2] * v[0] - u[0] * v[2]), 2 * (u[0] * v[1] - u[1] * v[0]))
    return (v[0] + w * t[0] + u[1] * t[2] - u[2] * t[1], v[1] + w * t[1] + u[2] * t[0] - u[0] * t[2],
            v[2] + w * t[2] + u[0] * t[1] - u[1] * t[0])


def q_to_euler(q):
    """Euler degrees [pitch, yaw, roll] of q, as Quat::EulerAngles finds them (but in -180..180)."""
    x, y, z, w = q
    m02 = 2 * (x * z + w * y)
    m22 = 1 - 2 * (x * x + y * y)
    m10 = 2 * (x * y + w * z)
    m11 = 1 - 2 * (x * x + z * z)
    m12 = 2 * (y * z - w * x)
    sp = max(-1.0, min(1.0, -m12))
    return [math.degrees(math.asin(sp)), math.degrees(math.atan2(m02, m22)), math.degrees(math.atan2(m10, m11))]


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


# ---- forward kinematics ---------------------------------------------------------------------------

class Figure:
    def __init__(self, name, joints):
        self.name = name
        self.joints = joints
        self.offset = {}
        for b in BONES:
            p = PARENT[b]
            self.offset[b] = tuple(joints[b]) if p is None else sub(joints[b], joints[p])
        self.thigh = math.dist(joints["ThighL"], joints["ShinL"])
        self.shin = math.dist(joints["ShinL"], joints["FootL"])
        self.leg = self.thigh + self.shin
        self.ankle_height = joints["FootL"][1]

    def fk(self, pose, body=(0, 0, 0)):
        """World (figure-space) position and rotation of every bone for a pose {bone: euler}."""
        pos, rot = {}, {}
        for b in BONES:
            p = PARENT[b]
            local = q_euler(pose.get(b, (0, 0, 0)))
            if p is None:
                pos[b] = add(body, self.offset[b])
                rot[b] = local
            else:
                pos[b] = add(pos[p], q_rot(rot[p], self.offset[b]))
                rot[b] = q_mul(rot[p], local)
        return pos, rot

    def solve_leg(self, pose, body, side, target, foot_pitch=0.0):
        """Bends thigh (pitch, roll) and knee (pitch) of `side` so that its ankle reaches `target`; the foot
        then turns to `foot_pitch` in the figure's axes (0: flat). Returns the ankle's miss in metres."""
        th, sh, ft = "Thigh" + side, "Shin" + side, "Foot" + side
        x = list(pose.get(th, (0, 0, 0)))
        k = max(pose.get(sh, (0, 0, 0))[0], 20.0)
        u = [x[0] - k * 0.5, x[2], k]

        def ankle(v):
            p = dict(pose)
            p[th] = (v[0], 0, v[1])
            p[sh] = (v[2], 0, 0)
            return self.fk(p, body)[0][ft]

        err = 1.0
        for _ in range(60):
            a = ankle(u)
            r = sub(target, a)
            err = math.sqrt(r[0] ** 2 + r[1] ** 2 + r[2] ** 2)
            if err < 1e-5:
                break
            cols = []
            for i in range(3):
                v = list(u)
                v[i] += 0.01
                d = sub(ankle(v), a)
                cols.append((d[0] / 0.01, d[1] / 0.01, d[2] / 0.01))
            # Damped least squares: (J^T J + l I) du = J^T r.
            jtj = [[sum(cols[i][m] * cols[j][m] for m in range(3)) + (1e-8 if i == j else 0) for j in range(3)]
                   for i in range(3)]
            jtr = [sum(cols[i][m] * r[m] for m in range(3)) for i in range(3)]
            du = solve3(jtj, jtr)
            step = max(abs(d) for d in du)
            if step > 15:
                du = [d * 15 / step for d in du]
            u = [u[0] + du[0], u[1] + du[1], max(0.0, u[2] + du[2])]
        pose[th] = (u[0], 0, u[1])
        pose[sh] = (u[2], 0, 0)
        shin_rot = self.fk(pose, body)[1][sh]
        pose[ft] = tuple(q_to_euler(q_mul(q_inv(shin_rot), q_euler((foot_pitch, 0, 0)))))
        return err


def solve3(a, b):
    m = [row[:] + [b[i]] for i, row in enumerate(a)]
    for c in range(3):
        piv = max(range(c, 3), key=lambda r: abs(m[r][c]))
        m[c], m[piv] = m[piv], m[c]
        if abs(m[c][c]) < 1e-12:
            return [0, 0, 0]
        for r in range(3):
            if r != c:
                f = m[r][c] / m[c][c]
                for k in range(c, 4):
                    m[r][k] -= f * m[c][k]
    return [m[i][3] / m[i][i] for i in range(3)]


# ---- clips ----------------------------------------------------------------------------------------

def r3(v):
    return [round(float(c), 2) + 0.0 for c in v]


def r4(v):
    return [round(float(c), 4) + 0.0 for c in v]


def clip(name, length, loop, frames, events=()):
    """A clip from (time, pose, body) frames: a rotation track for every bone, a position track on Body."""
    tracks = []
    for b in BONES:
        keys = [[round(t, 4)] + r3(p.get(b, (0, 0, 0))) for t, p, _ in frames]
        tracks.append({"path": path(b), "property": "rotation", "keys": keys})
    tracks.append({"path": "Body", "property": "position",
                   "keys": [[round(t, 4)] + r4(body) for t, _, body in frames]})
    c = {"name": name, "length": round(length, 4), "loop": loop, "tracks": tracks}
    if events:
        c["events"] = [dict(e, time=round(e["time"], 4)) for e in events]
    return c


def lerp_pose(a, b, s):
    out = {}
    for k in set(a) | set(b):
        va, vb = a.get(k, (0, 0, 0)), b.get(k, (0, 0, 0))
        out[k] = tuple(va[i] + (vb[i] - va[i]) * s for i in range(3))
    return out


def smooth(s):
    return 0.5 - 0.5 * math.cos(math.pi * max(0.0, min(1.0, s)))


def keyed(fig, name, length, loop, keys, events=(), feet=True, step=0.1):
    """A clip through key poses [(time, pose, body)], eased between keys and sampled every `step` s; with
    `feet` the legs are solved each sample so the feet stay where they stand at rest."""
    frames = []
    n = max(1, int(round(length / step)))
    for i in range(n + 1):
        t = length * i / n
        j = 0
        while j + 1 < len(keys) and keys[j + 1][0] <= t:
            j += 1
        if j + 1 < len(keys):
            t0, p0, b0 = keys[j]
            t1, p1, b1 = keys[j + 1]
            s = smooth((t - t0) / (t1 - t0)) if t1 > t0 else 1.0
        else:
            t0, p0, b0 = keys[j]
            p1, b1, s = p0, b0, 0.0
        pose = lerp_pose(p0, p1, s)
        body = tuple(b0[k] + (b1[k] - b0[k]) * s for k in range(3))
        if feet:
            plant(fig, pose, body)
        frames.append((t, pose, body))
    return clip(name, length, loop, frames, events)


def plant(fig, pose, body, spread=0.0):
    """Solves both legs so the ankles stand where they stand at rest (feet flat)."""
    for side in "LR":
        j = fig.joints["Foot" + side]
        sign = -1 if side == "L" else 1
        miss = fig.solve_leg(pose, body, side, (j[0] + sign * spread, fig.ankle_height, j[2]))
        if miss > 0.005:
            raise SystemExit("%s: the %s foot cannot stand there (misses by %.3f m)" % (fig.name, side, miss))


# Where in a cycle the left foot lands (the right lands half a cycle later).
LAND = 0.125


def gait(fig, name, g, events=True):
    """A locomotion cycle: the left foot lands at LAND of the cycle, the right half a cycle later. Each foot is on the ground
    for `stance` of the cycle and moves back under the figure at the ground speed `stride / length`; between
    stances it swings forward, lifted by `lift`. Returns (clip, ground speed at speed 1)."""
    T = g["length"]
    leg = fig.leg
    stride = g["stride"] * leg  # the distance the figure covers in one cycle (two steps)
    beta = g["stance"]
    reach = stride * beta  # how far a stance foot travels back under the hip
    speed = stride / T
    frames = []
    n = g.get("samples", 40)
    worst = 0.0
    land = LAND
    for i in range(n + 1):
        t = T * i / n
        ph = t / T
        pose = {}
        w = 2 * math.pi * (ph - land)  # 0 where the left foot lands
        # The body: bob twice a cycle (highest at mid-stance for a walk, lowest for a run: "bob" < 0), and
        # a sway over the stance foot.
        mid = 2 * math.pi * beta / 2
        bob = g["bob"] * math.cos(2 * (w - mid))
        body = (-g.get("sway", 0.0) * math.cos(w - mid), g["height"] * leg + bob, 0.0)
        pose["Hips"] = (g["lean"], g["twist"] * math.cos(w), g.get("hip_roll", 0.0) * math.cos(w - mid))
        pose["Spine"] = (g["spine"], -g["twist"] * 0.6 * math.cos(w), 0)
        pose["Chest"] = (g["chest"] + g.get("breath", 0.0) * math.cos(2 * w), -g["twist"] * 0.8 * math.cos(w), 0)
        pose["Neck"] = (g.get("neck", 0.0), g["twist"] * 0.4 * math.cos(w), 0)
        pose["Head"] = (g.get("head", 0.0), g["twist"] * 0.6 * math.cos(w) + g.get("head_yaw", 0.0),
                        g.get("head_roll", 0.0))
        for side, off in (("L", 0.0), ("R", math.pi)):
            sign = -1 if side == "L" else 1
            # The arm swings against the leg of its side: back while that leg is forward.
            arm = g["arm_swing"] * math.cos(w - off)
            hold = g.get("hold" + side)
            if hold:
                pose["UpperArm" + side] = hold[0]
                pose["Forearm" + side] = hold[1]
                pose["Hand" + side] = hold[2]
            else:
                pose["UpperArm" + side] = (g["arm"] + arm, 0, sign * g["arm_out"])
                pose["Forearm" + side] = (-(g["elbow"] + g["elbow_swing"] * (1 - math.cos(w - off)) * 0.5), 0, 0)
                pose["Hand" + side] = (g.get("wrist", 0.0), 0, 0)
        targets = {}
        for side, off in (("L", land), ("R", land + 0.5)):
            p = (ph - off) % 1.0
            j = fig.joints["Foot" + side]
            base_z = j[2] + g.get("foot_ahead", 0.0) * leg
            if p < beta:
                s = p / beta
                z = base_z + reach / 2 - reach * s
                y = fig.ankle_height
                pitch = 0.0
            else:
                s = (p - beta) / (1 - beta)
                z = base_z - reach / 2 + reach * smooth(s)
                y = fig.ankle_height + g["lift"] * leg * math.sin(math.pi * s) ** 1.5
                pitch = g.get("toe", 20.0) * math.sin(math.pi * s) * (1 - s)
            # The swing knee leads: start the solve bent.
            pose["Shin" + side] = (60.0 if p >= beta else 10.0, 0, 0)
            targets[side] = ((j[0] * g.get("narrow", 1.0), y, z), pitch, p < beta)
        for side in "LR":
            target, pitch, stance = targets[side]
            miss = fig.solve_leg(pose, body, side, target, pitch)
            if stance:
                worst = max(worst, miss)
        frames.append((t, pose, body))
    if worst > 0.003:
        raise SystemExit("%s %s: the stance foot misses the ground by %.3f m; shorten the stride or lower the body"
                         % (fig.name, name, worst))
    ev = []
    if events:
        ev = [{"time": T * land, "call": "FootStepPlay"}, {"time": T * (land + 0.5), "call": "FootStepPlay"}]
    return clip(name, T, True, frames, ev), speed


# ---- poses ----------------------------------------------------------------------------------------

def P(**bones):
    return {k: tuple(v) for k, v in bones.items()}


def arms_down(out=4):
    return P(UpperArmL=(0, 0, -out), UpperArmR=(0, 0, out), ForearmL=(-8, 0, 0), ForearmR=(-8, 0, 0))


def merge(*poses):
    out = {}
    for p in poses:
        out.update(p)
    return out


STAND = 0.0  # the body's drop while standing, as a share of the leg (knees just off straight)


def stand_body(fig, drop=0.012, x=0.0, z=0.0):
    return (x, -drop * fig.leg, z)


# ---- the stalker ----------------------------------------------------------------------------------

STALKER_WALK = {"length": 1.1, "stride": 1.35, "stance": 0.6, "lift": 0.11, "height": -0.1, "bob": 0.012,
                "lean": 4, "twist": 5, "hip_roll": 2.5, "spine": 3, "chest": 4, "neck": 10, "head": -8, "head_roll": 4,
                "arm": 0, "arm_swing": 18, "arm_out": 5, "elbow": 12, "elbow_swing": 10, "sway": 0.012,
                "foot_ahead": 0.02}
STALKER_RUN = {"length": 0.72, "stride": 2.6, "stance": 0.38, "lift": 0.2, "height": -0.18, "bob": -0.015,
               "lean": 14, "twist": 8, "hip_roll": 2, "spine": 6, "chest": 6, "neck": 6, "head": -14,
               "arm": -10, "arm_swing": 40, "arm_out": 8, "elbow": 65, "elbow_swing": 20, "toe": 35,
               "foot_ahead": 0.03}


def stalker_clips(fig):
    rest = arms_down()
    idle = keyed(fig, "idle", 3.0, True, [
        (0.0, merge(rest, P(Spine=(2, 0, 0), Chest=(2, 0, 0), Neck=(8, 0, 0), Head=(-4, 0, 3))), stand_body(fig)),
        (1.5, merge(rest, P(Spine=(3, 0, 0), Chest=(-1, 0, 0), Neck=(9, 0, 0), Head=(-6, 4, 5),
                            UpperArmL=(-2, 0, -6), UpperArmR=(-2, 0, 6), Hips=(0, 0, 1.5))),
         stand_body(fig, 0.02, x=0.012)),
        (3.0, merge(rest, P(Spine=(2, 0, 0), Chest=(2, 0, 0), Neck=(8, 0, 0), Head=(-4, 0, 3))), stand_body(fig))])
    walk, walk_speed = gait(fig, "walk", STALKER_WALK)
    run, run_speed = gait(fig, "run", STALKER_RUN)
    # The scream: head thrown back, arms flung wide, shaking.
    wide = merge(P(UpperArmL=(-20, 0, -70), UpperArmR=(-20, 0, 70), ForearmL=(-25, 0, 0), ForearmR=(-25, 0, 0),
                   HandL=(0, 0, -15), HandR=(0, 0, 15), Chest=(-12, 0, 0), Spine=(-4, 0, 0), Neck=(-15, 0, 0),
                   Head=(-25, 0, 0)))
    shake = merge(wide, P(Head=(-30, 0, 6), Neck=(-12, 0, -3), UpperArmL=(-24, 0, -76), UpperArmR=(-16, 0, 66)))
    scream = keyed(fig, "scream", 2.0, False, [
        (0.0, rest, stand_body(fig)), (0.35, wide, stand_body(fig, 0.05)), (0.6, shake, stand_body(fig, 0.05)),
        (0.85, wide, stand_body(fig, 0.05)), (1.1, shake, stand_body(fig, 0.05)), (1.35, wide, stand_body(fig, 0.05)),
        (1.6, wide, stand_body(fig, 0.04)), (2.0, rest, stand_body(fig))])
    # Looking about, then bending to look under things, then up again: one pass in the 3 s it
    # stands at a searched point or in front of a hiding place.
    left = merge(rest, P(Chest=(0, -20, 0), Spine=(0, -10, 0), Neck=(5, -25, 0), Head=(-5, -30, 0)))
    right = merge(rest, P(Chest=(0, 20, 0), Spine=(0, 10, 0), Neck=(5, 25, 0), Head=(-5, 30, 0)))
    low = merge(P(Hips=(30, 0, 0), Spine=(22, 0, 0), Chest=(18, 0, 0), Neck=(-28, 0, 0), Head=(-22, 0, 0),
                  UpperArmL=(-50, 0, -12), UpperArmR=(-50, 0, 12), ForearmL=(-20, 0, 0), ForearmR=(-20, 0, 0)))
    low_turn = merge(low, P(Neck=(-28, 15, 0), Head=(-22, 20, 0)))
    search = keyed(fig, "search", 3.2, True, [
        (0.0, rest, stand_body(fig)), (0.45, left, stand_body(fig)), (0.8, left, stand_body(fig)),
        (1.25, right, stand_body(fig)), (1.5, right, stand_body(fig)),
        (2.0, low, stand_body(fig, 0.32, z=-0.05)), (2.45, low_turn, stand_body(fig, 0.33, z=-0.05)),
        (2.7, low, stand_body(fig, 0.32, z=-0.05)), (3.2, rest, stand_body(fig))])
    # The blow in the open: the right arm raised high, brought down at 0.5 s.
    raise_r = merge(rest, P(UpperArmR=(-165, 0, 10), ForearmR=(-40, 0, 0), Chest=(-8, -15, 0), Spine=(-3, -8, 0),
                            UpperArmL=(-20, 0, -15), Head=(2, 0, 0)))
    strike = merge(rest, P(UpperArmR=(-45, 0, 0), ForearmR=(-10, 0, 0), Chest=(18, 15, 0), Spine=(10, 8, 0),
                           Hips=(6, 0, 0), UpperArmL=(10, 0, -10), Neck=(5, 0, 0), Head=(8, 0, 0)))
    blow = keyed(fig, "blow", 1.0, False, [
        (0.0, rest, stand_body(fig)), (0.35, raise_r, stand_body(fig, 0.02)), (0.5, strike, stand_body(fig, 0.07, z=0.06)),
        (0.75, strike, stand_body(fig, 0.07, z=0.06)), (1.0, rest, stand_body(fig))],
        events=[{"time": 0.5, "call": "PlayAnimationSound"}])
    # Out of a chest: both hands raised over the open lid and brought down into it.
    both_up = merge(rest, P(UpperArmL=(-160, 0, -8), UpperArmR=(-160, 0, 8), ForearmL=(-35, 0, 0),
                            ForearmR=(-35, 0, 0), Chest=(-10, 0, 0), Neck=(8, 0, 0), Head=(10, 0, 0)))
    smash = merge(rest, P(UpperArmL=(-60, 0, -5), UpperArmR=(-60, 0, 5), ForearmL=(-15, 0, 0), ForearmR=(-15, 0, 0),
                          Hips=(20, 0, 0), Spine=(15, 0, 0), Chest=(15, 0, 0), Neck=(-10, 0, 0), Head=(5, 0, 0)))
    blow_chest = keyed(fig, "blow_chest", 1.2, False, [
        (0.0, rest, stand_body(fig)), (0.45, both_up, stand_body(fig, 0.02)),
        (0.6, smash, stand_body(fig, 0.14, z=-0.02)), (0.9, smash, stand_body(fig, 0.14, z=-0.02)),
        (1.2, rest, stand_body(fig))], events=[{"time": 0.6, "call": "PlayAnimationSound"}])
    # Out of a bed: down on bent knees, both arms reach under it, drag back, and the blow.
    reach = merge(P(Hips=(35, 0, 0), Spine=(20, 0, 0), Chest=(15, 0, 0), Neck=(-25, 0, 0), Head=(-15, 0, 0),
                    UpperArmL=(-95, 0, -10), UpperArmR=(-95, 0, 10), ForearmL=(-5, 0, 0), ForearmR=(-5, 0, 0)))
    drag = merge(P(Hips=(22, 0, 0), Spine=(12, 0, 0), Chest=(6, 0, 0), Neck=(-12, 0, 0), Head=(-8, 0, 0),
                   UpperArmL=(-35, 0, -10), UpperArmR=(-35, 0, 10), ForearmL=(-70, 0, 0), ForearmR=(-70, 0, 0)))
    raise_low = merge(drag, P(UpperArmR=(-160, 0, 12), ForearmR=(-35, 0, 0), Chest=(-2, -12, 0)))
    hit_low = merge(drag, P(UpperArmR=(-20, 0, 0), ForearmR=(-5, 0, 0), Chest=(22, 12, 0), Spine=(18, 6, 0)))
    blow_bed = keyed(fig, "blow_bed", 2.2, False, [
        (0.0, rest, stand_body(fig)), (0.5, reach, stand_body(fig, 0.40, z=-0.1)),
        (0.8, reach, stand_body(fig, 0.40, z=-0.1)), (1.2, drag, stand_body(fig, 0.28, z=-0.14)),
        (1.45, raise_low, stand_body(fig, 0.26, z=-0.12)), (1.6, hit_low, stand_body(fig, 0.32, z=-0.04)),
        (1.9, hit_low, stand_body(fig, 0.32, z=-0.04)), (2.2, drag, stand_body(fig, 0.2))],
        events=[{"time": 1.6, "call": "PlayAnimationSound"}])
    clips = [idle, walk, run, scream, search, blow, blow_chest, blow_bed]
    return clips, walk_speed, run_speed


def stalker_animator(fig):
    clips, walk_speed, run_speed = stalker_clips(fig)
    states = [{"name": "Idle", "clip": "idle"},
              {"name": "Walk", "clip": "walk", "speed": round(1 / walk_speed, 4), "speedParameter": "Speed"},
              {"name": "Run", "clip": "run", "speed": round(1 / run_speed, 4), "speedParameter": "Speed"},
              {"name": "Search", "clip": "search"},
              {"name": "agony", "clip": "scream"},
              {"name": "Hit", "clip": "blow"},
              {"name": "HitChest", "clip": "blow_chest"},
              {"name": "HitBed", "clip": "blow_bed"},
              {"name": "Struck", "clip": "idle"}]

    def hit(to, hit_id):
        return {"from": "any", "to": to, "conditions": [{"param": "HitPlayer"},
                                                        {"param": "HitID", "mode": "equals", "value": hit_id}]}

    def cond(param, mode, value=None):
        c = {"param": param, "mode": mode}
        if value is not None:
            c["value"] = value
        return c

    chasing, not_chasing = cond("Chasing", "greater", 0.5), cond("Chasing", "less", 0.5)
    walking, standing = cond("Magnitude", "greater", 0.5), cond("Magnitude", "less", 0.5)
    waits, goes = cond("Patrol", "true"), cond("Patrol", "false")
    transitions = [
        hit("Hit", 0), hit("HitChest", 1), hit("HitBed", 2),
        # Any other blow the hiding places may ask for strikes as in the open.
        {"from": "any", "to": "Hit", "conditions": [{"param": "HitPlayer"}]},
        {"from": "Hit", "to": "Struck", "exitTime": 1.0, "duration": 0.2},
        {"from": "HitChest", "to": "Struck", "exitTime": 1.0, "duration": 0.2},
        {"from": "HitBed", "to": "Struck", "exitTime": 1.0, "duration": 0.3},
        {"from": "agony", "to": "Idle", "exitTime": 1.0},
        # Standing at a searched point or a hiding place it looks about.
        {"from": "Idle", "to": "Search", "conditions": [waits], "duration": 0.3},
        {"from": "Walk", "to": "Search", "conditions": [waits], "duration": 0.3},
        {"from": "Run", "to": "Search", "conditions": [waits], "duration": 0.3},
        {"from": "Search", "to": "Run", "conditions": [goes, chasing], "duration": 0.2},
        {"from": "Search", "to": "Walk", "conditions": [goes, walking], "duration": 0.3},
        {"from": "Search", "to": "Idle", "conditions": [goes], "duration": 0.3},
        {"from": "Idle", "to": "Run", "conditions": [chasing], "duration": 0.15},
        {"from": "Walk", "to": "Run", "conditions": [chasing], "duration": 0.15},
        {"from": "Idle", "to": "Walk", "conditions": [walking], "duration": 0.2},
        {"from": "Walk", "to": "Idle", "conditions": [standing], "duration": 0.2},
        {"from": "Run", "to": "Idle", "conditions": [not_chasing], "duration": 0.2}]
    return {"parameters": [{"name": "Magnitude", "type": "float", "default": 0},
                           {"name": "Chasing", "type": "float", "default": 0},
                           {"name": "Patrol", "type": "bool"},
                           {"name": "HitID", "type": "int", "default": 0},
                           {"name": "HitPlayer", "type": "trigger"},
                           {"name": "Speed", "type": "float", "default": 1.2}],
            "clips": clips, "states": states, "default": "Idle", "transitions": transitions,
            "lookAt": {"head": path("Head"), "body": "Body"}}


# ---- the chainsaw stalker -------------------------------------------------------------------------

SAW_HOLD = ((-35, 0, 8), (-60, 0, 0), (0, 0, 0))
SAW_HIGH = ((-80, 0, 8), (-30, 0, 0), (-10, 0, 0))
CHAINSAW_WALK = {"length": 0.62, "stride": 1.85, "stance": 0.52, "lift": 0.1, "height": -0.155, "bob": 0.015,
                 "lean": 8, "twist": 6, "hip_roll": 3, "spine": 4, "chest": 6, "neck": 6, "head": -6, "head_roll": -3,
                 "arm": 0, "arm_swing": 22, "arm_out": 10, "elbow": 15, "elbow_swing": 10, "sway": 0.02,
                 "holdR": SAW_HOLD, "foot_ahead": 0.03, "narrow": 1.15}
CHAINSAW_RUN = {"length": 0.5, "stride": 3.55, "stance": 0.28, "lift": 0.2, "height": -0.17, "bob": -0.02,
                "lean": 16, "twist": 7, "hip_roll": 2, "spine": 6, "chest": 6, "neck": 2, "head": -16,
                "arm": -10, "arm_swing": 45, "arm_out": 10, "elbow": 60, "elbow_swing": 20, "toe": 35,
                "holdR": SAW_HIGH, "foot_ahead": 0.03, "narrow": 1.1}


def chainsaw_clips(fig):
    rest = merge(arms_down(8), P(UpperArmR=SAW_HOLD[0], ForearmR=SAW_HOLD[1]))
    idle = keyed(fig, "idle", 2.0, True, [
        (0.0, merge(rest, P(Spine=(4, 0, 0), Chest=(4, 0, 0), Neck=(6, 0, 0))), stand_body(fig, 0.03)),
        (1.0, merge(rest, P(Spine=(5, 0, 0), Chest=(0, 0, 0), Neck=(8, 0, 0), Head=(-4, 0, 4), Hips=(0, 0, 1))),
         stand_body(fig, 0.045, x=0.01)),
        (2.0, merge(rest, P(Spine=(4, 0, 0), Chest=(4, 0, 0), Neck=(6, 0, 0))), stand_body(fig, 0.03))])
    # Its footsteps are the saw's roar: the clips call nothing.
    walk, walk_speed = gait(fig, "walk", CHAINSAW_WALK, events=False)
    run, run_speed = gait(fig, "run", CHAINSAW_RUN, events=False)
    # The alert: the saw raised high and revved, the head cocked at the player, then the saw levelled.
    high = merge(rest, P(UpperArmR=(-170, 0, 15), ForearmR=(-25, 0, 0), HandR=(-10, 0, 0), Chest=(-10, 10, 0),
                         UpperArmL=(-30, 0, -35), ForearmL=(-40, 0, 0), Neck=(-5, 0, 0), Head=(-10, 0, 10)))
    rev = merge(high, P(UpperArmR=(-160, 0, 20), Head=(-14, 0, -6), Chest=(-12, 6, 0)))
    level = merge(rest, P(UpperArmR=(-80, 0, 5), ForearmR=(-20, 0, 0), UpperArmL=(-40, 0, -10),
                          ForearmL=(-50, 0, 0), Chest=(8, 0, 0), Neck=(0, 0, 0), Head=(-6, 0, 0)))
    keys = [(0.0, rest, stand_body(fig, 0.03)), (0.5, high, stand_body(fig, 0.02))]
    t = 0.5
    while t + 0.3 < 3.5:
        t += 0.3
        keys.append((t, rev if len(keys) % 2 == 0 else high, stand_body(fig, 0.02 + 0.01 * (len(keys) % 2))))
    keys += [(4.0, level, stand_body(fig, 0.08)), (4.6, level, stand_body(fig, 0.08))]
    alert = keyed(fig, "alert", 4.6, False, keys)
    # The rest after a chase: bent over, the saw hanging, heaving breaths.
    bent = merge(P(Hips=(25, 0, 0), Spine=(15, 0, 0), Chest=(10, 0, 0), Neck=(-15, 0, 0), Head=(-15, 0, 0),
                   UpperArmL=(-30, 0, -10), ForearmL=(-30, 0, 0), UpperArmR=(-10, 0, 10), ForearmR=(-20, 0, 0)))
    heave = merge(bent, P(Spine=(18, 0, 0), Chest=(16, 0, 0), Neck=(-18, 0, 0)))
    rest_clip = keyed(fig, "rest", 1.6, True, [
        (0.0, bent, stand_body(fig, 0.12, z=-0.05)), (0.8, heave, stand_body(fig, 0.14, z=-0.05)),
        (1.6, bent, stand_body(fig, 0.12, z=-0.05))])
    # The kill: the saw swung down, worked back and forth, then lowered.
    down = merge(rest, P(UpperArmR=(-60, 0, 0), ForearmR=(-20, 0, 0), UpperArmL=(-60, 0, -5), ForearmL=(-40, 0, 0),
                         Hips=(12, 0, 0), Spine=(12, 0, 0), Chest=(10, 0, 0), Head=(4, 0, 0)))
    work = merge(down, P(UpperArmR=(-50, 0, 4), Chest=(14, 6, 0)))
    keys = [(0.0, rest, stand_body(fig, 0.03)), (0.4, high, stand_body(fig, 0.02)),
            (0.7, down, stand_body(fig, 0.1, z=0.05))]
    t = 0.7
    while t + 0.2 <= 2.9:
        t += 0.2
        keys.append((t, work if len(keys) % 2 == 0 else down, stand_body(fig, 0.1, z=0.05)))
    keys += [(3.5, rest, stand_body(fig, 0.03)), (4.0, rest, stand_body(fig, 0.03))]
    kill = keyed(fig, "kill", 4.0, False, keys)
    return [idle, walk, run, alert, rest_clip, kill], walk_speed, run_speed


def chainsaw_animator(fig):
    clips, walk_speed, run_speed = chainsaw_clips(fig)
    states = [{"name": "Idle", "clip": "idle"},
              {"name": "Walk", "clip": "walk", "speed": round(1 / walk_speed, 4), "speedParameter": "Speed"},
              {"name": "Alert", "clip": "alert"},
              {"name": "Run", "clip": "run", "speed": round(1 / run_speed, 4), "speedParameter": "Speed"},
              {"name": "Rest", "clip": "rest"},
              {"name": "Kill", "clip": "kill"}]
    moving = {"param": "Speed", "mode": "greater", "value": 0.1}
    still = {"param": "Speed", "mode": "less", "value": 0.1}
    chasing = {"param": "Chasing", "mode": "true"}
    transitions = [
        # A chase stands for the alert (the agent at speed 0), then sprints.
        {"from": "any", "to": "Alert", "conditions": [chasing, still], "duration": 0.2},
        {"from": "any", "to": "Run", "conditions": [chasing, moving], "duration": 0.15},
        {"from": "any", "to": "Rest", "conditions": [{"param": "Rest", "mode": "true"}], "duration": 0.3},
        {"from": "Idle", "to": "Walk", "conditions": [{"param": "Patrol", "mode": "true"}], "duration": 0.2},
        {"from": "Run", "to": "Walk", "conditions": [{"param": "Chasing", "mode": "false"},
                                                    {"param": "Patrol", "mode": "true"}], "duration": 0.2},
        {"from": "Rest", "to": "Walk", "conditions": [{"param": "Rest", "mode": "false"}], "duration": 0.3},
        # The kill is played by name at the contact; it ends at the respawn, 4 s later.
        {"from": "Kill", "to": "Walk", "exitTime": 1.0, "duration": 0.2}]
    return {"parameters": [{"name": "Patrol", "type": "bool"}, {"name": "Chasing", "type": "bool"},
                           {"name": "SawPlayer", "type": "bool"}, {"name": "Stop", "type": "bool"},
                           {"name": "Rest", "type": "bool"}, {"name": "Speed", "type": "float", "default": 0}],
            "clips": clips, "states": states, "default": "Idle", "transitions": transitions,
            "lookAt": {"head": path("Head"), "body": "Body"}}


# ---- the haunting entity --------------------------------------------------------------------------

ENTITY_HUNT = {"length": 0.56, "stride": 2.5, "stance": 0.33, "lift": 0.09, "height": -0.15, "bob": -0.01,
               "lean": 18, "twist": 4, "hip_roll": 1, "spine": 10, "chest": 8, "neck": 12, "head": -25, "head_roll": 10,
               "arm": -25, "arm_swing": 12, "arm_out": 12, "elbow": 25, "elbow_swing": 8, "wrist": -20, "toe": 15,
               "foot_ahead": 0.04}


def entity_clips(fig):
    rest = merge(arms_down(6), P(Neck=(10, 0, 0), Head=(-5, 0, 12)))
    folded = merge(P(Hips=(40, 0, 0), Spine=(30, 0, 0), Chest=(25, 0, 0), Neck=(30, 0, 0), Head=(20, 0, 20),
                     UpperArmL=(-60, 0, -5), UpperArmR=(-60, 0, 5), ForearmL=(-100, 0, 0), ForearmR=(-100, 0, 0),
                     HandL=(30, 0, 0), HandR=(30, 0, 0)))
    unfold = merge(rest, P(Chest=(-20, 0, 0), Neck=(-20, 0, 0), Head=(-30, 0, 25), UpperArmL=(-10, 0, -60),
                           UpperArmR=(-10, 0, 60), ForearmL=(-10, 0, 0), ForearmR=(-10, 0, 0),
                           HandL=(-30, 0, 0), HandR=(-30, 0, 0)))
    # It comes out folded and stands up wide as the hunt begins (its agent already moves).
    appear = keyed(fig, "appear", 1.2, False, [
        (0.0, folded, stand_body(fig, 0.42, z=-0.12)), (0.25, folded, stand_body(fig, 0.40, z=-0.12)),
        (0.75, unfold, stand_body(fig, 0.02)), (0.95, unfold, stand_body(fig, 0.02)),
        (1.2, merge(rest, P(Hips=(ENTITY_HUNT["lean"], 0, 0))), stand_body(fig, 0.08))])
    hunt, hunt_speed = gait(fig, "hunt", ENTITY_HUNT, events=False)
    lunge = merge(P(Hips=(20, 0, 0), Spine=(10, 0, 0), Chest=(5, 0, 0), Neck=(-10, 0, 0), Head=(-10, 0, 15),
                    UpperArmL=(-100, 0, -10), UpperArmR=(-100, 0, 10), ForearmL=(-20, 0, 0), ForearmR=(-20, 0, 0),
                    HandL=(-20, 0, 0), HandR=(-20, 0, 0)))
    grip = merge(lunge, P(UpperArmL=(-80, 0, -5), UpperArmR=(-80, 0, 5), ForearmL=(-60, 0, 0), ForearmR=(-60, 0, 0),
                          Neck=(-20, 0, 0), Head=(-25, 0, 25), Chest=(-5, 0, 0)))
    kill = keyed(fig, "kill", 2.0, False, [
        (0.0, merge(rest, P(Hips=(ENTITY_HUNT["lean"], 0, 0))), stand_body(fig, 0.08)),
        (0.3, lunge, stand_body(fig, 0.16, z=0.12)), (0.6, grip, stand_body(fig, 0.1, z=0.1)),
        (2.0, grip, stand_body(fig, 0.1, z=0.1))])
    return [appear, hunt, kill], hunt_speed


def entity_animator(fig):
    clips, hunt_speed = entity_clips(fig)
    return {"parameters": [{"name": "Speed", "type": "float", "default": 4}],
            "clips": clips,
            "states": [{"name": "Appear", "clip": "appear"},
                       {"name": "Hunt", "clip": "hunt", "speed": round(1 / hunt_speed, 4), "speedParameter": "Speed"},
                       {"name": "Kill", "clip": "kill"}],
            "default": "Appear",
            "transitions": [{"from": "Appear", "to": "Hunt", "exitTime": 1.0, "duration": 0.2}],
            "lookAt": {"head": path("Head"), "body": "Body"}}


# ---- the library ghost ----------------------------------------------------------------------------

def ghost_clips(fig):
    def drift(a):
        s = math.sin(a)
        return merge(P(Hips=(15, 0, 3 * s), Spine=(5, 0, -2 * s), Chest=(-5 + 3 * math.cos(a), 0, 0),
                       Neck=(-5, 0, 0), Head=(-10 + 4 * s, 0, 8),
                       UpperArmL=(35 + 8 * s, 0, -25), UpperArmR=(35 - 8 * s, 0, 25),
                       ForearmL=(-15 - 10 * s, 0, 0), ForearmR=(-15 + 10 * s, 0, 0), HandL=(20, 0, 0), HandR=(20, 0, 0),
                       ThighL=(25 + 6 * s, 0, -3), ThighR=(25 - 6 * s, 0, 3), ShinL=(45 - 10 * s, 0, 0),
                       ShinR=(45 + 10 * s, 0, 0), FootL=(40, 0, 0), FootR=(40, 0, 0)))
    frames = []
    n = 24
    for i in range(n + 1):
        a = 2 * math.pi * i / n
        frames.append((3.0 * i / n, drift(a), (0.0, 0.08 * math.sin(a), 0.0)))
    return [clip("flight", 3.0, True, frames)]


def ghost_animator(fig):
    return {"clips": ghost_clips(fig), "states": [{"name": "Flight", "clip": "flight"}], "default": "Flight"}


# ---- files ----------------------------------------------------------------------------------------

HEADERS = {
    "stalker": ["The stalker's animator (written by tools/make_clips.py; rerun it, do not edit): idle, walk and run",
                "on the agent's speed (\"Speed\") with their footsteps, the \"agony\" scream, the search where it",
                "stands (\"Patrol\"), and the blow of each catch chosen by \"HitID\" (0 open, 1 chest, 2 bed)."],
    "chainsaw": ["The chainsaw stalker's animator (written by tools/make_clips.py; rerun it, do not edit): the",
                 "lumbering patrol walk and the sprint on the agent's speed (\"Speed\"), the alert with the saw raised",
                 "while it stands, the rest after a chase, and the kill the stalker plays by name at the contact."],
    "entity": ["The haunting entity's animator (written by tools/make_clips.py; rerun it, do not edit): it unfolds",
               "as it appears, hunts on the agent's speed (\"Speed\"), and the kill; the hunter plays \"Appear\" at",
               "each summon and \"Kill\" at its kill."],
    "ghost": ["The library ghost's animator (written by tools/make_clips.py; rerun it, do not edit): its flight."],
}


def write(out, name, header, animator):
    text = "\n".join("// " + h for h in header) + "\n" + layout(animator) + "\n"
    with open(os.path.join(out, name), "w", encoding="utf-8") as f:
        f.write(text)


def main():
    import argparse
    ap = argparse.ArgumentParser(description="Writes the threats' animator files.")
    ap.add_argument("--skeletons", default=SKELETONS, help="the figures' joints (default: %(default)s)")
    ap.add_argument("--out", default=ANIM, help="where the animator files go (default: %(default)s)")
    args = ap.parse_args()
    sk = load_skeletons(args.skeletons)
    write(args.out, "stalker_animator.json", HEADERS["stalker"], stalker_animator(Figure("stalker", sk["stalker"])))
    write(args.out, "chainsaw_animator.json", HEADERS["chainsaw"],
          chainsaw_animator(Figure("chainsaw", sk["chainsaw"])))
    write(args.out, "entity_animator.json", HEADERS["entity"], entity_animator(Figure("entity", sk["entity"])))
    write(args.out, "ghost_animator.json", HEADERS["ghost"], ghost_animator(Figure("ghost", sk["ghost"])))


if __name__ == "__main__":
    main()
