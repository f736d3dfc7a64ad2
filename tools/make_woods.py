#!/usr/bin/env python3
"""Writes content/scenes/woods.json, the cursed woods (build index 3, "Woods").

Plan (metres; Y up, +X east, +Z north): a 60 x 60 m patch of forest, x -30..30, z -30..30, closed
by a ring of trunks and invisible walls. The player starts at the south edge; a path runs north to
the central clearing, west to the hunter's clearing where the gate key lies on a stump, and back
north-east to the locked gate in the north fence. The hunter's note on his table sends the player
to his shed at the end of the south-east path for the shovel; the graveyard
at the end of the east path holds two graves, and the gate key is buried in each. The shovel digs
one grave only: the right one (the cross with the flower, as the hunter's note says) leads to the
normal ending, the wrong one (the nameless stone) to the bad one. Behind the gate a short track
leads out of the woods to the trigger that loads the ending scene. Trunks (cylinders) and rocks are scattered everywhere off the paths, by
a seeded generator, so the layout is the same on every run.
Layers: 0 trunks, rocks, fence and walls (the chainsaw stalker's sight is blocked by them),
2 the stalker's kill volume and trigger regions, 8 interactables, 9 the player, 10 the ground.
"""
import json
import math
import os
import random

import scene_kit
from scene_kit import o, comment, box, mesh, player, interface, game_controller, dump, tr, surface, prop, dressed, note, reach

rng = random.Random(7)
HALF = 30.0
GATE_Z = 27.0
PLAYER_SPAWN = [0, 0.91, -26]
STUMP_AT = [-19, 0, 9]

# The paths the player walks (polylines); trees and rocks keep off them.
PATHS = [[(0, -28), (0, -14), (0, 0)],                  # south edge to the clearing
         [(0, 0), (-9, 3), (-19, 9)],                   # to the hunter's clearing
         [(-19, 9), (-12, 17), (-4, 22), (0, GATE_Z)],  # on to the gate
         [(0, 0), (12, 8), (16, 20)],                   # the graveyard east
         [(0, 0), (14, -10), (20, -20)]]                # the hunter's shed south-east
GRAVEYARD = (16, 20)
SHED = (20, -20)
CLEARINGS = [((0, 0), 9.0), ((-19, 9), 5.0), ((0, -26), 3.5), ((0, GATE_Z), 3.5), (GRAVEYARD, 5.5), (SHED, 4.5)]
PATH_HALF_WIDTH = 2.2
# The night: moonlight, and the mist and ambient light the trunks stand out against.
MOONLIGHT = 0.7
# The mist thins enough for a lit landmark 30 m off to show through it (a third of its colour
# is left there), and the night stays dark beyond the lamps.
FOG = '{"enabled": true, "color": [0.085, 0.095, 0.122], "density": 0.032, "ambient": [0.1, 0.105, 0.12]}'
# The moon low in the west: a pale disc in the sky beyond the western trees, which the hint's
# "west" points at; the camera's far plane reaches it from anywhere in the woods.
MOON_AT = [-62, 22, -10]
FAR_CLIP = 100


# The objective's lines, in order (the index each event moves it on to is named after them).
OBJ_HIDE, OBJ_NOTE, OBJ_CHEST_KEY, OBJ_CHEST, OBJ_GRAVES, OBJ_GRAVE_KEY, OBJ_GATE, OBJ_OUT = range(8)


def dist_to_segment(px, pz, a, b):
    ax, az = a
    bx, bz = b
    dx, dz = bx - ax, bz - az
    t = max(0.0, min(1.0, ((px - ax) * dx + (pz - az) * dz) / (dx * dx + dz * dz)))
    return math.hypot(px - (ax + t * dx), pz - (az + t * dz))


def open_ground(x, z, margin):
    for path in PATHS:
        for a, b in zip(path, path[1:]):
            if dist_to_segment(x, z, a, b) < PATH_HALF_WIDTH + margin:
                return True
    return any(math.hypot(x - c[0], z - c[1]) < r + margin for c, r in CLEARINGS)


BARK = [0.3, 0.25, 0.2]
# The trunks wear the cypress's bark, tinted by their colour; the ground is grass, the litter pebbles.
BARK_SURFACE = {"texture": "models/textures/cypress_1.jpg", "tiling": 1.2}


def lighter(color, k=1.8):
    return [round(min(1.0, c * k), 3) for c in color]
n_tree = [0]
TRUNKS = []  # (x, z, radius) of every trunk placed, for the rocks' gaps


# No gap between a rock and what stands by it that looks open but holds the player: a gap is
# either wide enough to walk through (the capsule's 0.7 m and a margin) or none at all.
PASSABLE_GAP = 1.2
# A bramble along the central clearing's north rim (x0, x1, z0, z1), between two trunks it meets:
# the saw patrolling the north does not see across the clearing and down the south path.
BRAMBLE = (-2.6, 4.8, 9.4, 10.2)
# The solid blocks the rocks might stand by, as rectangles (x0, x1, z0, z1): the thicket's inner
# faces, the ridge (ramp, ledge and parapets) and the hunter's shed.
BLOCKS = [(-HALF, HALF, -HALF, -HALF + 1.6), (-HALF, -HALF + 1.6, -HALF, HALF), (HALF - 1.6, HALF, -HALF, HALF),
          (-18.3, -4.6, -19.75, -16.25), (20.4, 24.0, -24.0, -20.4), BRAMBLE]


def rock_gaps(x, z, radius):
    """The gaps (width, the direction to the thing across it) a rock of this footprint radius at
    (x, z) leaves to the trunks, blocks and rocks beside it."""
    gaps = []
    for tx, tz, tr in TRUNKS + ROCKS:
        d = math.hypot(tx - x, tz - z)
        gaps.append((d - radius - tr, ((tx - x) / d, (tz - z) / d) if d else (1, 0)))
    for x0, x1, z0, z1 in BLOCKS:
        dx, dz = max(x0 - x, 0, x - x1), max(z0 - z, 0, z - z1)
        d = math.hypot(dx, dz)
        gaps.append((d - radius, ((-1 if x < x0 else 1) * dx / d, (-1 if z < z0 else 1) * dz / d) if d else (1, 0)))
    return [g for g in gaps if 0 <= g[0] < PASSABLE_GAP]


def place_rock(x, z, radius):
    """Where the rock lies: where it is, or pushed against the thing across its one narrow gap so
    that gap closes; None when gaps narrower than a player are left either way."""
    narrow = rock_gaps(x, z, radius)
    if narrow:
        width, (ux, uz) = min(narrow)
        x, z = x + ux * (width + 0.25), z + uz * (width + 0.25)
        if rock_gaps(x, z, radius):
            return None
    return x, z


ROCKS = []


# The ridge west of the south path: a rocky ramp up to a ledge with a sheer drop; no trunk or
# rock stands there (they are still drawn from the generator, so the rest of the forest stays put).
RIDGE_Z = -18.0
RIDGE_TOP = 7.0
RIDGE_FOOT_X, RIDGE_EDGE_X, RIDGE_WEST_X = -5.0, -14.3, -18.3


def in_ridge(x, z, margin=0.8):
    return RIDGE_WEST_X - 1.5 - margin < x < -2.2 and abs(z - RIDGE_Z) < 2.2 + margin


def by_the_thicket(x, z, r):
    """A forest trunk too close to the thicket's face for the player to pass between them, where a
    player sliding along the edge would wedge (the ring of trunks behind the thicket stays)."""
    face = HALF - 1.6  # the thicket's inner face
    return any(face - 0.9 < d + r < face + 0.6 for d in (abs(x), -z))


def trunk_gaps(x, z, r):
    """The gaps narrower than a player passes (and wider than none) a trunk at (x, z) leaves to the
    trunks already standing: (width, the direction to the one across it)."""
    gaps = []
    for tx, tz, tr in TRUNKS:
        d = math.hypot(tx - x, tz - z)
        if d and 0 <= d - r - tr < PASSABLE_GAP:
            gaps.append((d - r - tr, ((tx - x) / d, (tz - z) / d)))
    return gaps


def tree(x, z, r, h=9.0, lean=None):
    shade = rng.uniform(0.75, 1.2)
    if in_ridge(x, z) or by_the_thicket(x, z, r):
        return None
    # No gap between two trunks that looks open but wedges the player: a trunk that would leave one
    # stands against the trunk across it (twin trunks), or not at all.
    narrow = trunk_gaps(x, z, r)
    if narrow:
        width, (ux, uz) = min(narrow)
        x, z = x + ux * (width + 0.05), z + uz * (width + 0.05)
        if trunk_gaps(x, z, r) or in_ridge(x, z) or by_the_thicket(x, z, r):
            return None
    n_tree[0] += 1
    TRUNKS.append((x, z, r))
    c = [round(v * shade, 3) for v in BARK]
    d = o("tree%d" % n_tree[0], position=[round(x, 2), h / 2, round(z, 2)], scale=[r * 2, h / 2, r * 2], components=[
        dict({"type": "MeshRenderer", "primitive": "cylinder", "color": lighter(c), "isStatic": True}, **BARK_SURFACE),
        {"type": "CapsuleCollider", "radius": 0.5, "height": 2}])
    if lean:
        d["rotation"] = lean
    # Its crown: a slim cypress spire of needles over the trunk's top, so no tree ends in a cut-off
    # disc against the mist; it starts above a standing player's torch and holds nobody. Slim and
    # plain green: wide ones filled the sky and doubled the cost of a frame.
    width = round(max(1.6, r * 6), 2)
    mesh("tree%d_crown" % n_tree[0], "sphere", [round(x, 2), round(h - 0.9, 2), round(z, 2)],
         [width, round(min(6.0, h * 0.55), 2), width], [0.42, 0.5, 0.36])
    return d


# ---------------------------------------------------------------------------------------------
comment("The ground: a dark forest floor over its collider slab; invisible walls close the patch.")
o("ground", layer=10, position=[0, 0, 0], scale=[2 * HALF + 4, 1, 2 * HALF + 4],
  components=[dict({"type": "MeshRenderer", "primitive": "plane", "color": [0.34, 0.34, 0.22], "isStatic": True},
                   **surface("grass", 1.5))])
o("ground_slab", layer=10, position=[0, -0.5, 2], components=[{"type": "BoxCollider", "size": [2 * HALF + 4, 1, 2 * HALF + 12]}])
for id, pos, size in [("edge_s", [0, 2, -HALF - 0.5], [2 * HALF + 2, 4, 1]),
                      ("edge_w", [-HALF - 0.5, 2, 0], [1, 4, 2 * HALF + 2]),
                      ("edge_e", [HALF + 0.5, 2, 0], [1, 4, 2 * HALF + 2]),
                      ("edge_n", [0, 2, GATE_Z + 7], [8, 4, 1]),
                      ("edge_nw", [-3.5, 2, GATE_Z + 3.5], [1, 4, 7]),
                      ("edge_ne", [3.5, 2, GATE_Z + 3.5], [1, 4, 7])]:
    o(id, position=pos, components=[{"type": "BoxCollider", "size": size}])
# A thin moon through the canopy: enough to read the trunks against the mist and the worn paths
# between them, no more.
o("moon", rotation=[50, 30, 0], components=[
    {"type": "Light", "lightType": "Directional", "color": [0.55, 0.62, 0.9], "intensity": MOONLIGHT}])
# The paths: worn, pale earth along each leg, a little wider than a person, catching the moonlight.
n_path = 0
for path in PATHS:
    for (ax, az), (bx, bz) in zip(path, path[1:]):
        n_path += 1
        length = math.hypot(bx - ax, bz - az) + 1.6
        yaw = round(math.degrees(math.atan2(bx - ax, bz - az)), 2)
        box("path%d" % n_path, [round((ax + bx) / 2, 3), 0.006, round((az + bz) / 2, 3)], [2.2, 0.005, round(length, 3)],
            [0.5, 0.45, 0.36], rot=[0, yaw, 0], solid=False, material=surface("pebbles", 1.2))
# The forest floor has no loose patches of bare earth: a square of brown dirt reads as a place to dig,
# and only the graves are that. (The generator still draws what they took, so the forest stays put.)
for i in range(40):
    rng.uniform(-28, 28), rng.uniform(-28, GATE_Z)
    rng.choice([0, 1, 2])
    rng.uniform(1, 3), rng.uniform(1, 3), rng.randrange(0, 180)

# ---------------------------------------------------------------------------------------------
comment("Trunks: a ring along the edge, then the forest off the paths and clearings.")
step = 2.4
x = -HALF + 0.8
while x <= HALF - 0.8:
    for z in (-HALF + 0.8, HALF - 0.8):
        if not open_ground(x, z, 0.5):
            tree(x + rng.uniform(-0.4, 0.4), z + rng.uniform(-0.4, 0.4), rng.uniform(0.25, 0.45))
    for xx in (-HALF + 0.8, HALF - 0.8):
        tree(xx + rng.uniform(-0.4, 0.4), x + rng.uniform(-0.4, 0.4), rng.uniform(0.25, 0.45))
    x += step
for i in range(150):
    for _ in range(30):
        x, z = rng.uniform(-27.5, 27.5), rng.uniform(-27.5, GATE_Z - 1.5)
        if not open_ground(x, z, 0.6):
            tree(x, z, rng.uniform(0.18, 0.5), h=rng.uniform(7, 11),
                 lean=[rng.uniform(-4, 4), 0, rng.uniform(-4, 4)] if rng.random() < 0.3 else None)
            break
# A few trunks by the paths, so the way is never quite clear.
for (x, z) in [(2.6, -20), (-2.7, -9), (-6, 5.5), (-14.5, 4.2), (-10, 14.5), (-2.3, 19.6), (8, 2.5), (8.2, -3.2)]:
    tree(x, z, 0.3)

comment("Rocks on the ground between the trunks.")
ROCK_BODY = 0.8  # the share of the model's box its stone fills across
for i in range(26):
    for _ in range(30):
        x, z = rng.uniform(-27, 27), rng.uniform(-27, GATE_Z - 2)
        if not open_ground(x, z, 0.3):
            break
    s = rng.uniform(0.5, 1.6)
    grey = round(rng.uniform(0.2, 0.28), 3)
    rot = [rng.randrange(-8, 8), rng.randrange(0, 90), rng.randrange(-8, 8)]
    if in_ridge(x, z):
        continue
    size = [round(s, 2), round(s * 0.7, 2), round(s * rng.uniform(0.7, 1.2), 2)]
    # The collider is the rock's body, not its model's box: the box's corners stand clear of the
    # stone, and a player stopped by them seems to push against nothing.
    body = [round(size[0] * ROCK_BODY, 3), size[1], round(size[2] * ROCK_BODY, 3)]
    radius = math.hypot(body[0], body[2]) / 2
    placed = place_rock(x, z, radius)
    if not placed:
        continue
    x, z = placed
    ROCKS.append((x, z, radius))
    at = [round(x, 2), round(s * 0.3, 2), round(z, 2)]
    box("rock%d" % i, at, body, [grey, grey, round(grey * 0.95, 3)], rot=rot, visible=False)
    prop("rock%d_model" % i, "rock", at, size, rot=rot)

comment("The way: the thicket that closes the woods, the moon in the west, signposts and lamps at the forks.")
# The edge of the woods reads as one wall: a dense thicket, straight and upright, just inside the
# ring of trunks (the player slides along it, never up it); the north fence closes the rest.
THICKET = surface("hedge", 1.0)
THICKET_AT = HALF - 1.0
for id, pos, size in [("thicket_s", [0, 1.4, -THICKET_AT], [2 * THICKET_AT + 1.2, 2.8, 1.2]),
                      ("thicket_w", [-THICKET_AT, 1.4, (GATE_Z - THICKET_AT) / 2], [1.2, 2.8, GATE_Z + THICKET_AT]),
                      ("thicket_e", [THICKET_AT, 1.4, (GATE_Z - THICKET_AT) / 2], [1.2, 2.8, GATE_Z + THICKET_AT])]:
    box(id, pos, size, [0.16, 0.2, 0.12], material=THICKET)
bx0, bx1, bz0, bz1 = BRAMBLE
box("bramble_n", [(bx0 + bx1) / 2, 1.1, (bz0 + bz1) / 2], [bx1 - bx0, 2.2, bz1 - bz0], [0.16, 0.2, 0.12], material=THICKET)
# The moon, low over the western trees: a pale disc and its halo in the mist.
mesh("moon_disc", "sphere", MOON_AT, [0.4, 6, 6], [0.85, 0.88, 0.95], emission=[2.6, 2.7, 2.9])
for i, (d, glow) in enumerate([(11, 1.1), (17, 0.85), (25, 0.6)]):
    mesh("moon_halo%d" % i, "sphere", [MOON_AT[0] - 1 - i, MOON_AT[1], MOON_AT[2]], [0.2, d, d], [0.1, 0.12, 0.16],
         emission=[glow, round(glow * 1.05, 3), round(glow * 1.2, 3)])

# Where each signpost's arrows lead: a colour and a mark of their own, matched by the lamp there.
SIGN_KINDS = {
    "hide": ([0.75, 0.42, 0.16], [0.22, 0.11, 0.03]),   # the hunter's lantern, warm
    "graves": ([0.86, 0.84, 0.78], [0.2, 0.2, 0.18]),   # bone white, a cross at the tip
    "gate": ([0.42, 0.5, 0.66], [0.08, 0.11, 0.17]),    # the iron of the gate, cold
    "shed": ([0.78, 0.2, 0.15], [0.2, 0.04, 0.03]),     # the red of his tool chest there
    "ridge": ([0.38, 0.72, 0.36], [0.06, 0.16, 0.05]),  # the moss on the ridge's stone, green
}
# The word each arrow board carries (the signs' one wording).
SIGN_WORDS = {"hide": "HIDE", "graves": "GRAVES", "gate": "GATE", "shed": "SHED", "ridge": "RIDGE"}
n_sign = [0]


def facing_board(sid, bx, bz, approach, arrows):
    """A board on its own post at (bx, bz), square to the way the player comes (from `approach`)
    and read from both faces: a line per destination, its arrow to the reader's left, right or
    ahead (none for a way behind the reader), in larger letters than the arms'."""
    nx, nz = approach[0] - bx, approach[1] - bz
    n = math.hypot(nx, nz)
    nx, nz = nx / n, nz / n
    yaw = round(math.degrees(math.atan2(nx, nz)), 2)
    # Two posts at its ends, clear of the words on either face.
    for k, side in enumerate((1, -1)):
        box("%s_board_post%d" % (sid, k), [round(bx + nz * 0.7 * side, 3), 1.05, round(bz - nx * 0.7 * side, 3)],
            [0.1, 2.1, 0.1], [0.3, 0.22, 0.14], material=WOOD_SURFACE)
    box(sid + "_board", [bx, 1.5, bz], [1.3, 1.2, 0.04], [0.06, 0.05, 0.04], rot=[0, yaw, 0], solid=False)
    for face, side in (("a", 1), ("b", -1)):
        fx, fz = -nx * side, -nz * side  # the reader's forward
        rx, rz = fz, -fx                 # and right
        lines = []
        for kind, (tx, tz) in arrows:
            dx, dz = tx - bx, tz - bz
            d = math.hypot(dx, dz)
            ahead, right = (dx * fx + dz * fz) / d, (dx * rx + dz * rz) / d
            if ahead < -0.7:
                continue
            word = SIGN_WORDS[kind]
            lines.append((kind, "^ " + word if ahead > 0.95 else (word + " >" if right > 0 else "< " + word)))
        for k, (kind, text) in enumerate(lines):
            y = round(1.92 - 0.22 * k, 3)
            color, _glow = SIGN_KINDS[kind]
            scene_kit.sign("%s_board_%s%d" % (sid, face, k), text, [round(bx - fx * 0.03, 3), y, round(bz - fz * 0.03, 3)],
                           round(math.degrees(math.atan2(fx, fz)), 2), height=0.15, color=lighter(color, 1.25),
                           plate=(0.03, 0.025, 0.02), glow=0.9)


def signpost(x, z, arrows, board=None):
    """A post at a fork with an arrow board per destination (kind, the point the path leads
    towards), each at its own height, and a small lamp on top lighting them; `board` (x, z and
    the point the player comes from) adds a board square to that way."""
    n_sign[0] += 1
    sid = "sign%d" % n_sign[0]
    box(sid, [x, 1.1, z], [0.12, 2.2, 0.12], [0.3, 0.22, 0.14], material=WOOD_SURFACE)
    for k, (kind, (tx, tz)) in enumerate(arrows):
        color, glow = SIGN_KINDS[kind]
        dx, dz = tx - x, tz - z
        d = math.hypot(dx, dz)
        dx, dz = dx / d, dz / d
        yaw = round(math.degrees(math.atan2(dx, dz)), 2)
        y = round(1.9 - 0.26 * k, 3)
        aid = "%s_%s" % (sid, kind)
        box(aid, [round(x + dx * 0.5, 3), y, round(z + dz * 0.5, 3)], [0.05, 0.2, 0.9], color, rot=[0, yaw, 0],
            solid=False, emission=glow)
        # The arrowhead: two bars meeting at a point past the board's end, so it points one way
        # from either side.
        tip, half = 1.12, 0.16
        a = 40.0
        for n, (sign_a, up) in enumerate(((a, 1), (-a, -1))):
            along = tip - math.cos(math.radians(a)) * half
            box("%s_tip%d" % (aid, n), [round(x + dx * along, 3), round(y + up * math.sin(math.radians(a)) * half, 3),
                                        round(z + dz * along, 3)],
                [0.05, 0.06, round(2 * half, 3)], color, rot=[sign_a, yaw, 0], solid=False, emission=glow)
        # Its word on both faces, read left to right from either side, with an arrow mark on the
        # side of the point: after the word on the right-hand face (the point is to its reader's
        # right), before it on the left-hand one, so on each face the mark points the arm's way.
        # Where a board square to the way carries the words, the arms are bare coloured arrows:
        # words on both, seen one behind the other, ran into each other.
        for face, side in (() if board else (("r", 1), ("l", -1))):
            rx, rz = dz * side, -dx * side  # the face's outward normal
            word = SIGN_WORDS[kind] + " >" if side == 1 else "< " + SIGN_WORDS[kind]
            scene_kit.sign("%s_word_%s" % (aid, face), word,
                           [round(x + dx * 0.45 + rx * 0.026, 3), y, round(z + dz * 0.45 + rz * 0.026, 3)],
                           round(yaw - 90 * side, 2), height=0.13, color=lighter(color, 1.25), plate=(0.03, 0.025, 0.02),
                           glow=0.9)
        if kind == "graves":
            tp = [round(x + dx * 1.0, 3), y, round(z + dz * 1.0, 3)]
            box(aid + "_cross", [tp[0], y + 0.2, tp[2]], [0.03, 0.24, 0.03], color, solid=False, emission=glow)
            box(aid + "_cross_arm", [tp[0], y + 0.24, tp[2]], [0.14, 0.03, 0.03], color, rot=[0, yaw + 90, 0],
                solid=False, emission=glow)
    if board:
        facing_board(sid, *board, arrows)
    o(sid + "_lamp", position=[x, 2.35, z], components=[
        {"type": "Light", "lightType": "Point", "color": [1, 0.7, 0.4], "intensity": 0.9, "range": 7},
        {"type": "LightFlickerScript"}])
    prop(sid + "_lamp_glass", "camping_lamp", [0, 0, 0], parent=sid + "_lamp", emission=[0.7, 0.45, 0.2])


WOOD_SURFACE = surface("floor_old_wood", 1.0)
# At the clearing, where the south path comes in; at the ridge's spur; in the hunter's clearing.
# Each arrow points where the walk to its place goes from the post: the clearing's shed arrow at the
# mouth of the shed's path on the clearing's rim (the path itself runs on from the clearing's middle,
# so an arrow along it would send the player into the trees).
SHED_PATH_MOUTH = (round(9.0 * 14 / math.hypot(14, 10), 2), round(-9.0 * 10 / math.hypot(14, 10), 2))
signpost(2.4, -7.2, [("hide", (-9, 3)), ("graves", (12, 8)), ("gate", (-9, 3)), ("shed", SHED_PATH_MOUTH), ("ridge", (0, -17))],
         board=(1.25, -7.2, (0, -14)))
signpost(3.3, -17.0, [("hide", (0, 0)), ("graves", (0, 0)), ("gate", (0, 0)), ("ridge", (-5, -18))],
         board=(1.25, -17.0, (0, -26)))
signpost(-15.6, 10.6, [("gate", (-12, 17)), ("graves", (-9, 3)), ("ridge", (-9, 3))], board=(-14.6, 8.6, (-9, 3)))

comment("The ridge: a rocky ramp from the south path up to a ledge over the woods, and a sheer drop beyond it.")
STONE = surface("wall_stone", 1.5)
run, rise = RIDGE_FOOT_X - RIDGE_EDGE_X, RIDGE_TOP
slope = math.degrees(math.atan2(rise, run))
length = math.hypot(run, rise)
nx, ny = math.sin(math.radians(slope)), math.cos(math.radians(slope))  # the ramp's upward normal
box("ridge_ramp", [round((RIDGE_FOOT_X + RIDGE_EDGE_X) / 2 + 0.3 * nx, 3), round(rise / 2 - 0.3 * ny, 3), RIDGE_Z],
    [round(length + 0.4, 3), 0.6, 3.0], [0.56, 0.55, 0.52], rot=[0, 0, round(-slope, 3)], material=STONE)
box("ridge_ledge", [(RIDGE_EDGE_X + RIDGE_WEST_X) / 2, RIDGE_TOP / 2, RIDGE_Z], [RIDGE_EDGE_X - RIDGE_WEST_X, RIDGE_TOP, 3.0],
    [0.4, 0.39, 0.38], material=STONE)
box("ridge_path", [(RIDGE_FOOT_X - 2.2) / 2, 0.006, RIDGE_Z + 0.6], [abs(RIDGE_FOOT_X + 2.2) + 3.0, 0.005, 2.0],
    [0.5, 0.45, 0.36], rot=[0, -12, 0], solid=False, material=surface("pebbles", 1.2))
# Stone parapets along both long sides of the ramp and the ledge, and the hunter's railing across
# the ledge's western end: the only way off the ridge is back down the ramp. The sheer drop shows
# over the railing, and nobody walks off it unseen in the dark.
for side, dz in (("n", 1.6), ("s", -1.6)):
    box("ridge_ramp_wall_" + side, [round((RIDGE_FOOT_X + RIDGE_EDGE_X) / 2 + 0.45 * nx, 3), round(rise / 2 + 0.45 * ny, 3),
                                    RIDGE_Z + dz],
        [round(length + 0.4, 3), 1.5, 0.25], [0.36, 0.35, 0.34], rot=[0, 0, round(-slope, 3)], material=STONE)
    box("ridge_ledge_wall_" + side, [(RIDGE_EDGE_X + RIDGE_WEST_X) / 2, (RIDGE_TOP + 1.0) / 2, RIDGE_Z + dz],
        [RIDGE_EDGE_X - RIDGE_WEST_X, RIDGE_TOP + 1.0, 0.25], [0.36, 0.35, 0.34], material=STONE)
RAIL_X = RIDGE_WEST_X + 0.15
box("ridge_rail", [RAIL_X, RIDGE_TOP + 0.65, RIDGE_Z], [0.2, 1.3, 3.4], [0.3, 0.22, 0.14], visible=False)
for i, dz in enumerate((-1.35, -0.45, 0.45, 1.35)):
    box("ridge_rail_post%d" % i, [RAIL_X, RIDGE_TOP + 0.55, RIDGE_Z + dz], [0.1, 1.1, 0.1], [0.3, 0.22, 0.14],
        solid=False, material=WOOD_SURFACE)
for i, y in enumerate((0.55, 1.05)):
    box("ridge_rail_bar%d" % i, [RAIL_X, RIDGE_TOP + y, RIDGE_Z], [0.07, 0.08, 3.2], [0.62, 0.5, 0.34],
        solid=False, material=WOOD_SURFACE, emission=[0.06, 0.045, 0.03])
# Below the drop: broken, jagged rock, a fall no one walks away from.
for i, (dx, dz, h, r) in enumerate([(-0.8, -0.9, 1.1, 20), (-1.4, 0.5, 1.5, -25), (-0.6, 1.2, 0.9, 40),
                                    (-2.0, -0.2, 1.2, 10)]):
    box("ridge_scree%d" % i, [RIDGE_WEST_X + dx, h / 2 - 0.2, RIDGE_Z + dz], [0.7, h, 0.6], [0.26, 0.25, 0.25],
        rot=[r, 30 * i, -r / 2], solid=False, material=STONE)
o("ridge_lamp", position=[RIDGE_WEST_X + 0.8, RIDGE_TOP + 0.5, RIDGE_Z + 1.0], components=[
    {"type": "Light", "lightType": "Point", "color": [0.55, 0.62, 0.9], "intensity": 0.9, "range": 9}])
# The way up reads as one: warm lamps on posts by the ramp's foot and its head (the head's lamp is
# the way down from the ledge), and a pale rail on each parapet, lit by them.
for id, (lx, ly) in (("ridge_foot_lamp", (RIDGE_FOOT_X + 0.6, 0.0)), ("ridge_head_lamp", (RIDGE_EDGE_X + 0.4, RIDGE_TOP))):
    box(id + "_post", [lx, ly + 0.9, RIDGE_Z + 1.3], [0.1, 1.8, 0.1], [0.3, 0.22, 0.14], solid=False, material=WOOD_SURFACE)
    o(id, position=[lx, ly + 1.95, RIDGE_Z + 1.3], components=[
        {"type": "Light", "lightType": "Point", "color": [1, 0.7, 0.4], "intensity": 1.2, "range": 8},
        {"type": "LightFlickerScript"}])
    prop(id + "_glass", "camping_lamp", [0, 0, 0], parent=id, emission=[0.8, 0.5, 0.22])
for side, dz in (("n", 1.6), ("s", -1.6)):
    box("ridge_ramp_rail_" + side, [round((RIDGE_FOOT_X + RIDGE_EDGE_X) / 2 + 1.22 * nx, 3), round(rise / 2 + 1.22 * ny, 3),
                                    RIDGE_Z + dz], [round(length + 0.4, 3), 0.06, 0.3], [0.62, 0.5, 0.34],
        rot=[0, 0, round(-slope, 3)], solid=False, material=WOOD_SURFACE, emission=[0.06, 0.045, 0.03])

# ---------------------------------------------------------------------------------------------
comment("The hunter's clearing: a stump, an old lantern, a ruined hide with his note on the table.")
mesh("stump", "cylinder", [STUMP_AT[0], 0.35, STUMP_AT[2]], [0.9, 0.35, 0.9], lighter([0.22, 0.17, 0.12]))["components"][0].update(BARK_SURFACE)
o("stump_collider", position=[STUMP_AT[0], 0.35, STUMP_AT[2]], components=[{"type": "BoxCollider", "size": [0.8, 0.7, 0.8]}])
WOOD = surface("floor_old_wood", 1.0)
box("hide_floor", [-23, 0.2, 11], [2.5, 0.1, 2.5], lighter([0.2, 0.15, 0.1]), rot=[0, 20, 0], material=WOOD)
for i, (dx, dz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
    mesh("hide_post%d" % i, "box", [-23 + dx, 1.0, 11 + dz], [0.12, 2.0, 0.12], [0.2, 0.15, 0.1], rot=[0, 20, 0])
# The hunter's things about the hide: a trestle table, logs, a barrel, a crate.
prop("hide_table", "trestle_table", [-22.6, 0.25 + 0.38, 11.3], rot=[0, 20, 0], color=[0.6, 0.55, 0.5])
prop("hide_logs", "logs", [-20.9, 0.16, 12.6], rot=[0, 70, 0])
prop("hide_barrel", "barrel", [-25.6, 0.45, 12.4])
# His blind: plank screens on the north side and the north half of the east side, so the hide's
# table and his chest stand out of sight of the gate's path; it is open to the south-east, where the
# path comes in.
for id, pos, size in [("hide_blind_n", [-23, 0.85, 12], [2.1, 1.7, 0.08]),
                      ("hide_blind_e", [-22, 0.85, 11.45], [0.08, 1.7, 1.1])]:
    box(id, pos, size, lighter([0.2, 0.15, 0.1]), material=WOOD)
# His chest by the hide, to get into when the saw comes (it does not see inside); its lid opens
# to the south, towards the stump.
o("hide_chest", prefab="prefabs/chest.json", position=[-25.2, 0, 10.4], rotation=[0, 0, 0])
prop("hide_crate", "crate", [-21.2, 0.3, 7.4], rot=[0, 35, 0])
o("lantern", position=[-20.2, 0.75, 9.3], components=[
    {"type": "Light", "lightType": "Point", "color": [1, 0.6, 0.3], "intensity": 1.1, "range": 7},
    {"type": "LightFlickerScript"}])
prop("lantern_glass", "camping_lamp", [0, 0, 0], parent="lantern", emission=[0.5, 0.3, 0.1])
# Stepping into the hunter's clearing: the hide is found, his page is next.
o("hide_trigger", layer=2, position=[STUMP_AT[0] - 1, 1, STUMP_AT[2] + 1], components=[
    {"type": "BoxCollider", "isTrigger": True, "size": [7, 2, 7]},
    {"type": "TriggerEvents", "interactEvent": [reach(OBJ_NOTE)]}])
# His hide's lantern hangs high on a pole at the clearing's edge, a warm light seen from the
# central clearing down the path, under the moon.
box("hide_pole", [-17.9, 1.4, 5.4], [0.1, 2.8, 0.1], [0.2, 0.15, 0.1])
box("hide_pole_arm", [-17.9, 2.75, 5.75], [0.06, 0.06, 0.8], [0.2, 0.15, 0.1], solid=False)
o("hide_lantern", position=[-17.9, 2.45, 6.1], components=[
    {"type": "Light", "lightType": "Point", "color": [1, 0.62, 0.3], "intensity": 1.3, "range": 10},
    {"type": "LightFlickerScript"}])
prop("hide_lantern_glass", "lantern", [0, 0, 0], [0.24, 0.5, 0.2], parent="hide_lantern", static=False,
     emission=[1.4, 0.8, 0.35])

o("items", components=[{"type": "ItemsDatabase", "Items": [{"name": "GateKey", "id": 1, "handPosID": 0, "handScale": scene_kit.HAND_SMALL},
                                                           {"name": "Shovel", "id": 2, "handPosID": 1, "handScale": scene_kit.HAND_LONG},
                                                           {"name": "ChestKey", "id": 3, "handPosID": 0, "handScale": scene_kit.HAND_SMALL}]}])
WOOD_COLOR = [0.42, 0.3, 0.18]
KEY_COLOR = [0.62, 0.5, 0.3]


def key(id, item, name, pos, save_id, parent=None, name_in_parent=None, on_pick_up=None):
    """A key (Item `item`, its names a tr() triple) with its bit and ring; `on_pick_up` the
    objective's line its taking moves on to."""
    d = o(id, tag="Interact", layer=8, position=pos, components=[
        # A little wider and taller than the key: the aim need not be on its thin bit to take it.
        {"type": "BoxCollider", "size": [0.38, 0.22, 0.38]}, {"type": "RigidBody", "mass": 0.2, "isKinematic": True},
        dict({"type": "Item", "itemID": item, "itemName": name[0], "itemName_pt": name[1], "itemName_es": name[2],
              "pickupSound": "sounds/key_pickup.wav"}, **({"onPickUp": [reach(on_pick_up)]} if on_pick_up else {})),
        {"type": "ObjectSaveID", "objectID": save_id, "objectType": "item"}])
    if parent:
        d["parent"] = parent
    if name_in_parent:
        d["name"] = name_in_parent
    mesh(id + "_bit", "box", [0, 0, 0], [0.2, 0.03, 0.05], KEY_COLOR, parent=id, static=False, emission=[0.15, 0.12, 0.07])
    mesh(id + "_ring", "cylinder", [-0.11, 0, 0], [0.08, 0.015, 0.08], KEY_COLOR, parent=id, static=False,
         emission=[0.15, 0.12, 0.07])
    return d


# The hunter keeps his chest's key up on the ridge's ledge, by the drop.
key("key_chest", 3, tr("Chest key", "Chave do baú", "Llave del baúl"), [RIDGE_WEST_X + 1.0, RIDGE_TOP + 0.06, RIDGE_Z - 0.6], 14,
    on_pick_up=OBJ_CHEST)

comment("The hunter's shed at the end of the south-east path: the shovel in his padlocked tool chest, his second note.")
dressed("shed", "hut", [SHED[0] + 2.2, 1.2, SHED[1] - 2.2], [2.6, 2.4, 2.6], [0.3, 0.22, 0.15], rot=[0, 45, 0])
CHEST_AT = [SHED[0] + 0.6, 0, SHED[1] + 0.8]
o("tool_chest", tag="Interact", layer=8, position=CHEST_AT, rotation=[0, 20, 0], components=[
    {"type": "BoxCollider", "center": [0, 0.3, 0], "size": [1.1, 0.6, 0.45]},
    {"type": "ClipPlayer", "clips": [{"name": "Open", "length": 0.6, "tracks": [
        {"path": "Lid", "property": "rotation", "keys": [[0, [0, 0, 0]], [0.6, [-70, 0, 0]]]},
        # The shovel lies inside, out of reach under the chest's top, and comes up as the lid opens
        # (never switched off: a saved object must be awake when the game is continued).
        {"path": "Shovel", "property": "position", "keys": [[0, [0, 0.3, 0]], [0.6, [0, 0.66, 0]]]},
        {"path": "Padlock", "property": "active", "keys": [[0, 1], [0.1, 0]]}]}]},
    {"type": "Lock", "needItem": 3, "removeAfterOpen": True, "unlockAnim": "Open", "No_Rigidbody": True,
     "unlockSound": "sounds/unlock.wav", "needItemName": "The hunter's tool chest is padlocked.",
     "needItemName_pt": "O baú de ferramentas do caçador está trancado com cadeado.",
     "needItemName_es": "El baúl de herramientas del cazador tiene candado."},
    {"type": "ObjectSaveID", "objectID": 24, "objectType": "locks"}])
# His tool chest is told from the chests one hides in: painted red iron, a brass padlock on its
# front (towards the path), a TOOLS board over it and a lamp right above.
TOOL_RED = [0.62, 0.14, 0.1]
prop("tool_chest_model", "chest", [0, 0.3, 0], [1.1, 0.6, 0.45], parent="tool_chest", static=False, color=TOOL_RED)
o("tool_chest_lid", name="Lid", parent="tool_chest", position=[0, 0.6, -0.22])
box("tool_chest_lid_board", [0, 0.02, 0.22], [1.1, 0.04, 0.45], TOOL_RED, parent="tool_chest_lid", solid=False,
    static=False, emission=[0.08, 0.02, 0.01])
mesh("tool_chest_padlock", "box", [0, 0.45, 0.25], [0.12, 0.15, 0.06], [0.75, 0.62, 0.3], parent="tool_chest", static=False,
     name="Padlock", emission=[0.25, 0.2, 0.08])
mesh("tool_chest_shackle", "box", [0, 0.56, 0.25], [0.08, 0.07, 0.02], [0.7, 0.7, 0.72], parent="tool_chest", static=False,
     emission=[0.15, 0.15, 0.15])
box("tool_chest_board_post", [0, 0.75, -0.3], [0.08, 1.5, 0.08], [0.3, 0.22, 0.14], parent="tool_chest", solid=False,
    static=False, material=WOOD)
scene_kit.sign("tool_chest_sign", "TOOLS", [0, 1.35, -0.27], 180, height=0.24, color=[1.0, 0.85, 0.5],
               plate=(0.05, 0.035, 0.02), glow=1.0)
next(d for d in scene_kit.objs if d.get("id") == "tool_chest_sign")["parent"] = "tool_chest"
o("tool_chest_light", position=[CHEST_AT[0], 2.0, CHEST_AT[2] + 0.4], components=[
    {"type": "Light", "lightType": "Point", "color": [1, 0.8, 0.55], "intensity": 1.3, "range": 4.5}])

def hiding_chest(id, at, towards):
    """A chest to get into (prefabs/chest.json, a HidePlace), its lid facing `towards` (x, z)."""
    yaw = round(math.degrees(math.atan2(-(towards[0] - at[0]), -(towards[1] - at[2]))), 2)
    o(id, prefab="prefabs/chest.json", position=at, rotation=[0, yaw, 0])


# Every site has a chest to get into a few steps off, plain wood, the hunter's chest again (not his
# red tool chest): at the shed, on the ridge's ledge, in the graveyard and by the gate.
hiding_chest("shed_hide_chest", [SHED[0] + 2.6, 0, SHED[1] + 2.9], SHED)
hiding_chest("ridge_hide_chest", [RIDGE_WEST_X + 1.9, RIDGE_TOP, RIDGE_Z + 0.95], (RIDGE_WEST_X + 1.9, RIDGE_Z - 5))
hiding_chest("graves_hide_chest", [GRAVEYARD[0] - 3.4, 0, GRAVEYARD[1] - 0.4], GRAVEYARD)
hiding_chest("gate_hide_chest", [3.2, 0, GATE_Z - 2.4], (0, GATE_Z - 4))
# And one at the central clearing, the crossroads every way passes, off its paths to the south-west.
hiding_chest("clearing_hide_chest", [-3.5, 0, -3.0], (0, 0))
# And along every path, at its edge, so that wherever the saw shows itself on a path a chest is a few
# seconds' walk off (CHEST_REACH metres at most, under three seconds at a walk; the saw's alert alone
# stands 4.6 s). The chests already placed count; a new one goes a few steps on from the first point
# left out, on whichever side is clear of trunks and rocks, its lid towards the path.
CHEST_REACH = 7.0
CHESTS = [(-25.2, 10.4), (SHED[0] + 2.6, SHED[1] + 2.9), (GRAVEYARD[0] - 3.4, GRAVEYARD[1] - 0.4), (3.2, GATE_Z - 2.4),
          (-3.5, -3.0)]
RIDGE_SPUR = [(0, RIDGE_Z), (RIDGE_FOOT_X, RIDGE_Z)]
CHEST_PATHS = PATHS + [RIDGE_SPUR]


def chest_spot_clear(x, z):
    if any(math.hypot(x - tx, z - tz) < tr + 1.1 for tx, tz, tr in TRUNKS + ROCKS):
        return False
    if (RIDGE_WEST_X - 2 < x < RIDGE_FOOT_X + 0.8 and abs(z - RIDGE_Z) < 2.6) or any(x0 - 0.5 < x < x1 + 0.5 and z0 - 0.5 < z < z1 + 0.5 for x0, x1, z0, z1 in BLOCKS):
        return False
    # Beside the paths, not on another one's walking line.
    return all(dist_to_segment(x, z, a, b) > 1.6 for path in CHEST_PATHS for a, b in zip(path, path[1:]))


n_path_chest = 0
for path in CHEST_PATHS:
    for a, b in zip(path, path[1:]):
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        ux, uz = (b[0] - a[0]) / length, (b[1] - a[1]) / length
        d = 0.0
        while d <= length:
            px, pz = a[0] + ux * d, a[1] + uz * d
            if min(math.hypot(px - cx, pz - cz) for cx, cz in CHESTS) > CHEST_REACH:
                spot = None
                for ahead in (4, 3, 5, 2, 6, 1, 0):
                    for side in (1, -1):
                        k = min(d + ahead, length)
                        cx, cz = a[0] + ux * k + uz * side * 1.9, a[1] + uz * k - ux * side * 1.9
                        if chest_spot_clear(cx, cz) and math.hypot(px - cx, pz - cz) <= CHEST_REACH:
                            spot = (cx, cz, a[0] + ux * k, a[1] + uz * k)
                            break
                    if spot:
                        break
                assert spot, "no room for a chest by the path at (%.1f, %.1f)" % (px, pz)
                cx, cz, tx, tz = spot
                n_path_chest += 1
                hiding_chest("path_chest%d" % n_path_chest, [round(cx, 2), 0, round(cz, 2)], (tx, tz))
                CHESTS.append((cx, cz))
            d += 1.0
dressed("shed_crate2", "crate", [SHED[0] - 1.2, 0.3, SHED[1] - 1.0], [0.6, 0.6, 0.6], [0.5, 0.4, 0.3], rot=[0, -15, 0])
prop("shed_logs", "logs", [SHED[0] + 2.4, 0.16, SHED[1] + 0.6], rot=[0, 10, 0])
o("shed_lamp", position=[SHED[0] + 0.9, 1.0, SHED[1] - 0.9], components=[
    {"type": "Light", "lightType": "Point", "color": [1, 0.6, 0.3], "intensity": 0.8, "range": 5},
    {"type": "LightFlickerScript"}])
prop("shed_lamp_glass", "camping_lamp", [0, 0, 0], parent="shed_lamp", emission=[0.5, 0.3, 0.1])
o("shovel", tag="Interact", layer=8, parent="tool_chest", name="Shovel", position=[0, 0.3, 0],
  rotation=[0, 90, 0], components=[
    # Over the whole shovel, its blade and the handle's end included: where the dot lights on it, it is taken.
    {"type": "BoxCollider", "size": [0.36, 0.16, 1.24]}, {"type": "RigidBody", "mass": 1.5, "isKinematic": True},
    {"type": "Item", "itemID": 2, "itemName": "Shovel", "itemName_pt": "Pá", "itemName_es": "Pala",
     "pickupSound": "sounds/key_pickup.wav", "onPickUp": [reach(OBJ_GRAVES)]},
    {"type": "ObjectSaveID", "objectID": 13, "objectType": "item"}])
mesh("shovel_handle", "cylinder", [0, 0, 0.1], [0.04, 0.42, 0.04], WOOD_COLOR, rot=[90, 0, 0], parent="shovel", static=False)
mesh("shovel_blade", "box", [0, 0, -0.42], [0.22, 0.02, 0.28], [0.4, 0.4, 0.42], parent="shovel", static=False,
     emission=[0.06, 0.06, 0.06])

# A note on the hunter's table: which grave is his daughter's.
hunter_note = note("note_hunter", [-22.6, 1.02, 11.3], 20,
     tr("The hunter's last page", "A última página do caçador", "La última página del cazador"),
     tr("If you hear the saw, get into my chest by the hide and keep still: he does not look inside. "
        "I left chests like it by the paths, at the shed and by the graves.\n"
        "I buried the gate key with her, east of the clearing, so nobody would leave as she could not. "
        "The shovel is locked in my tool chest at the shed, at the end of the south-east path; its key I keep "
        "up on the ridge, where I watch the paths. Mind the drop.\n"
        "She lies under the wooden cross where I hang the white flowers. The grey stone with no name is "
        "not hers: what lies there is hungry. One dig, one grave. The earth will not let you try twice.",
        "Se ouvir a serra, entre no meu baú junto ao abrigo e fique quieto: ele não olha lá dentro. "
        "Deixei baús iguais junto às trilhas, no galpão e junto às covas.\n"
        "Enterrei a chave do portão com ela, a leste da clareira, para que ninguém saísse como ela não pôde. "
        "A pá está trancada no meu baú de ferramentas no galpão, no fim da trilha sudeste; a chave eu guardo "
        "no alto do penhasco, de onde vigio as trilhas. Cuidado com a queda.\n"
        "Ela está sob a cruz de madeira onde penduro as flores brancas. A pedra cinza sem nome não é dela: "
        "o que jaz ali tem fome. Uma escavação, uma cova. A terra não deixa tentar duas vezes.",
        "Si oyes la sierra, métete en mi baúl junto al refugio y quédate quieto: él no mira dentro. "
        "Dejé baúles como ese junto a los senderos, en el cobertizo y junto a las tumbas.\n"
        "Enterré la llave de la verja con ella, al este del claro, para que nadie saliera como ella no pudo. "
        "La pala está guardada en mi baúl de herramientas del cobertizo, al final del sendero sureste; su llave la "
        "guardo en lo alto de la cresta, desde donde vigilo los senderos. Cuidado con la caída.\n"
        "Ella yace bajo la cruz de madera donde cuelgo las flores blancas. La piedra gris sin nombre no es suya: "
        "lo que yace allí tiene hambre. Una excavación, una tumba. La tierra no deja probar dos veces."),
     glow=(0.3, 0.28, 0.2))  # pale on his table in the lantern's light, to be found

# Reading his page moves the objective on to the chest's key.
hunter_note["components"][3]["onRead"] = [reach(OBJ_CHEST_KEY)]

note("note_shed", [SHED[0] - 1.2, 0.61, SHED[1] - 1.0], -15,
     tr("Scratched on a plank by the shed", "Riscado numa tábua junto ao galpão", "Rayado en una tabla junto al cobertizo"),
     tr("He walks the paths at night with his saw. When he sees you the engine screams: do not stand there.\n"
        "Run when the engine stops, he has to catch his breath. The trees are the only walls he cannot cut.",
        "Ele anda pelas trilhas à noite com a serra. Quando ele te vê o motor grita: não fique parado.\n"
        "Corra quando o motor parar, ele precisa recuperar o fôlego. As árvores são as únicas paredes que ele não corta.",
        "Recorre los senderos de noche con su sierra. Cuando te ve el motor grita: no te quedes quieto.\n"
        "Corre cuando el motor se pare, tiene que recobrar el aliento. Los árboles son las únicas paredes que no corta."))

# ---------------------------------------------------------------------------------------------
comment("The graveyard at the end of the east path: two graves, the gate key buried in each. The shovel digs one.")
EARTH = [0.2, 0.15, 0.1]


def grave(id, x, z, right, key_id, save_key, save_grave):
    """A mound with its marker; digging it (the shovel, used up) sinks the mound and uncovers the key."""
    o(id, tag="Interact", layer=8, position=[x, 0, z], components=[
        # The whole mound, up to its top: aimed at anywhere on it, the dot lights and the shovel digs.
        {"type": "BoxCollider", "center": [0, 0.2, 0], "size": [1.2, 0.4, 2.1]},
        {"type": "AudioSource", "spatialBlend": 1, "maxDistance": 10},
        {"type": "ClipPlayer", "clips": [{"name": "Dig", "length": 1.2, "tracks": [
            {"path": "Mound", "property": "position", "keys": [[0, [0, 0.18, 0]], [1.2, [0, -0.12, 0]]]},
            {"path": "Pit", "property": "active", "keys": [[0, 0], [0.4, 1]]},
            # The key lies under the mound, out of reach inside the grave, and comes up as it is dug
            # (never switched off: a saved object must be awake when the game is continued).
            # It comes to lie on the coffin's lid the dig lays bare, over the mound's collider.
            {"path": "Key", "property": "position", "keys": [[0, [0, 0.1, 0.2]], [0.6, [0, 0.1, 0.2]], [1.0, [0, 0.46, 0.2]]]}]}]},
        {"type": "Lock", "needItem": 2, "removeAfterOpen": True, "unlockAnim": "Dig", "No_Rigidbody": True,
         "is_grave": True, "is_right_grave": right, "Control_Ending": "@exit_trigger:TurnJillScript",
         "Grave_ParticleSystem": "@%s_glow" % id, "unlockSound": "sounds/dig.wav",
         "onOpen": [reach(OBJ_GRAVE_KEY)],
         "needItemName": "Hard, cold earth. You need something to dig with.",
         "needItemName_pt": "Terra dura e fria. Você precisa de algo para cavar.",
         "needItemName_es": "Tierra dura y fría. Necesitas algo con que cavar."},
        {"type": "ObjectSaveID", "objectID": save_grave, "objectType": "locks"}])
    mesh(id + "_mound", "sphere", [0, 0.18, 0], [1.0, 0.36, 1.9], lighter(EARTH), parent=id, static=False, name="Mound")
    # The dug grave: a dark pit and the coffin's lid in it, bared up to the mound's old height.
    pit = box(id + "_pit", [0, 0.01, 0], [0.9, 0.02, 1.7], [0.05, 0.04, 0.03], parent=id, solid=False, static=False)
    pit.update(name="Pit", active=False)
    box(id + "_coffin", [0, 0.18, 0.05], [0.62, 0.36, 1.5], [0.22, 0.16, 0.1], parent=id + "_pit", solid=False,
        static=False, material=WOOD)
    key(key_id, 1, tr("Gate key", "Chave do portão", "Llave de la verja"), [0, 0.1, 0.2], save_key, parent=id,
        name_in_parent="Key", on_pick_up=OBJ_GATE)
    # What rises from the open grave: a pale glow from the right one, a red one from the other.
    o(id + "_glow", position=[x, 0.6, z], active=False, components=[
        {"type": "Light", "lightType": "Point", "color": [0.8, 0.85, 1] if right else [1, 0.15, 0.1],
         "intensity": 1.2, "range": 5}])


grave("grave_right", GRAVEYARD[0] - 1.6, GRAVEYARD[1] + 1.0, True, "key_gate", 11, 22)
grave("grave_wrong", GRAVEYARD[0] + 1.6, GRAVEYARD[1] + 1.0, False, "key_gate_wrong", 12, 23)
gx, gz = GRAVEYARD[0] - 1.6, GRAVEYARD[1] + 2.2
# Her cross stands taller than a man, and the hunter's white flowers hang from its arm at eye
# height, lit: seen across the graveyard, above the held shovel (which covers the bottom of the view).
CROSS_ARM_Y = 1.5
box("cross_post", [gx, 0.95, gz], [0.1, 1.9, 0.1], lighter([0.3, 0.22, 0.14]), material=WOOD)
box("cross_arm", [gx, CROSS_ARM_Y, gz], [0.7, 0.09, 0.09], lighter([0.3, 0.22, 0.14]), solid=False, material=WOOD)
o("flower", position=[gx, CROSS_ARM_Y - 0.2, gz - 0.09], components=[
    {"type": "Light", "lightType": "Point", "color": [0.9, 0.95, 1], "intensity": 0.8, "range": 2.5}])
mesh("flower_string", "box", [0.18, 0.12, 0], [0.01, 0.2, 0.01], [0.6, 0.6, 0.55], parent="flower", static=False)
for i, (dx, dy) in enumerate([(0.12, 0.0), (0.22, -0.03), (0.17, -0.12), (0.27, -0.1), (0.2, 0.07)]):
    mesh("flower_head%d" % i, "sphere", [dx, dy, 0], [0.11, 0.09, 0.08], [0.95, 0.95, 0.9], parent="flower", static=False,
         emission=[0.9, 0.9, 0.86])
mesh("flower_stem", "cylinder", [0.19, -0.2, 0], [0.02, 0.12, 0.02], [0.2, 0.4, 0.15], parent="flower", static=False)
dressed("stone", "rock", [GRAVEYARD[0] + 1.6, 0.55, GRAVEYARD[1] + 2.2], [0.8, 1.1, 0.25], [0.35, 0.35, 0.36])
# A low picket fence round the graveyard, open where the path comes in from the south-west,
# and the old, sunken headstones of others buried here long ago (no mound, nothing to dig).
GY_W, GY_S, GY_N = 5.2, -4.2, 5.0
n_fence = 0
for (x0, z0), (x1, z1) in [((-GY_W, GY_S), (-GY_W, GY_N)), ((-GY_W, GY_N), (GY_W, GY_N)), ((GY_W, GY_N), (GY_W, GY_S)),
                           ((GY_W, GY_S), (-0.6, GY_S))]:
    n = max(1, round(math.hypot(x1 - x0, z1 - z0) / 1.6))
    for i in range(n):
        fx, fz = x0 + (x1 - x0) * (i + 0.5) / n, z0 + (z1 - z0) * (i + 0.5) / n
        along_x = abs(x1 - x0) > abs(z1 - z0)
        box("gy_fence%d" % n_fence, [round(GRAVEYARD[0] + fx, 3), 0.45, round(GRAVEYARD[1] + fz, 3)],
            [1.5, 0.9, 0.06] if along_x else [0.06, 0.9, 1.5], [0.3, 0.24, 0.17], rot=[0, 0, 3 if n_fence % 2 else -3],
            solid=False, material=WOOD)
        n_fence += 1
for i, (dx, dz, h, r) in enumerate([(-3.8, 3.8, 0.7, -8), (-2.4, 4.1, 0.55, 6), (3.3, 4.0, 0.65, 10),
                                    (4.2, 1.2, 0.5, -12), (-4.3, 0.4, 0.6, 5), (3.6, -2.6, 0.45, -15)]):
    box("gy_headstone%d" % i, [GRAVEYARD[0] + dx, h / 2 - 0.05, GRAVEYARD[1] + dz], [0.5, h, 0.12],
        [0.3, 0.31, 0.3], rot=[r, 8 * i, r / 2], solid=False, material=STONE)
# A cold light over the graves, so their markers can be told apart from the path.
o("graveyard_light", position=[GRAVEYARD[0], 3.5, GRAVEYARD[1] + 1], components=[
    {"type": "Light", "lightType": "Point", "color": [0.55, 0.62, 0.9], "intensity": 0.9, "range": 10}])

# Stepping among the graves wakes what waits there: a shape crawling by the stone, another at the trees.
PALE = [0.72, 0.7, 0.66]
o("jill_crawl", position=[GRAVEYARD[0] + 3.2, 0, GRAVEYARD[1] + 0.2], rotation=[0, -100, 0], active=False)
mesh("jill_crawl_body", "capsule", [0, 0.22, 0], [0.35, 0.6, 0.3], PALE, rot=[90, 0, 0], parent="jill_crawl", static=False)
mesh("jill_crawl_head", "sphere", [0, 0.3, 0.7], [0.26, 0.26, 0.26], PALE, parent="jill_crawl", static=False)
mesh("jill_crawl_hair", "sphere", [0, 0.36, 0.66], [0.3, 0.22, 0.3], [0.04, 0.03, 0.03], parent="jill_crawl", static=False)
o("jill_end", position=[GRAVEYARD[0] + 1.5, 0, GRAVEYARD[1] + 5.6], rotation=[0, 180, 0], active=False)
mesh("jill_end_body", "capsule", [0, 0.85, 0], [0.38, 0.8, 0.3], PALE, parent="jill_end", static=False)
mesh("jill_end_hair", "sphere", [0, 1.62, 0.02], [0.3, 0.34, 0.3], [0.04, 0.03, 0.03], parent="jill_end", static=False)
o("graveyard_trigger", layer=2, position=[GRAVEYARD[0] - 1.5, 1, GRAVEYARD[1] - 3.5], components=[
    {"type": "BoxCollider", "isTrigger": True, "size": [5, 2, 1.2]},
    {"type": "ActivateModelsScript", "Jill_Crawl": "@jill_crawl", "Jill_End": "@jill_end"}])

# ---------------------------------------------------------------------------------------------
def fence_panels(side, x0, x1):
    """Iron railing panels filling the fence from x0 to x1, 1.8 m high."""
    n = max(1, round((x1 - x0) / 1.8))
    w = (x1 - x0) / n
    for i in range(n):
        prop("fence_%s_panel%d" % (side, i), "fence", [round(x0 + (i + 0.5) * w, 3), 0.9, GATE_Z], [round(w, 3), 1.8, 0.08],
             color=[0.5, 0.48, 0.45])


comment("The north fence and its locked gate: the key unlocks it and it swings open outward.")
for side, x0, x1 in (("w", -HALF, -1.3), ("e", 1.3, HALF)):
    box("fence_%s" % side, [(x0 + x1) / 2, 0.9, GATE_Z], [x1 - x0, 1.8, 0.1], [0.12, 0.1, 0.08], static=True,
        visible=False)
    fence_panels(side, x0, x1)
    x = x0
    while x <= x1:
        mesh("fence_%s_post%d" % (side, int(x - x0)), "box", [x, 1.1, GATE_Z], [0.16, 2.2, 0.16], [0.1, 0.08, 0.06])
        x += 2.5
for x in (-1.35, 1.35):
    box("gate_post%s" % ("w" if x < 0 else "e"), [x, 1.3, GATE_Z], [0.22, 2.6, 0.22], [0.1, 0.08, 0.06])
# Two cold lamps on the gate's posts: the way out shows from the north paths.
for x in (-1.35, 1.35):
    side = "w" if x < 0 else "e"
    o("gate_lamp_" + side, position=[x, 2.85, GATE_Z - 0.15], components=[
        {"type": "Light", "lightType": "Point", "color": [0.65, 0.75, 1], "intensity": 1.0, "range": 9}])
    prop("gate_lamp_%s_glass" % side, "lantern", [0, 0, 0], [0.22, 0.46, 0.19], parent="gate_lamp_" + side,
         static=False, emission=[0.6, 0.75, 1.2])
# The gate's object stands at its hinge (the west post); it turns north by its clip "Open".
o("gate", tag="Interact", layer=8, position=[-1.2, 0, GATE_Z], components=[
    {"type": "BoxCollider", "center": [1.2, 1.0, 0], "size": [2.4, 2.0, 0.12]},
    {"type": "AudioSource", "spatialBlend": 1, "maxDistance": 12},
    {"type": "ClipPlayer", "clips": [{"name": "Open", "length": 1.6, "tracks": [
        {"path": "", "property": "rotation", "keys": [[0, [0, 0, 0]], [1.6, [0, -105, 0]]]},
        {"path": "Padlock", "property": "active", "keys": [[0, 1], [0.1, 0]]}],
        "events": [{"time": 1.6, "call": "SetAmbient"}]}]},
    {"type": "Lock", "needItem": 1, "removeAfterOpen": True, "unlockAnim": "Open", "No_Rigidbody": True,
     "unlockSound": "sounds/unlock.wav", "onOpen": [reach(OBJ_OUT)], "needItemName": "The gate is locked. Someone has the key.",
     "needItemName_pt": "O portão está trancado. Alguém tem a chave.",
     "needItemName_es": "La verja está cerrada. Alguien tiene la llave."},
    {"type": "ObjectSaveID", "objectID": 21, "objectType": "locks"},
    # The gate open, the woods let go: the stalker and the flower are gone, and after the right
    # grave the fog turns white and the heaven music plays.
    {"type": "Level2HeavenScript", "_audio": "@ambient:AudioSource", "Heaven_music": "sounds/heaven.wav",
     "Check_Ending": "@exit_trigger:TurnJillScript", "Flower": "@flower", "GC": "@gc:GameControll",
     "ChainsawMan": "@chainsaw"}])
# The gate's leaf is a panel of the fence's iron railing, turning with it.
prop("gate_leaf", "fence", [1.2, 1.0, 0], [2.4, 1.9, 0.08], parent="gate", static=False, color=[0.5, 0.48, 0.45])
mesh("gate_padlock", "box", [2.25, 1.0, -0.06], [0.1, 0.14, 0.06], [0.55, 0.5, 0.3], parent="gate", static=False,
     name="Padlock", emission=[0.08, 0.07, 0.04])
comment("Beyond the gate: the track out of the woods and the trigger that loads the ending the graves decided.")
box("track", [0, 0.003, GATE_Z + 3.5], [2.6, 0.004, 7], [0.16, 0.13, 0.09], solid=False)
for i, (x, z) in enumerate([(-2.8, 29), (2.9, 30.5), (-3, 32.5), (2.7, 33.2)]):
    tree(x, z, 0.35)
o("exit_light", position=[0, 2.5, GATE_Z + 6], components=[
    {"type": "Light", "lightType": "Point", "color": [0.55, 0.65, 1], "intensity": 0.8, "range": 7}])
o("exit_trigger", layer=2, position=[0, 1, GATE_Z + 4], components=[
    {"type": "BoxCollider", "isTrigger": True, "size": [6, 2, 1.5]},
    {"type": "TurnJillScript", "level1": False, "level2": True, "LevelManager": "@gc:LevelManagerScript"}])

# ---------------------------------------------------------------------------------------------
comment("Sounds of the woods: whispers among the trees, the chase music the stalker raises.")
o("ambient", components=[{"type": "AudioSource", "clip": "sounds/ambient_woods.ogg", "loop": True, "playOnAwake": True, "volume": 1.0}])
for i, p in enumerate([[-15, 1.5, -12], [14, 1.5, 14], [-8, 1.5, 22]]):
    o("whispers%d" % i, position=p, components=[
        {"type": "AudioSource", "clip": "sounds/whispers.wav", "loop": True, "playOnAwake": True, "volume": 0.6,
         "spatialBlend": 1, "minDistance": 1, "maxDistance": 9, "rolloff": "Linear"}])
o("chase_music", components=[{"type": "AudioSource", "clip": "music/chase.ogg", "loop": True, "playOnAwake": True, "volume": 0}])
o("ui_click", components=[{"type": "AudioSource", "clip": "sounds/ui_click.wav"}])

# ---------------------------------------------------------------------------------------------
comment("Spawn points and the stalker's waypoints: normal walks the first four, hard the first nine.")
# The saw walks the east from the start: its spawn point and every waypoint lie more than its sight
# (16 m, under the 18 m at which a player makes it out in the mist: he sees it first) from the
# player's spawn, out of the line of the south path, so a player who stands at the spawn is not seen;
# none lies within its sight of the hunter's hide (where the objective first sends the player), nor
# within 14 m of the way there (the south path, the central clearing, the path west), nor among the
# graves or on a path, so it never waits where the player must go. On normal it walks the middle of
# the east edge, between the two east paths, at least 10 m off every path behind the trees and more
# than its sight from the graves (a player digging there is not seen unless it is drawn there);
# hard adds the north-east, the gate's path and the ground between the east paths.
o("spawn", position=PLAYER_SPAWN, rotation=[0, 0, 0])
ENEMY_SPAWN = [25, 0, 4]
o("enemy_spawn", position=ENEMY_SPAWN, rotation=[0, 120, 0])
WPS = [[24.5, 0, 8], [25, 0, 3], [25, 0, -4], [27, 0, 1], [-2, 0, 24.5], [6, 0, 18], [3, 0, 20], [20, 0, 4], [1, 0, 16],
       [10, 0, 11]]
for i, p in enumerate(WPS):
    o("wp%d" % i, position=p)

player(PLAYER_SPAWN, 0, far_clip=FAR_CLIP, extra_clips=[
    {"name": "CutHead", "length": 2.0, "tracks": [
        {"path": scene_kit.FLASHLIGHT, "property": "rotation", "keys": [[0, [0, 0, 0]], [0.2, [50, 30, 60]], [2, [80, 40, 90]]]},
        {"path": scene_kit.FLASHLIGHT, "property": "intensity", "keys": [[0, 3.2], [0.4, 0.6], [0.6, 2.8], [2, 0]]}]},
    # The woods' catch: thrown on the ground, the light rolling away into the leaves.
    {"name": "JillKill", "length": 2.0, "tracks": [
        {"path": scene_kit.FLASHLIGHT, "property": "rotation", "keys": [[0, [0, 0, 0]], [0.3, [-20, -50, 35]], [2, [70, -60, 80]]]},
        {"path": scene_kit.FLASHLIGHT, "property": "intensity", "keys": [[0, 3.2], [0.3, 1.2], [0.5, 2.6], [2, 0]]}]}],
       controller={"footSteps": scene_kit.footsteps("grass"), "ChainsawCutHead": "CutHead", "CameraJillKill": "JillKill", "CameraHitAnimFastSpider": "Hit",
                   # A fall of more than a few metres breaks the legs and kills here.
                   "Level_2": True, "_kp": "@fall_killer:ItemRespawnKillPlayerScript"})
o("fall_killer", components=[{"type": "ItemRespawnKillPlayerScript", "_control": "@gc:GameControll", "_player": "@player:PlayerController"}])
# The flashlight option switches the arms and the torch (the chainsaw stalker reads the difficulty itself).
o("difficulty", components=[{"type": "DifficultyScript", "Level_2": True, "ArmsAndFlash": "@arms"}])

# ---------------------------------------------------------------------------------------------
comment("The chainsaw stalker: agent, kill volume on layer 2, engine sound, animator; a hulk with a saw.")
o("chainsaw", tag="Enemy", layer=2, position=ENEMY_SPAWN, rotation=[0, 120, 0], components=[
    {"type": "NavAgent", "speed": 2.5, "radius": 0.45, "height": 2.0, "acceleration": 30, "angularSpeed": 540,
     "stoppingDistance": 0.3},
    {"type": "BoxCollider", "isTrigger": True, "size": [1.4, 2.0, 1.6], "center": [0, 1, 0.2]},
    # Loud: its idle and its rev carry through the trees (a third of full at 20 m), so it is heard
    # before it is seen.
    {"type": "AudioSource", "loop": True, "spatialBlend": 1, "minDistance": 7, "maxDistance": 45},
    {"type": "ChainsawManScript", "Player_Mask": 513, "Spawn_Point": "@enemy_spawn", "Model": "@chainsaw_model",
     "Walk_Speed": 2.5, "Sprint_Speed": 6, "View_Radius": 16, "View_Angle": 100,
     # Its rest after a sprint (the engine off) is long enough to run from it, as the tip says.
     "Rest_timer_duration": 7, "Sprinting_duration": 6,
     "Player": "@player", "Player_controller": "@player:PlayerController", "GC": "@gc:GameControll",
     "_AudioSource": "@chainsaw:AudioSource",
     "_Audioclips": ["sounds/chainsaw_idle.wav", "sounds/chainsaw_rev.wav", "sounds/chainsaw_run.wav",
                     "sounds/chainsaw_stop.wav", "sounds/chainsaw_cut.wav", "sounds/hit.wav"],
     "_anim": "@chainsaw_model:Animator", "Waypoints": ["@wp%d" % i for i in range(len(WPS))],
     "dangerAmbient": "@chase_music:AudioSource"}])
# The figure, saw and sack included (its mesh), and its animator on "Model", which the script puts back after a lunge.
o("chainsaw_model", name="Model", parent="chainsaw", layer=2, position=[0, 0, 0], components=[
    {"type": "Animator", "controller": "anim/chainsaw_animator.json"}])
scene_kit.figure("chainsaw", "chainsaw", "chainsaw_model")

# ---------------------------------------------------------------------------------------------
interface(tr("Find the way out of the woods.\nLeft stick walks, drag the right side to look.\n"
             "The gate in the north fence is locked; its key lies in a grave. Read what the hunter left, "
             "and dig only the right grave. Listen for the saw and keep the trees between you.",
             "Encontre a saída do bosque.\nO controle esquerdo anda, arraste o lado direito para olhar.\n"
             "O portão da cerca norte está trancado; a chave está numa cova. Leia o que o caçador deixou "
             "e cave só a cova certa. Ouça a serra e mantenha as árvores entre vocês.",
             "Encuentra la salida del bosque.\nEl control izquierdo camina, arrastra el lado derecho para mirar.\n"
             "La verja de la cerca norte está cerrada; su llave está en una tumba. Lee lo que dejó el cazador "
             "y cava solo la tumba correcta. Escucha la sierra y deja los árboles entre vosotros."),
          tr("You left the woods behind.\nThe saw is silent. For now.",
             "Você deixou o bosque para trás.\nA serra está calada. Por enquanto.",
             "Dejaste el bosque atrás.\nLa sierra calla. Por ahora."),
          tr("Get through the locked north gate.\n"
             "Left stick: walk. Drag right: look.\nUse: read, take, dig, open. The hunter's hide is west, under the moon.",
             "Passe pelo portão norte trancado.\n"
             "Controle esquerdo: andar. Arraste à direita: olhar.\nUsar: ler, pegar, cavar, abrir. O abrigo do caçador fica a oeste, sob a lua.",
             "Cruza la verja norte cerrada.\n"
             "Control izquierdo: caminar. Arrastra a la derecha: mirar.\nUsar: leer, coger, cavar, abrir. El refugio del cazador está al oeste, bajo la luna."),
          "ShownGoal_Woods",
          # What to look for next; the hunter's page says where, and which grave.
          objective=[
              tr("Find the hunter's hide: west, under the moon. Follow the orange HIDE signs.",
                 "Encontre o abrigo do caçador: a oeste, sob a lua. Siga as placas laranja HIDE.",
                 "Encuentra el refugio del cazador: al oeste, bajo la luna. Sigue los carteles naranjas HIDE."),
              tr("Read what the hunter left in his hide.",
                 "Leia o que o caçador deixou no abrigo.",
                 "Lee lo que el cazador dejó en su refugio."),
              tr("Find the key to his tool chest. His page says where.",
                 "Encontre a chave do baú de ferramentas dele. A página diz onde.",
                 "Encuentra la llave de su baúl de herramientas. Su página dice dónde."),
              tr("Open the tool chest at his shed (the red SHED signs) and take what is inside.",
                 "Abra o baú de ferramentas no galpão dele (as placas vermelhas SHED) e pegue o que há dentro.",
                 "Abre el baúl de herramientas de su cobertizo (los carteles rojos SHED) y coge lo que hay dentro."),
              tr("Find the graves (the white GRAVES signs) and dig the one his page tells of. Only one. "
                 "A chest by the graves hides you from the saw.",
                 "Encontre as covas (as placas brancas GRAVES) e cave aquela de que a página fala. Só uma. "
                 "Um baú junto às covas esconde você da serra.",
                 "Encuentra las tumbas (los carteles blancos GRAVES) y cava aquella de la que habla su página. Solo una. "
                 "Un baúl junto a las tumbas te esconde de la sierra."),
              tr("Take what lies in the open grave.",
                 "Pegue o que está na cova aberta.",
                 "Coge lo que hay en la tumba abierta."),
              tr("Open the locked gate in the north fence (the blue GATE signs).",
                 "Abra o portão trancado da cerca norte (as placas azuis GATE).",
                 "Abre la verja cerrada de la cerca norte (los carteles azules GATE)."),
              tr("Follow the track out of the woods.",
                 "Siga a trilha para fora do bosque.",
                 "Sigue el camino fuera del bosque.")])

# The lines that have the player take a thing: lost at a death (it goes back where it was found),
# the objective goes back to the line that gets it again.
for step, item in ((OBJ_CHEST_KEY, 3), (OBJ_CHEST, 2), (OBJ_GRAVE_KEY, 1)):
    next(c for d in scene_kit.objs if d.get("id") == "objective" for c in d["components"]
         if c["type"] == "Objective")["steps"][step]["item"] = item

# ---------------------------------------------------------------------------------------------
game_controller("The game controller: a chapter of the second kind (level2), the stalker manages itself.",
                [tr("You hear it before you see it.", "Você o ouve antes de o ver.", "Lo oyes antes de verlo."),
                 tr("The trees are the only walls here.", "As árvores são as únicas paredes aqui.",
                    "Los árboles son las únicas paredes aquí."),
                 tr("When the engine stops, it is catching its breath. Run then.",
                    "Quando o motor para, ele está recuperando o fôlego. Corra então.",
                    "Cuando el motor se para, está recobrando el aliento. Corre entonces."),
                 tr("Nobody walks out of these woods twice.", "Ninguém sai deste bosque duas vezes.",
                    "Nadie sale de este bosque dos veces.")],
                {"level1": False, "level2": True}, {"playerSpawnPoint": "@spawn"})

# The sky behind the far plane is the mist itself, so that the trunks stand against it.
for d in scene_kit.objs:
    for c in d.get("components", []):
        if c.get("type") == "Camera":
            c["backgroundColor"] = json.loads(FOG)["color"] + [1]

scene_kit.reverb_zones([("woods", "Outdoors", [0, 10, 0], [2 * HALF + 40, 40, 2 * HALF + 40])])
dump(os.path.join(os.path.dirname(__file__), "..", "content", "scenes", "woods.json"), "Woods",
     ["The cursed woods (build index 3, \"Woods\"): paths between the trunks to a locked gate, the chainsaw stalker.",
      "Written by tools/make_woods.py; edit that and re-run it."],
     FOG,
     '{"agentRadius": 0.45, "agentHeight": 2.0, "agentClimb": 0.3, "cellSize": 0.2, "cellHeight": 0.1}')
