#!/usr/bin/env python3
"""Builds the threats' skinned figures from Reallusion's standing people (Sweet Home 3D's free catalogue).

    python3 tools/make_figures.py [figure ...]

For each figure of FIGURES (all by default): takes its source person out of
/usr/share/sweethome3d/furniture/Reallusion.sh3f (package sweethome3d-furniture), simplifies it to its
budget with gltfpack (through tools/make_models.py), turns it to face +Z with its own left at -X and its
soles at y = 0, scales it to the figure's height and build, fits the 17-bone skeleton to the mesh (from its
cross-sections and limb extremes), weights every vertex to at most four bones, adds the figure's own parts
(the chainsaw stalker's sack and saw), and writes under content/:

  models/figures/<figure>.hmdl            the skinned model (version 2: bind rotation identity, bind
                                          position = the joint, in the figure's space)
  models/figures/textures/<figure>_<n>.jpg its textures, darkened or paled for the threat
  models/figures/skeletons.json           every figure's height, joints (and eyes), for the scene kit and the clip tool
  models/figures/figures.json             every figure's file, triangles, bones and source, for the credits
  CREDITS.md                              the figures' rows (make_models.py writes the rest)

The output is committed: playing and testing need none of the source packages. The bones and their
paths are those the clips address (docs/animation.md); the format is in docs/content.md.
"""
import json
import math
import os
import struct
import sys
import tempfile

import make_models as mm

CONTENT = mm.CONTENT
OUT = os.path.join(CONTENT, "models", "figures")

# The skeleton: bone, parent (None: the root's child "Hips"), in the model file's order.
BONES = [
    ("Hips", None), ("Spine", "Hips"), ("Chest", "Spine"), ("Neck", "Chest"), ("Head", "Neck"),
    ("UpperArmL", "Chest"), ("ForearmL", "UpperArmL"), ("HandL", "ForearmL"),
    ("UpperArmR", "Chest"), ("ForearmR", "UpperArmR"), ("HandR", "ForearmR"),
    ("ThighL", "Hips"), ("ShinL", "ThighL"), ("FootL", "ShinL"),
    ("ThighR", "Hips"), ("ShinR", "ThighR"), ("FootR", "ShinR"),
]
PARENT = dict(BONES)
NAMES = [b for b, _ in BONES]
TORSO = {"Hips", "Spine", "Chest", "Neck", "Head"}


def path(bone):
    parts = []
    while bone:
        parts.append(bone)
        bone = PARENT[bone]
    return "/".join(reversed(parts))


# The figures: source person, height (m), build (width and depth against the height's scale), triangle
# budget, the look of its textures (ImageMagick operations) and its material tint.
FIGURES = {
    # The stalker: a tall man in a dark suit, the suit and skin dulled and dirtied.
    "stalker": {"source": "male02", "height": 1.9, "build": 1.0, "budget": 4000,
                "look": ["-modulate", "55,25", "-fill", "#241c14", "-colorize", "22%"], "tint": [0.85, 0.82, 0.8]},
    # The chainsaw stalker: a broad man in a cardigan and work trousers, arms free at his sides, grimed, a sack over his head, a saw in his right hand.
    "chainsaw": {"source": "holdingMale01", "height": 2.0, "build": 1.22, "budget": 4400,
                 "look": ["-modulate", "65,55", "-fill", "#3a2a16", "-colorize", "25%"], "tint": [0.9, 0.86, 0.8],
                 "sack": True, "saw": True},
    # The entity: a woman drawn out thin and tall, bled of colour.
    "entity": {"source": "female02", "height": 2.1, "build": 0.78, "budget": 4000,
               "look": ["-modulate", "135,6", "-fill", "#c8ccd0", "-colorize", "25%"], "tint": [0.92, 0.92, 0.94]},
    # The library ghost: a woman in a dress, arms hanging, pale and washed blue (the scene gives it its glow).
    "ghost": {"source": "holdingFemale01", "height": 1.7, "build": 0.95, "budget": 3500,
              "look": ["-modulate", "160,0", "-fill", "#a8c0dc", "-colorize", "40%"], "tint": [0.85, 0.9, 1.0]},
}
SACK_TEXTURE = "models/textures/curtain_0.jpg"
SOURCES = {"holdingMale01": "#7", "holdingFemale01": "#8", "male01": "#4", "male02": "#5", "male03": "#6", "female01": "#1", "female02": "#2", "female03": "#3"}


def fail(msg):
    sys.exit("make_figures: " + msg)


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def length(a):
    return math.sqrt(dot(a, a))


def segment_distance(p, a, b):
    ab = sub(b, a)
    t = dot(sub(p, a), ab) / max(dot(ab, ab), 1e-12)
    t = min(1.0, max(0.0, t))
    return length(sub(p, add(a, mul(ab, t))))


# ---- the mesh in the figure's space ----

class Mesh:
    """The figure's parts (material, positions, normals, uvs, indices) with the vertices welded by position:
    `weld[part][i]` is vertex i's point in `points`, `tris` every triangle as three points."""

    def __init__(self, parts):
        self.parts = parts
        self.points, self.weld, keys = [], [], {}
        for _, pos, *_ in parts:
            ids = []
            for p in pos:
                k = (round(p[0], 4), round(p[1], 4), round(p[2], 4))
                if k not in keys:
                    keys[k] = len(self.points)
                    self.points.append(p)
                ids.append(keys[k])
            self.weld.append(ids)
        self.tris = []
        for (_, _, _, _, idx), ids in zip(parts, self.weld):
            for i in range(0, len(idx), 3):
                t = (ids[idx[i]], ids[idx[i + 1]], ids[idx[i + 2]])
                if len(set(t)) == 3:
                    self.tris.append(t)
        self.neighbours = [set() for _ in self.points]
        for a, b, c in self.tris:
            self.neighbours[a].update((b, c))
            self.neighbours[b].update((a, c))
            self.neighbours[c].update((a, b))

    def section(self, y):
        """The cross-section at height y: its closed loops, each as (points of the loop, welded vertices
        of the triangles it cuts). Loops are joined through the edges their triangles share."""
        parent = {}

        def find(e):
            while parent[e] != e:
                parent[e] = parent[parent[e]]
                e = parent[e]
            return e

        cut = []
        for t in self.tris:
            edges = []
            for i in range(3):
                a, b = t[i], t[(i + 1) % 3]
                ya, yb = self.points[a][1], self.points[b][1]
                if (ya < y) != (yb < y):
                    edges.append((min(a, b), max(a, b)))
            if len(edges) == 2:
                for e in edges:
                    parent.setdefault(e, e)
                ra, rb = find(edges[0]), find(edges[1])
                if ra != rb:
                    parent[ra] = rb
                cut.append((edges, t))
        loops = {}
        for edges, t in cut:
            loop = loops.setdefault(find(edges[0]), ([], set()))
            loop[1].update(t)
            for a, b in edges:
                pa, pb = self.points[a], self.points[b]
                s = (y - pa[1]) / (pb[1] - pa[1])
                loop[0].append(add(pa, mul(sub(pb, pa), s)))
        return list(loops.values())


def box_of(points):
    lo = [min(p[k] for p in points) for k in range(3)]
    hi = [max(p[k] for p in points) for k in range(3)]
    return lo, hi


def centre(points):
    lo, hi = box_of(points)
    return tuple((lo[k] + hi[k]) / 2 for k in range(3))


# ---- the skeleton from the mesh ----

def fit_skeleton(mesh, height):
    """The joints (figure space) from the mesh's own proportions, each vertex's region ("T" torso and head,
    "AL"/"AR" an arm, "LL"/"LR" a leg), and each bone's far end (for the weights)."""
    H = height
    pts = mesh.points
    step = 0.01 * H
    levels = [step * (k + 0.5) for k in range(int(H / step))]
    sections = {y: mesh.section(y) for y in levels}

    # The crotch: the lowest point near the middle above the knees (where the legs part).
    middle = [p for p in pts if abs(p[0]) < 0.012 * H and 0.3 * H < p[1] < 0.65 * H]
    crotch = min((p[1] for p in middle), default=0.47 * H)
    if not 0.38 * H < crotch < 0.56 * H:
        crotch = 0.47 * H  # a skirt or a coat hides it

    def side_points(points, s):
        return [p for p in points if p[0] * s > 0]

    def loops_at(y):
        return sections[min(levels, key=lambda l: abs(l - y))]

    # Each leg: the loop of the section nearest the middle on its side.
    def leg_loop(y, s):
        cands = [lp for lp in loops_at(y) if centre(lp[0])[0] * s > 0]
        if not cands:
            return None
        return min(cands, key=lambda lp: abs(centre(lp[0])[0]) - 0.5 * (box_of(lp[0])[1][0] - box_of(lp[0])[0][0]))

    joints = {}
    ends = {}
    for s, tag in ((-1, "L"), (1, "R")):
        shin = leg_loop(0.15 * H, s)
        shin_depth = (box_of(shin[0])[1][2] - box_of(shin[0])[0][2]) if shin else 0.06 * H
        ankle_y = 0.045 * H
        for y in levels:
            if y < 0.02 * H:
                continue
            lp = leg_loop(y, s)
            if lp and box_of(lp[0])[1][2] - box_of(lp[0])[0][2] < 1.45 * shin_depth:
                ankle_y = min(max(y, 0.03 * H), 0.075 * H)
                break
        above = leg_loop(ankle_y + 0.025 * H, s)
        ax, _, az = centre(above[0]) if above else (s * 0.05 * H, 0, 0)
        thigh_y = crotch + 0.045 * H
        upper = leg_loop(crotch - 0.03 * H, s)
        tx, _, tz = centre(upper[0]) if upper else (s * 0.05 * H, 0, 0)
        knee_y = ankle_y + 0.52 * (thigh_y - ankle_y)
        knee = leg_loop(knee_y, s)
        kx, _, kz = centre(knee[0]) if knee else ((ax + tx) / 2, 0, (az + tz) / 2)
        joints["Thigh" + tag] = (tx, thigh_y, tz)
        joints["Shin" + tag] = (kx, knee_y, kz)
        joints["Foot" + tag] = (ax, ankle_y, az)
        foot = [p for p in side_points(pts, s) if p[1] < 0.04 * H]
        toe = max(foot, key=lambda p: p[2]) if foot else (ax, 0, az + 0.1 * H)
        ends["Foot" + tag] = ((ax + toe[0]) / 2, 0.02 * H, toe[2] - 0.02 * H)

    # The torso's middle line, from the points near the middle at each height.
    def torso_centre(y, band=0.02):
        near = [p for p in pts if abs(p[1] - y) < band * H and abs(p[0]) < 0.08 * H]
        return centre(near) if near else (0, y, 0)

    # The neck: the narrowest section of the middle between the shoulders and the crown; its base where
    # the shoulders give way to it.
    def middle_width(y):
        loops = [lp for lp in loops_at(y) if box_of(lp[0])[0][0] < 0 < box_of(lp[0])[1][0]]
        if not loops:
            return 0.0
        return max(box_of(lp[0])[1][0] - box_of(lp[0])[0][0] for lp in loops)

    upper_levels = [y for y in levels if 0.78 * H < y < 0.93 * H]
    widths = {y: middle_width(y) for y in upper_levels}
    narrow = min(upper_levels, key=lambda y: widths[y] if widths[y] > 0 else 1e9)
    shoulders = widths[min(upper_levels)]
    neck_y = next((y for y in upper_levels if 0 < widths[y] < 0.45 * shoulders), 0.833 * H)
    neck_y = min(max(neck_y, 0.8 * H), 0.86 * H)
    head_y = min(max(narrow + 0.01 * H, 0.865 * H), 0.91 * H)
    hips_y = crotch + 0.062 * H
    joints["Hips"] = (0.0, hips_y, torso_centre(hips_y)[2])
    joints["Spine"] = (0.0, hips_y + 0.236 * (neck_y - hips_y), torso_centre(hips_y + 0.236 * (neck_y - hips_y))[2])
    joints["Chest"] = (0.0, hips_y + 0.636 * (neck_y - hips_y), torso_centre(hips_y + 0.636 * (neck_y - hips_y))[2])
    joints["Neck"] = (0.0, neck_y, torso_centre(neck_y, 0.01)[2])
    joints["Head"] = (0.0, head_y, torso_centre(head_y, 0.01)[2])
    ends["Head"] = (0.0, 0.97 * H, joints["Head"][2])

    # The arms: below the armpit, the loops of a section beside the torso's (or the legs') are the arms.
    region = [None] * len(pts)
    votes = [dict() for _ in pts]
    armpit = {}
    candidates = {-1: [], 1: []}  # loops beside the core: (y, centre, points, vertices, kind otherwise)
    for y in levels:
        loops = sections[y]
        if not loops:
            continue
        if y > neck_y:
            for lp in loops:
                for v in lp[1]:
                    votes[v]["T"] = votes[v].get("T", 0) + 1
            continue
        boxes = [box_of(lp[0]) for lp in loops]
        if y >= crotch:
            body = [i for i, b in enumerate(boxes) if b[0][0] < 0 < b[1][0]]
            if not body:
                body = [min(range(len(loops)), key=lambda i: abs(centre(loops[i][0])[0]))]
            core = max(body, key=lambda i: boxes[i][1][0] - boxes[i][0][0])
            cores = {-1: core, 1: core}
        else:
            cores = {}
            for s in (-1, 1):
                lp = leg_loop(y, s)
                if lp is not None:
                    cores[s] = next(i for i, l in enumerate(loops) if l is lp)
        for i, lp in enumerate(loops):
            c = centre(lp[0])
            s = -1 if c[0] < 0 else 1
            kind = "T" if y >= crotch else ("LL" if s < 0 else "LR")
            core = cores.get(s)
            if core is not None and i != core:
                cb = boxes[core]
                lo, hi = boxes[i]
                overlap = min(hi[0], cb[1][0]) - max(lo[0], cb[0][0])
                # A loop outside the core's width, beside it: an arm (a loop inside is a layer of clothes).
                # (Hands hang no lower than a third of the height: a loop beside a foot is a shoe's.)
                if (overlap < 0.5 * (hi[0] - lo[0]) and abs(c[0]) > abs(centre(loops[core][0])[0]) and y > 0.3 * H
                        and y < neck_y - 0.04 * H):
                    candidates[s].append((y, c, lp[0], lp[1], kind))
                    continue
            spans = kind in ("LL", "LR") and boxes[i][0][0] < 0 < boxes[i][1][0]
            for v in lp[1]:
                # A skirt or a coat round both legs: each side of it goes with its own leg.
                k = ("LL" if pts[v][0] < 0 else "LR") if spans else kind
                votes[v][k] = votes[v].get(k, 0) + 1
    for s, tag in ((-1, "L"), (1, "R")):
        # The arm is the longest run of such loops down from the armpit, each under the one before; the
        # others (a pocket's flap, a belt's loop) stay with the body.
        runs = []
        for e in sorted(candidates[s], key=lambda e: -e[0]):
            near = [r for r in runs if 0 < r[-1][0] - e[0] <= 2.5 * step and abs(r[-1][1][0] - e[1][0]) < 0.08 * H
                    or r[-1][0] == e[0] and abs(r[-1][1][0] - e[1][0]) < 0.05 * H]
            if near:
                max(near, key=len).append(e)
            else:
                runs.append([e])
        if not runs:
            fail("no arm found on the %s side" % ("left" if s < 0 else "right"))
        run = max(runs, key=lambda r: r[0][0] - r[-1][0])
        if run[0][0] - run[-1][0] < 0.1 * H:
            fail("the %s arm is too short: is it folded against the body?" % ("left" if s < 0 else "right"))
        armpit[s] = run[0][0]
        in_run = {id(e) for e in run}
        for e in candidates[s]:
            k = ("AL" if s < 0 else "AR") if id(e) in in_run else e[4]
            for v in e[3]:
                votes[v][k] = votes[v].get(k, 0) + 1
        # The shoulder joint: in from the outside of the shoulders' section by the deltoid, at the
        # torso's mid-depth, a little under the neck's base.
        shoulder_y = neck_y - 0.03 * H
        cut = [p for lp in loops_at(shoulder_y) for p in lp[0] if p[0] * s > 0]
        outer = max(p[0] * s for p in cut) if cut else abs(run[0][1][0])
        sx = s * 0.82 * outer
        shoulder = (sx, shoulder_y, torso_centre(shoulder_y, 0.01)[2])
        # The fingertip: the arm's point farthest from the shoulder (the lowest of a hanging arm, the
        # front of a hand held out). A hand in a pocket or on a hip joins the body's section before
        # its end: the arm then reaches on below, out beside the run's last section.
        last = run[-1]
        fingertip = max((p for e in run for p in e[2]), key=lambda p: length(sub(p, shoulder)))
        if length(sub(fingertip, shoulder)) < 0.3 * H:
            # Short of a whole arm: the hand is found over the mesh's edges from the run's last cut
            # (its skin goes on into the hand; the clothes it rests on are shells of their own).
            seen = set(last[3])
            todo, reach = list(seen), []
            while todo:
                for n in mesh.neighbours[todo.pop()]:
                    p = pts[n]
                    if n not in seen and p[1] < last[0] + 0.02 * H and length(sub(p, last[1])) < 0.15 * H:
                        seen.add(n)
                        todo.append(n)
                        reach.append(p)
            fingertip = max(reach + [fingertip], key=lambda p: length(sub(p, shoulder)))
        # The elbow: where the arm's run strays farthest from the line from shoulder to fingertip when
        # it is bent; along a straight arm, at its share of the length (upper arm 0.42, forearm 0.33,
        # hand 0.25 of it).
        chord = sub(fingertip, shoulder)
        span = max(length(chord), 1e-6)

        def off_line(p):
            t = min(1.0, max(0.0, dot(sub(p, shoulder), chord) / (span * span)))
            return length(sub(p, add(shoulder, mul(chord, t))))

        # (Only a bend in the arm's middle counts: one near its end is a hand turned in a pocket.)
        middle = [e[1] for e in run if 0.3 < length(sub(e[1], shoulder)) / span < 0.65]
        bend = max(middle, key=off_line) if middle else shoulder
        elbow = bend if off_line(bend) > 0.08 * span else add(shoulder, mul(chord, 0.42))
        joints["UpperArm" + tag] = shoulder
        joints["Forearm" + tag] = elbow
        joints["Hand" + tag] = add(elbow, mul(sub(fingertip, elbow), 0.575))
        ends["Hand" + tag] = add(elbow, mul(sub(fingertip, elbow), 0.9))
        armpit[s] = (armpit[s], sx)

    # Each vertex's region: its sections' votes; the shoulder's cap above the armpit goes with the arm;
    # vertices cut by no section take their neighbours'.
    for v, p in enumerate(pts):
        if votes[v]:
            region[v] = max(votes[v], key=votes[v].get)
        for s, tag in ((-1, "AL"), (1, "AR")):
            y_pit, sx = armpit[s]
            if y_pit <= p[1] < joints["Neck"][1] and p[0] * s > abs(sx) - 0.015 * H and region[v] in (None, "T"):
                region[v] = tag
    for _ in range(50):
        missing = [v for v in range(len(pts)) if region[v] is None]
        if not missing:
            break
        for v in missing:
            near = [region[n] for n in mesh.neighbours[v] if region[n]]
            if near:
                region[v] = max(set(near), key=near.count)
    for v, p in enumerate(pts):
        if region[v] is None:
            region[v] = "T" if p[1] > crotch else ("LL" if p[0] < 0 else "LR")
    # A shell of its own (a hand, a sleeve) mostly of one arm is all that arm's, where it touches the body
    # too. (Not so a leg's: a skirt's shell goes round both.)
    seen = [False] * len(pts)
    for start in range(len(pts)):
        if seen[start]:
            continue
        shell, todo = [], [start]
        seen[start] = True
        while todo:
            v = todo.pop()
            shell.append(v)
            for n in mesh.neighbours[v]:
                if not seen[n]:
                    seen[n] = True
                    todo.append(n)
        counts = {}
        for v in shell:
            counts[region[v]] = counts.get(region[v], 0) + 1
        top = max(counts, key=counts.get)
        if top in ("AL", "AR") and counts[top] >= 0.5 * len(shell):
            for v in shell:
                region[v] = top
    # A hand resting on the body (a hip, a pocket) is cut with it: grown back into the arm from the
    # wrist, over the mesh's own edges, as far as the hand and forearm reach.
    for s, tag in ((-1, "L"), (1, "R")):
        arm = "A" + tag
        todo = [v for v in range(len(pts)) if region[v] == arm]
        while todo:
            v = todo.pop()
            for n in mesh.neighbours[v]:
                if region[n] != "T":
                    continue
                p = pts[n]
                if (segment_distance(p, joints["Hand" + tag], ends["Hand" + tag]) < 0.03 * H
                        or segment_distance(p, joints["Forearm" + tag], joints["Hand" + tag]) < 0.025 * H):
                    region[n] = arm
                    todo.append(n)
    for b in NAMES:
        if b not in ends:
            child = next((c for c, par in BONES if par == b), None)
            ends[b] = joints[child]
    return joints, ends, region


def allowed(region, p, joints):
    """The bones a vertex of `region` at `p` may follow: an arm never pulls the torso, a thigh never
    the other leg."""
    if region in ("AL", "AR"):
        s = region[1]
        return {"UpperArm" + s, "Forearm" + s, "Hand" + s, "Chest"}
    if region in ("LL", "LR"):
        s = region[1]
        return {"Thigh" + s, "Shin" + s, "Foot" + s, "Hips"}
    out = set(TORSO)
    if p[1] < joints["Hips"][1]:
        out.add("ThighL" if p[0] < 0 else "ThighR")
    # The shoulder's top blends into the arm, or a raised arm tears it.
    for s in "LR":
        shoulder = joints["UpperArm" + s]
        if length(sub(p, shoulder)) < 0.05 * joints["Head"][1] and p[0] * shoulder[0] > 0:
            out.add("UpperArm" + s)
    return out


def skin_weights(mesh, joints, ends, region):
    """Per welded vertex, [(bone index, weight)] for at most 4 bones: by the distance to each allowed bone's
    segment, smoothed over the mesh's neighbours, normalised."""
    index = {b: i for i, b in enumerate(NAMES)}
    weights = []
    masks = []
    for v, p in enumerate(mesh.points):
        ok = allowed(region[v], p, joints)
        masks.append(ok)
        d = {b: segment_distance(p, joints[b], ends[b]) for b in ok}
        nearest = max(min(d.values()), 0.005)
        w = {b: (nearest / max(x, 0.005)) ** 6 for b, x in d.items()}
        weights.append(w)
    for _ in range(3):
        smoothed = []
        for v, w in enumerate(weights):
            acc = {b: 0.5 * x for b, x in w.items()}
            n = mesh.neighbours[v]
            for u in n:
                for b, x in weights[u].items():
                    if b in masks[v]:
                        acc[b] = acc.get(b, 0) + 0.5 * x / len(n)
            smoothed.append(acc)
        weights = smoothed
    out = []
    for w in weights:
        top = sorted(w.items(), key=lambda e: -e[1])[:4]
        top = [e for e in top if e[1] > 0.02 * top[0][1]]
        total = sum(x for _, x in top)
        out.append([(index[b], x / total) for b, x in top])
    return out


# ---- the figure's own parts ----

def box_part(centre_, size):
    """A box as (positions, normals, uvs, indices), outward winding as the game's primitives."""
    pos, nor, uv, idx = [], [], [], []
    hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
    faces = [((1, 0, 0), (0, 0, -1), (0, 1, 0)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
             ((0, 1, 0), (1, 0, 0), (0, 0, -1)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
             ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (-1, 0, 0), (0, 1, 0))]
    for n, u, w in faces:
        base = len(pos)
        for a, b in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            q = tuple(n[k] * (hx, hy, hz)[k] + a * u[k] * (hx, hy, hz)[k] + b * w[k] * (hx, hy, hz)[k] for k in range(3))
            pos.append(add(centre_, q))
            nor.append(n)
            uv.append(((a + 1) / 2, (b + 1) / 2))
        # u x w = n for each face: (b - a) x (c - a) points out, as in every model file.
        idx += [base, base + 1, base + 2, base, base + 2, base + 3]
    return pos, nor, uv, idx


def saw_parts(hand, height):
    """The chainsaw in the right hand: engine and handle at the wrist, the bar ahead and a little down."""
    s = height / 2.0
    engine = box_part(add(hand, (0.0, -0.07 * s, 0.06 * s)), (0.16 * s, 0.2 * s, 0.3 * s))
    handle = box_part(add(hand, (0.0, 0.02 * s, 0.0)), (0.04 * s, 0.05 * s, 0.16 * s))
    bar = box_part(add(hand, (0.0, -0.09 * s, 0.55 * s)), (0.035 * s, 0.1 * s, 0.72 * s))
    return [([0.36, 0.15, 0.05, 1.0], [engine, handle]), ([0.42, 0.42, 0.44, 1.0], [bar])]


def sack_part(mesh, joints, height):
    """A sack over the head: a lumpy ellipsoid round the head's own points (hair and all), gathered and
    tied at the neck. Returns the part (positions, normals, uvs, indices), each vertex's weights as
    (bone, weight) pairs, and a test of whether a point lies inside it (the head it hides)."""
    top = [p for p in mesh.points if p[1] > joints["Head"][1] - 0.01 * height]
    lo, hi = box_of(top)
    puff = 0.012 * height
    c = ((lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2)
    r = ((hi[0] - lo[0]) / 2 + puff, (hi[1] - lo[1]) / 2 + puff, (hi[2] - lo[2]) / 2 + puff)
    neck = (0.5 * r[0], 0.5 * r[2])
    head, neck_bone = NAMES.index("Head"), NAMES.index("Neck")
    rings, segs = 12, 18
    pos, nor, uv, weights = [], [], [], []
    for i in range(rings + 1):
        theta = math.pi * i / rings
        for j in range(segs + 1):
            phi = 2 * math.pi * j / segs
            d = (math.sin(theta) * math.sin(phi), math.cos(theta), math.sin(theta) * math.cos(phi))
            lump = 1.0 + 0.05 * math.sin(3 * phi + 2 * theta) * math.sin(5 * theta + phi)
            sx, sz = r[0], r[2]
            if d[1] < -0.5:  # drawn in to the tie
                t = (-0.5 - d[1]) / 0.5
                sx, sz = sx + (neck[0] / max(math.sin(theta), 0.3) - sx) * t * 0.6, sz + (neck[1] / max(math.sin(theta), 0.3) - sz) * t * 0.6
            pos.append((c[0] + d[0] * sx * lump, c[1] + d[1] * r[1] * lump, c[2] + d[2] * sz * lump))
            nor.append(mm.normalise((d[0] / sx, d[1] / r[1], d[2] / sz)))
            uv.append((round(2.0 * j / segs, 4), round(3.0 * i / rings, 4)))
            weights.append([(head, 1.0)] if d[1] > -0.7 else [(head, 0.6), (neck_bone, 0.4)])
    idx = []
    for i in range(rings):
        for j in range(segs):
            a, b = i * (segs + 1) + j, (i + 1) * (segs + 1) + j
            for tri in ((a, b, a + 1), (a + 1, b, b + 1)):
                pa, pb, pc = (pos[v] for v in tri)
                if length(cross(sub(pb, pa), sub(pc, pa))) < 1e-10:
                    continue
                if dot(cross(sub(pb, pa), sub(pc, pa)), add(add(nor[tri[0]], nor[tri[1]]), nor[tri[2]])) < 0:
                    tri = (tri[0], tri[2], tri[1])
                idx += tri

    def inside(p):
        return sum(((p[k] - c[k]) / r[k]) ** 2 for k in range(3)) < 1.0

    def front(x, y):
        """The sack's front (z) at x, y, a little inside its surface."""
        e = 1 - ((x - c[0]) / r[0]) ** 2 - ((y - c[1]) / r[1]) ** 2
        return c[2] + r[2] * math.sqrt(max(e, 0.0)) * 0.97

    return (pos, nor, uv, idx), weights, inside, front


# ---- writing ----

def write_model(dst, materials, parts, weights_of):
    """The model file, version 2: the materials, the parts, then the skin (bones at their joints)."""
    if len(materials) > mm.MAX_MATERIALS or len(parts) > mm.MAX_PARTS:
        fail(f"{dst}: {len(materials)} materials, {len(parts)} parts")
    blob = bytearray(b"HMDL")
    blob += struct.pack("<III", 2, len(materials), len(parts))
    for color, texture in materials:
        t = texture.encode()
        blob += struct.pack("<4fH", *color, len(t)) + t
    for mi, pos, nor, uv, idx in parts:
        if len(pos) > mm.MAX_PART_VERTICES:
            fail(f"{dst}: a part of {len(pos)} vertices")
        blob += struct.pack("<III", mi, len(pos), len(idx))
        for p, n, t in zip(pos, nor, uv):
            blob += struct.pack("<8f", *p, *n, *t)
        blob += struct.pack(f"<{len(idx)}H", *idx)
    blob += struct.pack("<I", len(weights_of["bones"]))
    for name, at in weights_of["bones"]:
        p = path(name).encode()
        blob += struct.pack("<H", len(p)) + p + struct.pack("<7f", *at, 0, 0, 0, 1)
    for pw in weights_of["vertices"]:
        for w in pw:
            bones = [b for b, _ in w] + [0] * (4 - len(w))
            ws = [x for _, x in w] + [0.0] * (4 - len(w))
            blob += struct.pack("<4B4f", *bones, *ws)
    with open(dst, "wb") as f:
        f.write(bytes(blob))


def one_sided(obj):
    """The OBJ without the inner copy of its faces, written beside it. The people are two-sided: each
    face comes twice on the same corners, first wound outward, then inward with its normals turned;
    the game culls back faces, so only the first is kept and the simplifier spends its budget on it."""
    lines = open(obj, encoding="latin-1").read().split("\n")
    seen, keep = set(), []
    for line in lines:
        f = line.split()
        if f and f[0] == "f":
            key = frozenset(c.split("/")[0] for c in f[1:])
            if key in seen:
                continue
            seen.add(key)
        keep.append(line)
    dst = obj[:-4] + "_outside.obj"
    with open(dst, "w", encoding="latin-1") as f:
        f.write("\n".join(keep))
    return dst


def build_figure(name, recipe, work, catalogues):
    obj, n, props = mm.extract("Reallusion", SOURCES[recipe["source"]], name, work, catalogues)
    out = os.path.join(work, name)
    doc, raw, binary, source_tris = mm.simplify(one_sided(obj), out, recipe["budget"])
    raw = mm.merge_parts(raw)

    # Into the game's frame: the source is right-handed, the game left-handed, so x is mirrored (and the
    # winding turned back) to keep the person's own left at -X when it faces +Z.
    parts = []
    for mi, pos, nor, uv, idx in raw:
        pos = [(-p[0], p[1], p[2]) for p in pos]
        nor = [(-v[0], v[1], v[2]) for v in nor]
        idx = [idx[i + k] for i in range(0, len(idx), 3) for k in (0, 2, 1)]
        parts.append([mi, pos, nor, uv, idx])
    allp = [p for part in parts for p in part[1]]
    lo, hi = box_of(allp)
    # Facing: the toes stand out ahead of the shins.
    h = hi[1] - lo[1]
    feet = [p for p in allp if p[1] < lo[1] + 0.03 * h]
    shins = [p for p in allp if lo[1] + 0.15 * h < p[1] < lo[1] + 0.2 * h]
    ahead = max(p[2] for p in feet) - max(p[2] for p in shins)
    behind = min(shins, key=lambda p: p[2])[2] - min(p[2] for p in feet)
    turn = -1.0 if behind > ahead else 1.0  # half a turn about Y when the toes point to -Z
    # Over the origin: the head's middle across (it stands over the body's midline, whatever the legs
    # do), the feet's between front and back.
    head_c = centre([p for p in allp if p[1] > lo[1] + 0.88 * h])
    feet_c = (head_c[0], 0.0, centre(feet)[2])
    k = recipe["height"] / h
    kx = k * recipe["build"]
    for part in parts:
        part[1] = [(turn * (p[0] - feet_c[0]) * kx, (p[1] - lo[1]) * k, turn * (p[2] - feet_c[2]) * kx) for p in part[1]]
        # Normals go through the inverse transpose of the stretch.
        part[2] = [mm.normalise((turn * v[0] / kx, v[1] / k, turn * v[2] / kx)) for v in part[2]]
        # glTF counts v from the image's top; the game from its bottom.
        part[3] = [(t[0], 1 - t[1]) for t in part[3]]
    height = max(p[1] for part in parts for p in part[1])

    mesh = Mesh([tuple(p) for p in parts])
    joints, ends, region = fit_skeleton(mesh, height)
    welded = skin_weights(mesh, joints, ends, region)

    # Materials: the source's textures given the threat's look.
    os.makedirs(os.path.join(OUT, "textures"), exist_ok=True)
    materials, by_index = [], {}
    for part in parts:
        mi = part[0]
        if mi in by_index:
            continue
        texture = ""
        src = mm.material_image(doc, binary, mi, out, len(materials))
        if src:
            texture = f"models/figures/textures/{name}_{len(materials)}.jpg"
            mm.convert_texture(src, os.path.join(CONTENT, texture), recipe["look"])
        color = mm.material_color(doc, mi)
        color = [round(c * t, 4) for c, t in zip(color[:3], recipe["tint"])] + [1.0]
        by_index[mi] = len(materials)
        materials.append((color, texture))
    out_parts, vertex_weights = [], []
    for pi, (mi, pos, nor, uv, idx) in enumerate(parts):
        out_parts.append((by_index[mi], pos, nor, uv, idx))
        vertex_weights.append([welded[v] for v in mesh.weld[pi]])
    hand_r = [(NAMES.index("HandR"), 1.0)]
    if recipe.get("sack"):
        (pos, nor, uv, idx), weights, inside, sack_front = sack_part(mesh, joints, height)
        # Burlap: the curtain's weave (a texture the furniture already brings), browned.
        materials.append(([0.46, 0.36, 0.23, 1.0], SACK_TEXTURE))
        out_parts.append((len(materials) - 1, pos, nor, uv, idx))
        vertex_weights.append(weights)
        # The head under the sack is not seen, nor is any hair through it.
        for pi in range(len(parts)):
            mi, ppos, pnor, puv, pidx = out_parts[pi]
            kept = [pidx[i + k] for i in range(0, len(pidx), 3)
                    if not all(inside(ppos[pidx[i + j]]) for j in range(3)) for k in range(3)]
            out_parts[pi] = (mi, ppos, pnor, puv, kept)
    if recipe.get("saw"):
        for color, boxes in saw_parts(joints["HandR"], height):
            materials.append((color, ""))
            pos, nor, uv, idx = [], [], [], []
            for bp, bn, bu, bi in boxes:
                idx += [i + len(pos) for i in bi]
                pos += bp
                nor += bn
                uv += bu
            out_parts.append((len(materials) - 1, pos, nor, uv, idx))
            vertex_weights.append([hand_r] * len(pos))
    bones = [(b, tuple(round(c, 5) for c in joints[b])) for b in NAMES]
    dst = os.path.join(OUT, name + ".hmdl")
    write_model(dst, materials, out_parts, {"bones": bones, "vertices": vertex_weights})

    # The eyes, which the scene kit sets on the face (a source may hold its head a little turned). The
    # face is the head's largest material but the one that reaches the crown (the hair, whose fringe
    # may hang further forward than the nose).
    head_y = joints["Head"][1]
    skull = [p for p in mesh.points if p[1] > head_y]
    eye_y = head_y + 0.36 * (height - head_y)
    by_material = {}
    for part in parts:
        by_material.setdefault(part[0], []).extend((q, nq) for q, nq in zip(part[1], part[2]) if q[1] > head_y)
    by_material = {m: ps for m, ps in by_material.items() if ps}
    if len(by_material) > 1:
        del by_material[max(by_material, key=lambda m: max(q[1] for q, _ in by_material[m]))]
    face = max(by_material.values(), key=len) if by_material else [(p, (0.0, 0.0, 1.0)) for p in skull]
    # The nose: the face's point under the eyes that stands out farthest from the head's middle (the
    # foremost may be a cheek when the head is turned); the face looks that way; the eyes sit level
    # with them, a little behind the nose's tip.
    band = [e[0] for e in face if head_y + 0.2 * (height - head_y) < e[0][1] < eye_y] or [e[0] for e in face]
    axis = centre([p for p in skull if abs(p[1] - eye_y) < 0.05 * height] or skull)
    nose = max((p for p in band if p[2] > axis[2]), key=lambda p: math.hypot(p[0] - axis[0], p[2] - axis[2]),
               default=max(band, key=lambda p: p[2]))
    look = mm.normalise((nose[0] - axis[0], 0.0, nose[2] - axis[2]))
    yaw = math.degrees(math.atan2(look[0], look[2]))
    at = (nose[0] - look[0] * 0.012 * height, eye_y, nose[2] - look[2] * 0.012 * height)
    apart = 0.017 * height * recipe["build"]
    if recipe.get("sack"):
        at, yaw = (0.0, eye_y, sack_front(apart, eye_y)), 0.0  # the holes cut in the sack, straight ahead
    eyes = {"at": [round(c, 4) for c in at], "yaw": round(yaw, 1), "apart": round(apart, 4)}
    tris = sum(len(p[4]) // 3 for p in out_parts)
    return {
        "skeleton": {"height": round(height, 4),
                     "joints": {b: [round(c, 4) for c in joints[b]] for b in NAMES},
                     "eyes": eyes},
        "entry": {"file": f"models/figures/{name}.hmdl", "triangles": tris, "bones": len(NAMES),
                  "sourceTriangles": source_tris, "title": props["name#" + n] + " (" + recipe["source"] + ")",
                  "catalogue": "Reallusion", "creator": props.get("creator#" + n, "Reallusion"),
                  "licence": mm.LICENCES["Reallusion"],
                  **({"note": "sack is woven from the curtain's texture (Scopia, CC BY 3.0)"} if recipe.get("sack") else {})},
    }


def main():
    wanted = sys.argv[1:] or list(FIGURES)
    for w in wanted:
        if w not in FIGURES:
            fail(f'no figure "{w}" (figures: {", ".join(FIGURES)})')
    os.makedirs(OUT, exist_ok=True)
    skel_path = os.path.join(OUT, "skeletons.json")
    list_path = os.path.join(OUT, "figures.json")
    skeletons = json.load(open(skel_path)) if os.path.exists(skel_path) else {}
    entries = json.load(open(list_path)) if os.path.exists(list_path) else {}
    catalogues = {}
    with tempfile.TemporaryDirectory() as work:
        for name in wanted:
            built = build_figure(name, FIGURES[name], work, catalogues)
            skeletons[name] = built["skeleton"]
            entries[name] = built["entry"]
            e = built["entry"]
            print(f"{name}: {e['file']} {e['triangles']} triangles (from {e['sourceTriangles']}), {e['bones']} bones, "
                  f"{skeletons[name]['height']} m")
    with open(skel_path, "w") as f:
        json.dump({k: skeletons[k] for k in sorted(skeletons)}, f, indent=1)
        f.write("\n")
    with open(list_path, "w") as f:
        json.dump({k: entries[k] for k in sorted(entries)}, f, indent=1, sort_keys=True)
        f.write("\n")
    mm.write_figure_credits()


if __name__ == "__main__":
    main()
