#!/usr/bin/env python3
"""Writes content/scenes/prison.json, the prison chapter (build index 5, "Prison").

Plan (metres; Y up, +X east, +Z north). Two storeys: the ground floor (y 0..3.2) and the upper
floor (y 3.5..6.7) between them a slab; a lift joins them (a ride in the dark, ElevatorScript).

Ground floor, cell block A: a hall x -14..14, z -2..2; north of it four cells C1..C4 (5 m wide,
x -14..6) and the lift room (x 6..14); south of it the guard room (x -14..-4, behind a keypad),
the mess hall (x -4..6, where the warden waits) and the showers (x 6..14). A wall with a door
crosses the hall at x 0: the warden's round keeps to the east of it, and a screen wall west of
it hides the west end from the east hall when the door stands open. The yard gate closes the
hall's east end; the yard beyond it is the way out.
Upper floor: a gallery x -4..14, z -2..2; north the warden's office (x -4..6, locked with the
cell block key) and the upper lift room (x 6..14); south two isolation cells.

The way out: the code scratched in cell C3 opens the guard room's keypad; there the cell block
key and the breaker, whose blackout lets go of the lift room's magnetic lock; the lift up, the
cell block key opens the warden's office, where his safe holds the yard key (its code is
scratched in isolation cell 2); the lift down, and the yard key opens the padlocked gate.
Layers as in the hospital: 0 walls and ceilings, 2 the warden's own volumes and triggers,
8 interactables, 9 the player, 10 floors, 12 door sides.

    python3 tools/make_prison.py
"""
import json
import os
import re

import scene_kit
from scene_kit import (objs, o, comment, box, mesh, player, interface, game_controller, dump, tr, surface, prop,
                       dressed, ui, label, button, at, FULL, stalker, stalker_voice_and_difficulty, reach)

H = 3.2          # a storey's height
UP = 3.5         # the upper floor's level
T = 0.2          # wall thickness
DOOR_W = 1.2
DOOR_H = 2.2
EYE = 0.91       # the player's centre above the floor he stands on

CONCRETE = surface("wall_stone", 1.5)
BRICK = surface("wall_bricks", 0.7)
PAINT = surface("wall_plaster", 0.8)
WALL_GREY = [0.62, 0.62, 0.6]
WALL_GREEN = [0.5, 0.6, 0.52]
n_wall = [0]


def wall(x0, x1, z0, z1, y0, y1, color=WALL_GREY, material=PAINT, bars=False):
    n_wall[0] += 1
    if bars:
        return bar_wall("w%d" % n_wall[0], x0, x1, z0, z1, y0, y1)
    d = o("w%d" % n_wall[0], prefab="prefabs/wall.json",
          position=[round((x0 + x1) / 2, 3), round((y0 + y1) / 2, 3), round((z0 + z1) / 2, 3)],
          scale=[round(x1 - x0, 3), round(y1 - y0, 3), round(z1 - z0, 3)])
    d["components"] = [dict({"type": "MeshRenderer", "color": color}, **material)]
    return d


def run(axis, at, a0, a1, openings, base, **kw):
    """A wall along X (axis "x", at z) or Z (axis "z", at x) from a0 to a1 on the storey at `base`,
    with door openings centred at the given coordinates (a lintel above each)."""
    def piece(b0, b1, y0, y1):
        if axis == "x":
            wall(b0, b1, at - T / 2, at + T / 2, y0, y1, **kw)
        else:
            wall(at - T / 2, at + T / 2, b0, b1, y0, y1, **kw)
    edges = [a0]
    for c in sorted(openings):
        edges += [c - DOOR_W / 2, c + DOOR_W / 2]
    edges.append(a1)
    for i in range(0, len(edges), 2):
        if edges[i + 1] - edges[i] > 0.01:
            piece(edges[i], edges[i + 1], base, base + H)
    for c in openings:
        piece(c - DOOR_W / 2, c + DOOR_W / 2, base + DOOR_H, base + H)


def plane(id, x0, x1, z0, z1, y, color, material, down=False, layer=None, static=True):
    d = o(id, position=[(x0 + x1) / 2, y, (z0 + z1) / 2], scale=[x1 - x0, 1, z1 - z0],
          components=[dict({"type": "MeshRenderer", "primitive": "plane", "color": color, "isStatic": static}, **material)])
    if down:
        d["rotation"] = [180, 0, 0]
    if layer is not None:
        d["layer"] = layer


def door(id, x, z, base, yaw, save_id, locked_by=None, prefab="prefabs/door.json", on_open=None):
    """A door of `prefab`; `on_open` the event calls made each time it swings open."""
    d = o(id, prefab=prefab, position=[x, base, z], rotation=[0, yaw, 0],
          components=[{"type": "ObjectSaveID", "objectID": save_id, "objectType": "door"}])
    fields = {}
    if locked_by is not None:
        fields.update({"locked": True, "keyID": locked_by})
    if on_open:
        fields["onOpen"] = on_open
    if fields:
        d["components"].insert(0, dict({"type": "Door"}, **fields))
    return d


def lamp(id, pos, intensity, color=None, flicker=False, active=None, range=None):
    light = {"type": "Light", "intensity": intensity}
    if range:
        light["range"] = range
    if color:
        light["color"] = color
    comps = [light]
    if flicker:
        comps.append({"type": "LightFlickerScript"})
    d = o(id, prefab="prefabs/lamp.json", position=pos, components=comps)
    if active is not None:
        d["active"] = active


def interactable(id, pos, scale, color, *comps, emission=None, rot=None):
    """A small thing on a wall or a desk the interaction ray reaches (tag "Interact", layer 8)."""
    c = {"type": "MeshRenderer", "primitive": "box", "color": color, "isStatic": True}
    if emission:
        c["emission"] = emission
    d = o(id, tag="Interact", layer=8, position=pos, scale=scale,
          components=[c, {"type": "BoxCollider", "size": [1, 1, 1]}] + list(comps))
    if rot:
        d["rotation"] = rot
    return d


PAGE_GLOW = [0.35, 0.32, 0.22]   # a page worth finding glows pale, as the woods' notes do


def note(id, pos, yaw, title, text, on_read=None, emission=None):
    interactable(id, pos, [0.3, 0.01, 0.4], [0.85, 0.82, 0.7], {"type": "AudioSource"},
                 {"type": "NoteScript", "_audio": "@%s:AudioSource" % id, "_opennote": "sounds/paper.wav",
                  "_game": "@gc:GameControll",
                  "Note_Title": title[0], "Note_Title_pt": title[1], "Note_Title_es": title[2],
                  "Note_Text": text[0], "Note_Text_pt": text[1], "Note_Text_es": text[2],
                  **({"onRead": on_read} if on_read else {})},
                 emission=emission or [0.08, 0.08, 0.06], rot=[0, yaw, 0])
    objs[-1]["components"][1]["size"] = [1, 20, 1]  # a sheet thick enough for the ray


key = scene_kit.key


IRON = [0.16, 0.16, 0.17]


def bar_wall(id, x0, x1, z0, z1, y0, y1):
    """A run of iron bars along X: rods every 0.2 m and rails, over an invisible collider of the
    wall's size (the player and the warden's eyes do not pass, the flashlight's light does)."""
    box(id, [round((x0 + x1) / 2, 3), round((y0 + y1) / 2, 3), round((z0 + z1) / 2, 3)],
        [round(x1 - x0, 3), round(y1 - y0, 3), round(z1 - z0, 3)], IRON, visible=False)
    n = max(1, int(round((x1 - x0) / 0.2)))
    for i in range(n + 1):
        mesh("%s_rod%d" % (id, i), "cylinder", [round(x0 + i * (x1 - x0) / n, 3), (y0 + y1) / 2, (z0 + z1) / 2],
             [0.035, (y1 - y0) / 2, 0.035], IRON)
    for k, y in enumerate((y0 + 0.08, y0 + 1.1, y1 - 0.08)):
        if y0 < y < y1:
            box("%s_rail%d" % (id, k), [round((x0 + x1) / 2, 3), round(y, 3), (z0 + z1) / 2], [round(x1 - x0, 3), 0.06, 0.08],
                IRON, solid=False)


def bed(id, x, z, base=0.0):
    """A cell's cot along its west wall, its open side (and the warden's search point) east."""
    o(id, prefab="prefabs/bed.json", position=[x, base, z], rotation=[0, 180, 0])


def locker(id, x, z, yaw, base=0.0):
    """A locker trunk to hide in; its front faces −Z turned by `yaw`."""
    o(id, prefab="prefabs/chest.json", position=[x, base, z], rotation=[0, yaw, 0])


def cell_door_prefab():
    """prefabs/cell_door.json: the door prefab with a leaf of iron bars in place of its panel's
    model (the same hinge, clips, sides and solid panel, so it works as every other door)."""
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "content", "prefabs", "door.json"), encoding="utf-8") as f:
        door = json.loads("\n".join(l for l in f.read().split("\n") if not re.match(r"\s*//", l)))
    objects = []
    for d in door["objects"]:
        if d["id"] != "model":
            objects.append(d)
            continue
        objects.append({"id": "model", "name": "Model", "parent": "leaf", "position": [0.6, 1.1, 0]})
        for i in range(7):
            objects.append({"id": "rod%d" % i, "parent": "model", "position": [round(-0.54 + i * 0.18, 3), 0, 0],
                            "scale": [0.035, 1.09, 0.035],
                            "components": [{"type": "MeshRenderer", "primitive": "cylinder", "color": IRON}]})
        for k, y in enumerate((-1.02, -0.1, 1.02)):
            objects.append({"id": "rail%d" % k, "parent": "model", "position": [0, y, 0], "scale": [1.18, 0.07, 0.07],
                            "components": [{"type": "MeshRenderer", "primitive": "box", "color": IRON}]})
    text = ("// A cell door: the door prefab (prefabs/door.json) with a leaf of iron bars; the same hinge,\n"
            "// clips and sides. Written by tools/make_prison.py from door.json; re-run it when that changes.\n"
            + scene_kit.layout({"format": scene_kit.SCENE_FORMAT, "objects": objects}) + "\n")
    with open(os.path.join(here, "..", "content", "prefabs", "cell_door.json"), "w", encoding="utf-8") as f:
        f.write(text)


cell_door_prefab()


def hinted_door_prefab(name, base, hint):
    """prefabs/<name>.json: the door prefab `base` whose sides say `hint` (a tr() triple) when it is
    used locked: why it is shut and what opens it. Written from `base`; re-run when that changes."""
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "content", base), encoding="utf-8") as f:
        door = json.loads("\n".join(l for l in f.read().split("\n") if not re.match(r"\s*//", l)))
    for d in door["objects"]:
        for c in d.get("components", []):
            if c["type"] == "DoorSiders":
                c.update({"hint": hint[0], "hint_pt": hint[1], "hint_es": hint[2]})
    text = ("// A prison door that says why it is locked: %s with its sides' hint. Written by\n"
            "// tools/make_prison.py from that prefab; re-run it when that changes.\n" % base
            + scene_kit.layout({"format": scene_kit.SCENE_FORMAT, "objects": door["objects"]}) + "\n")
    with open(os.path.join(here, "..", "content", "prefabs", name + ".json"), "w", encoding="utf-8") as f:
        f.write(text)
    return "prefabs/%s.json" % name


def sealed_door_prefab(name, base):
    """prefabs/<name>.json: the door prefab `base` whose panel's collider fills its opening to the
    jambs: the door prefab's panel leaves a crack of 1 cm each side, and along a straight hall a
    sight line runs through it. Written from `base`; re-run when that changes."""
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "content", base), encoding="utf-8") as f:
        door = json.loads("\n".join(l for l in f.read().split("\n") if not re.match(r"\s*//", l)))
    for d in door["objects"]:
        if d["id"] == "panel":
            d["scale"] = [DOOR_W + 0.06, 2.24, d["scale"][2]]
    text = ("// A door with no crack to look through: %s with its panel's collider filling the opening\n"
            "// to the jambs. Written by tools/make_prison.py from that prefab; re-run it when that changes.\n" % base
            + scene_kit.layout({"format": scene_kit.SCENE_FORMAT, "objects": door["objects"]}) + "\n")
    with open(os.path.join(here, "..", "content", "prefabs", name + ".json"), "w", encoding="utf-8") as f:
        f.write(text)
    return "prefabs/%s.json" % name


HALL_DOOR_PREFAB = sealed_door_prefab("prison_hall_door", "prefabs/door.json")

# The locked doors of the ground floor and upstairs, each with its reason.
GUARD_DOOR_PREFAB = hinted_door_prefab("prison_guard_door", "prefabs/door.json", tr(
    "Locked. The keypad beside it opens it.", "Trancada. O teclado ao lado dela a abre.",
    "Cerrada. El teclado de al lado la abre."))
LIFT_DOOR_PREFAB = hinted_door_prefab("prison_lift_door", "prefabs/door.json", tr(
    "Locked. A magnetic lock holds it while the block has power.",
    "Trancada. Uma trava magnética a segura enquanto o bloco tem energia.",
    "Cerrada. Un cierre magnético la sujeta mientras el bloque tiene corriente."))
OFFICE_DOOR_PREFAB = hinted_door_prefab("prison_office_door", "prefabs/door.json", tr(
    "Locked. It takes the cell block key.", "Trancada. Ela abre com a chave do bloco.",
    "Cerrada. Se abre con la llave del bloque."))
SHUT_CELL_PREFAB = hinted_door_prefab("prison_shut_cell_door", "prefabs/cell_door.json", tr(
    "Padlocked. An empty cell: nothing in there but a cot.", "Com cadeado. Uma cela vazia: só um catre lá dentro.",
    "Con candado. Una celda vacía: solo un catre dentro."))

# ---------------------------------------------------------------------------------------------
comment("The building: floors, the slab between the storeys, ceilings, walls with their door openings.")
# Each storey's floor in three strips (the rooms to the south, the hall or gallery, the rooms to the
# north), each tile lit by the lamps near it.
# The ground floor's strips are cut room by room (the hall in four), so each piece is lit by the lamps
# of its own room: a draw takes only the few lights that light its bounds most.
for part, z0, z1, cuts in (("", -2, 2, [-14, -7, 0, 7, 14]), ("_south", -8, -2, [-14, -4, 6, 14]),
                           ("_north", 2, 6.5, [-14, -9, -4, 1, 6, 14])):
    for k in range(len(cuts) - 1):
        plane("floor_ground%s%s" % (part, "" if k == 0 else k), cuts[k], cuts[k + 1], z0, z1, 0, [0.55, 0.55, 0.52],
              surface("floor_tiles", 0.9), layer=10)
o("floor_slab", layer=10, position=[3, -0.5, -0.75], components=[{"type": "BoxCollider", "size": [38, 1, 16.5]}])
plane("ceiling_ground", -14, 14, -8, 6.5, H, [0.5, 0.5, 0.48], CONCRETE, down=True)
o("mid_slab", layer=10, position=[0, (H + UP) / 2, -0.75], components=[{"type": "BoxCollider", "size": [28, UP - H, 14.5]}])
for part, z0, z1 in (("", -2, 2), ("_south", -8, -2), ("_north", 2, 6.5)):
    plane("floor_upper" + part, -4, 14, z0, z1, UP, [0.5, 0.47, 0.42], surface("floor_old_wood", 1.0), layer=10)
plane("ceiling_upper", -4, 14, -8, 6.5, UP + H, [0.5, 0.5, 0.48], CONCRETE, down=True)
o("roof_slab", position=[5, UP + H + 0.5, -0.75], components=[{"type": "BoxCollider", "size": [18, 1, 14.5]}])

CELLS = [-11.5, -6.5, -1.5, 3.5]          # the cells' doors (x), cell n spans CELLS[n] ± 2.5
LIFT_DOOR = 10
GUARD_DOOR, MESS_DOOR, SHOWER_DOOR = -9, 1, 10
HALL_DOOR = 0    # the hall's door (x), in the wall across it between cell 3's door and the mess hall's
# Ground floor.
run("x", 6.5, -14.1, 14.1, [], 0, material=CONCRETE)                   # outer north
run("x", -8, -14.1, 14.1, [], 0, material=CONCRETE)                    # outer south
run("z", -14, -7.9, 6.4, [], 0, material=CONCRETE)                     # outer west
run("z", 14, -7.9, -2.1, [], 0, material=CONCRETE)                     # outer east, south part
run("z", 14, 2.1, 6.4, [], 0, material=CONCRETE)                       # outer east, north part
run("z", 14, -2.1, 2.1, [0], 0, color=[0.4, 0.4, 0.4], material=CONCRETE)  # the yard gate's frame
run("x", 2, -14, 6, CELLS, 0, bars=True)                               # the cells' fronts
run("x", 2, 6, 14, [LIFT_DOOR], 0)                                     # the lift room's front
run("x", -2, -14, 14, [GUARD_DOOR, MESS_DOOR, SHOWER_DOOR], 0, color=WALL_GREEN)  # the hall, south side
for x in (-9, -4, 1, 6):
    run("z", x, 2.1, 6.4, [], 0, material=BRICK, color=[0.7, 0.66, 0.62])
for x in (-4, 6):
    run("z", x, -7.9, -2.1, [], 0, color=WALL_GREEN)
run("z", HALL_DOOR, -1.9, 1.9, [0], 0, color=WALL_GREEN)               # across the hall, its door
# A screen wall west of the hall's door, across its opening: with the door left open the east hall
# still has no line down the west end (only a sliver by the screen); the way round it on either side.
SCREEN_X, SCREEN_Z = HALL_DOOR - 1.5, 1.0
wall(SCREEN_X - T / 2, SCREEN_X + T / 2, -SCREEN_Z, SCREEN_Z, 0, H, color=WALL_GREEN)
# Upper floor.
run("x", 6.5, -4.1, 14.1, [], UP, material=CONCRETE)
run("x", -8, -4.1, 14.1, [], UP, material=CONCRETE)
run("z", -4, -7.9, 6.4, [], UP, material=CONCRETE)
run("z", 14, -7.9, 6.4, [], UP, material=CONCRETE)
run("x", 2, -4, 14, [MESS_DOOR, LIFT_DOOR], UP)
run("x", -2, -4, 14, [MESS_DOOR, LIFT_DOOR], UP, color=WALL_GREEN)
run("z", 6, 2.1, 6.4, [], UP)
run("z", 6, -7.9, -2.1, [], UP, color=WALL_GREEN)
# The yard beyond the gate: paving under the open sky, walled in, the way out at its far end.
plane("yard_floor", 14, 22, -4, 4, 0, [0.45, 0.45, 0.45], surface("paving", 1.2), layer=10)
run("x", 4, 14, 22.1, [], 0, material=CONCRETE, color=[0.45, 0.45, 0.45])
run("x", -4, 14, 22.1, [], 0, material=CONCRETE, color=[0.45, 0.45, 0.45])
run("z", 22, -3.9, 3.9, [], 0, material=CONCRETE, color=[0.45, 0.45, 0.45])

# ---------------------------------------------------------------------------------------------
CELL_DOOR = "prefabs/cell_door.json"
SAFE = [-1.5, UP + 1.2, 6.15]   # the inside of the warden's wall safe, in the office's north wall
comment("Doors. Saved objects: doors 1-13, keys 21-22, the yard gate 31, the exit 41.")
door("door_c1", CELLS[0], 2, 0, 0, 1, prefab=CELL_DOOR, on_open=[reach(1)])
door("door_c2", CELLS[1], 2, 0, 0, 2, locked_by=96, prefab=SHUT_CELL_PREFAB)  # padlocked: nothing there
door("door_c3", CELLS[2], 2, 0, 0, 3, prefab=CELL_DOOR)
door("door_c4", CELLS[3], 2, 0, 0, 4, prefab=CELL_DOOR)
door("door_lift", LIFT_DOOR, 2, 0, 0, 5, locked_by=98, prefab=LIFT_DOOR_PREFAB)       # a magnetic lock: the blackout lets it go
door("door_guard", GUARD_DOOR, -2, 0, 0, 6, locked_by=99, on_open=[reach(3)], prefab=GUARD_DOOR_PREFAB)  # the keypad opens it
door("door_mess", MESS_DOOR, -2, 0, 180, 7)
door("door_showers", SHOWER_DOOR, -2, 0, 180, 8)
door("door_office", MESS_DOOR, 2, UP, 0, 9, locked_by=1, prefab=OFFICE_DOOR_PREFAB)     # the cell block key
door("door_iso1", MESS_DOOR, -2, UP, 180, 10, prefab=CELL_DOOR)
door("door_iso2", LIFT_DOOR, -2, UP, 180, 11, prefab=CELL_DOOR)
# The hall's door between the west end (cells 1-3, the guard room) and the east (cell 4, the mess
# hall, the showers, the lift, the gate): shut, the warden's round in the east does not see the west.
door("door_hall", HALL_DOOR, 0, 0, 90, 13, prefab=HALL_DOOR_PREFAB)

# ---------------------------------------------------------------------------------------------
comment("Lamps: the hall's (the breaker puts them out), red emergency lamps lit by the blackout, rooms.")
# The hall's lamps hang 7 m apart and their pools meet, so its floor shows all the way along.
HALL_LAMPS = [("lamp_h1", [-10, 3.0, 0], 1.0, False), ("lamp_h2", [-3, 3.0, 0], 0.9, False),
              ("lamp_h3", [4, 3.0, 0], 1.0, False), ("lamp_h4", [11, 3.0, 0], 0.8, False)]
for id, pos, inten, flicker in HALL_LAMPS:
    lamp(id, pos, inten, flicker=flicker, range=8.5)
RED = [1, 0.15, 0.1]
# Enough of them that the hall's floor and its doors still show in the blackout, in red.
EMERGENCY = [1, 0.4, 0.25]
RED_LAMPS = [("red_h1", [-10.5, 3.0, 0], 1.6), ("red_h2", [-3.5, 3.0, 0], 1.6), ("red_h3", [3.5, 3.0, 0], 1.6),
             ("red_h4", [10.5, 3.0, 0], 1.6), ("red_lift", [10, 3.0, 4.5], 0.9)]
# The way from the breaker to the lift room, lit amber by the blackout: a lamp inside the guard room's
# door, one before the lift room's door (and the amber LIFT signs that lead between them, below).
WAY_AMBER = [1.0, 0.6, 0.15]
RED_LAMPS += [("way_guard", [GUARD_DOOR, 2.8, -3.0], 1.0), ("way_lift", [LIFT_DOOR, 2.7, 1.0], 1.2)]
for id, pos, inten in RED_LAMPS:
    lamp(id, pos, inten, color=WAY_AMBER if id.startswith("way_") else EMERGENCY, active=False,
         range=4.5 if id.startswith("way_") else 7)
# Each room has a light of its own: the guard room a cold white, the mess hall a dirty yellow, the
# showers a sick green, the lift room a dim amber; the gallery upstairs hangs three weak lamps.
lamp("lamp_c1", [CELLS[0], 3.0, 4.5], 0.7)
# Cell 3, where the page lies, is the one lit warm and steady: seen through the bars from the hall.
lamp("lamp_c3", [CELLS[2] - 1.0, 3.0, 4.8], 1.6, color=[1.0, 0.82, 0.5], range=7)
# and its warm light spills out through its door onto the hall's floor.
lamp("lamp_c3_door", [CELLS[2], 2.4, 2.8], 1.0, color=[1.0, 0.75, 0.4], range=4)
lamp("lamp_guard", [-9, 3.0, -5], 0.9, color=[0.75, 0.85, 1.0])
lamp("lamp_mess", [1, 3.0, -5], 0.7, color=[1.0, 0.8, 0.35])
lamp("lamp_showers", [10, 3.0, -5], 0.5, color=[0.6, 1.0, 0.7], flicker=True)
lamp("lamp_lift", [LIFT_DOOR, 3.0, 3.6], 0.45, color=[1.0, 0.6, 0.2], flicker=True)
# The blackout puts out the ground floor's rooms too: only the red lamps light the hall then.
GROUND_ROOM_LAMPS = ["lamp_c1", "lamp_c3", "lamp_c3_door", "lamp_guard", "lamp_mess", "lamp_showers", "lamp_lift"]
lamp("lamp_gallery", [5, UP + 3.0, 0], 0.95, range=8)
lamp("lamp_gallery_w", [-1.5, UP + 3.0, 0], 0.95, range=8)
lamp("lamp_gallery_e", [10.5, UP + 3.0, 0], 0.95, range=8)
lamp("lamp_office", [1, UP + 3.0, 4.5], 0.6)
lamp("lamp_lift_up", [10, UP + 3.0, 4.5], 0.6, color=RED)
lamp("lamp_yard", [18, 3.6, 0], 1.4, color=[0.7, 0.8, 1.0])

# ---------------------------------------------------------------------------------------------
comment("Cells and rooms: cots and lockers to hide in, furniture.")
for n, x in enumerate(CELLS):
    if n != 2:
        bed("bed_c%d" % (n + 1), x - 1.9, 4.8)
    dressed("toilet_c%d" % (n + 1), "barrel", [x + 1.9, 0.3, 5.9], [0.5, 0.6, 0.5], [0.6, 0.6, 0.62],
            model_size=[0.5, 0.6, 0.5])
# C3: the bare cell, a bench and the page with the code.
dressed("bench_c3", "trestle_table", [CELLS[2] - 1.6, 0.38, 5.6], [1.6, 0.76, 0.66], [0.35, 0.28, 0.2])
# The guard room: the desk with the key and the log, a cabinet, the breaker on the west wall.
dressed("desk_guard", "desk", [-11, 0.36, -6.8], [1.4, 0.72, 0.8], [0.32, 0.23, 0.15], rot=[0, 180, 0])
dressed("chair_guard", "office_chair", [-12.4, 0.25, -6.2], [0.5, 0.5, 0.5], [0.15, 0.15, 0.16], rot=[0, 190, 0],
        model_size=[0.6, 0.9, 0.6])
dressed("files_guard", "filing_cabinet", [-5, 0.3, -7.5], [0.4, 0.6, 0.53], [0.38, 0.4, 0.4])
dressed("shelf_guard", "shelves", [-7, 0.4, -7.6], [0.8, 0.8, 0.4], [0.3, 0.3, 0.3])
# The mess hall: long tables, where the warden waits.
for n, x in enumerate((-1.5, 3.5)):
    dressed("table_mess%d" % n, "trestle_table", [x, 0.38, -5.5], [1.6, 0.76, 0.66], [0.35, 0.28, 0.2])
locker("locker_mess", -2.8, -7.5, 180)
# The guard room: a locker against its north wall, just east of its door, to hide in there.
locker("locker_guard", GUARD_DOOR + 2.2, -2.55, 0)
# The hall's west end: a locker against its south wall, to hide in there.
locker("locker_hall", -12.9, -1.45, 180)
# The showers: a locker and a dripping corner.
locker("locker_showers", 12.5, -7.5, 180)
prop("radiator_showers", "radiator", [8.5, 0.4, -7.75])
box("stain_showers", [9.5, 0.004, -4.5], [1.6, 0.005, 1.0], [0.22, 0.02, 0.02], rot=[0, 30, 0], solid=False)
# The lift rooms: a cage and its button on each storey.
for n, base in enumerate((0, UP)):
    box("lift_cage%d" % n, [LIFT_DOOR, base + 1.5, 6.2], [2.2, 3.0, 0.1], [0.2, 0.2, 0.22], solid=False)
# The hall: a bench, an extinguisher, a stain.
dressed("bench_hall", "trestle_table", [-5.5, 0.38, -1.5], [1.6, 0.76, 0.66], [0.35, 0.28, 0.2], rot=[0, 0, 0])
prop("extinguisher_hall", "extinguisher", [8, 0.31, 1.8], rot=[0, 180, 0])
box("stain_hall", [5.5, 0.004, 0.4], [1.1, 0.005, 0.6], [0.22, 0.02, 0.02], rot=[0, 20, 0], solid=False)
# Upstairs: the warden's office (desk, wardrobe, a locker), the isolation cells (a cot each).
dressed("desk_office", "desk", [1, UP + 0.36, 5.6], [1.4, 0.72, 0.8], [0.32, 0.23, 0.15], rot=[0, 180, 0])
prop("wardrobe_office", "wardrobe", [-3.5, UP + 1.0, 4.5], [0.9, 2.0, 0.65], rot=[0, 90, 0])
box("wardrobe_office_collider", [-3.5, UP + 1.0, 4.5], [0.65, 2.0, 0.9], [0.3, 0.3, 0.3], visible=False)
prop("bookcase_office", "bookcase", [5.6, UP + 1.1, 4.0], [0.9, 2.2, 0.35], rot=[0, -90, 0])
locker("locker_office", 4.3, 6.0, 0, UP)
bed("bed_iso1", -3.3, -5, UP)
dressed("crate_iso2", "crate", [8.5, UP + 0.3, -5.5], [0.6, 0.6, 0.6], [0.36, 0.27, 0.17], rot=[0, 10, 0])
dressed("frame_iso2", "iron_bed", [11, UP + 0.3, -6], [1.0, 0.6, 2.1], [0.25, 0.25, 0.26], rot=[0, 70, 0])

# ---------------------------------------------------------------------------------------------
comment("Landmarks: plates over the doors (the block's letter and the cell numbers, pictures for the rooms), "
        "the exit sign over the yard gate and its arrows along the hall, coloured bands round the rooms, "
        "the walk line on the hall's floor.")
# Signs are drawn in blocks on a grid: a row of "1"s is one box. Letters and numbers only (the block's
# letter, the cells' numbers) and pictures; one word, GUARDS by the guard room's door (scene_kit.sign).
GLYPHS = {
    "A": ["010", "101", "111", "101", "101"],
    "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"],
    "3": ["111", "001", "011", "001", "111"],
    "4": ["101", "101", "111", "001", "001"],
}
PICTURES = {
    # an arrow into a doorway: the way out
    "exit": ["0000011110", "0010010010", "1111110110", "0010010010", "0000011110"],
    # straight on to the way out
    "exit_ahead": ["00100011110", "01110010010", "10101010110", "00100010010", "00100011110"],
    "key": ["1110000", "1011111", "1110101"],
    "meal": ["10101", "10101", "11101", "01001", "01001", "01001"],
    "shower": ["01110", "11111", "00000", "10101", "01010", "10101"],
    "lift": ["00100", "01110", "11111", "00000", "11111", "01110", "00100"],
    "star": ["00100", "11111", "01110", "01010", "10001"],
}
n_sign = [0]


def sign(id, centre, normal, rows, px, plate, ink, glow=None, plate_glow=None, margin=1.0):
    """A plate at `centre` facing `normal` ("+x", "-x", "+z", "-z": towards the one who reads it),
    with the pixel rows `rows` ("1" = ink) in blocks of `px` metres; `glow` lights the ink."""
    n = {"+x": (1, 0), "-x": (-1, 0), "+z": (0, 1), "-z": (0, -1)}[normal]
    right = (-n[1], n[0])           # the reader's right hand
    cols, lines = max(len(r) for r in rows), len(rows)
    w, h = (cols + 2 * margin) * px, (lines + 2 * margin) * px

    def at(u, v, out):
        return [round(centre[0] + right[0] * u + n[0] * out, 3), round(centre[1] + v, 3),
                round(centre[2] + right[1] * u + n[1] * out, 3)]

    def size(a, b, t):
        return [round(a, 3), round(b, 3), round(t, 3)] if right[0] else [round(t, 3), round(b, 3), round(a, 3)]

    box(id, at(0, 0, 0), size(w, h, 0.03), plate, solid=False, emission=plate_glow)
    k = 0
    for r, line in enumerate(rows):
        c = 0
        while c < len(line):
            if line[c] != "1":
                c += 1
                continue
            e = c
            while e < len(line) and line[e] == "1":
                e += 1
            u = (c + e) / 2 * px - cols * px / 2
            v = lines * px / 2 - (r + 0.5) * px
            box("%s_%d" % (id, k), at(u, v, 0.02), size((e - c) * px, px, 0.015), ink, solid=False, emission=glow)
            k += 1
            c = e


def word(text):
    """The glyphs of `text` side by side, a blank column between them."""
    rows = [""] * 5
    for i, ch in enumerate(text):
        for r in range(5):
            rows[r] += ("0" if i else "") + GLYPHS[ch][r]
    return rows


PLATE = [0.12, 0.12, 0.12]
CREAM = [0.9, 0.86, 0.7]
# The cells' numbers over their doors, on the hall's side: block A, cells 1 to 4.
for i, x in enumerate(CELLS):
    sign("sign_c%d" % (i + 1), [x, 2.62, 1.86], "-z", word("A%d" % (i + 1)), 0.07, PLATE, CREAM, glow=[0.22, 0.2, 0.15])
# The block's letter, large, painted on the hall's west end and on the gallery's west end upstairs.
sign("sign_block", [-13.88, 1.7, 0], "+x", word("A"), 0.3, [0.25, 0.22, 0.1], [0.85, 0.7, 0.15], glow=[0.12, 0.09, 0.02],
     margin=0.6)
sign("sign_block_up", [-3.88, UP + 1.7, 0], "+x", word("A"), 0.3, [0.25, 0.22, 0.1], [0.85, 0.7, 0.15],
     glow=[0.12, 0.09, 0.02], margin=0.6)
# The rooms off the hall: a picture over each door, in the room's colour.
ROOM_SIGNS = [("sign_guard", GUARD_DOOR, 0, "-2", "key", [0.1, 0.2, 0.45], [0.85, 0.9, 1.0]),
              ("sign_mess", MESS_DOOR, 0, "-2", "meal", [0.45, 0.32, 0.08], [1.0, 0.9, 0.6]),
              ("sign_showers", SHOWER_DOOR, 0, "-2", "shower", [0.08, 0.35, 0.3], [0.8, 1.0, 0.95]),
              ("sign_lift", LIFT_DOOR, 0, "2", "lift", [0.5, 0.3, 0.02], [0.08, 0.06, 0.02]),
              ("sign_office", MESS_DOOR, UP, "2", "star", [0.4, 0.32, 0.1], [0.95, 0.85, 0.5]),
              ("sign_lift_up", LIFT_DOOR, UP, "2", "lift", [0.5, 0.3, 0.02], [0.08, 0.06, 0.02])]
for id, x, base, wall_z, pic, plate, ink in ROOM_SIGNS:
    z = -1.86 if wall_z == "-2" else 1.86
    sign(id, [x, base + 2.65, z], "+z" if wall_z == "-2" else "-z", PICTURES[pic], 0.06, plate, ink,
         glow=[round(c * 0.25, 3) for c in ink], plate_glow=[round(c * 0.3, 3) for c in plate])
# The guard room's word beside its door, on the hall's side (one wording).
scene_kit.sign("sign_guard_word", "GUARDS", [GUARD_DOOR - 1.6, 1.9, -1.89], 180, height=0.22, color=(0.75, 0.85, 1.0),
               plate=(0.04, 0.07, 0.16), glow=0.5)
# The isolation cells: red plates, numbers 1 and 2, over their doors on the gallery's side.
for i, x in enumerate((MESS_DOOR, LIFT_DOOR)):
    sign("sign_iso%d" % (i + 1), [x, UP + 2.62, -1.86], "+z", word(str(i + 1)), 0.07, [0.35, 0.04, 0.03], CREAM,
         glow=[0.22, 0.2, 0.15])
# The exit: a green sign that glows over the yard gate, with its own green pool of light, and signs
# hung in the hall that point on to it.
EXIT_GREEN = [0.05, 0.55, 0.2]
EXIT_GLOW = [0.03, 0.6, 0.18]
sign("sign_exit", [13.86, 2.55, 0], "-x", PICTURES["exit"], 0.07, EXIT_GREEN, [0.95, 1.0, 0.95],
     glow=[0.7, 0.8, 0.7], plate_glow=EXIT_GLOW)
o("exit_light", position=[13.2, 2.5, 0], components=[
    {"type": "Light", "lightType": "Point", "color": [0.3, 1.0, 0.5], "intensity": 0.6, "range": 4.5}])
for k, x in enumerate((-6.5, 3.5)):
    sign("sign_exit_ahead%d" % k, [x, 2.75, 0], "-x", PICTURES["exit_ahead"], 0.05, EXIT_GREEN, [0.95, 1.0, 0.95],
         glow=[0.7, 0.8, 0.7], plate_glow=EXIT_GLOW)


# The way to the lift in the blackout: amber LIFT signs in glowing strokes from the breaker to the lift
# room's door: over the guard room's door inside ("LIFT" straight on through it), hung in the hall before
# that door ("LIFT" to the right, east), on the screen before the hall's door (straight on), hung past
# it (straight on) and beside the lift room's door.
WAY_SIGNS = [("sign_way_guard", "LIFT ^", [GUARD_DOOR, 2.55, -2.105], 0),
             ("sign_way_hall", "LIFT >", [GUARD_DOOR, 2.45, 0.3], 0),
             ("sign_way_screen", "LIFT ^", [SCREEN_X - T / 2 - 0.005, 1.95, 0], 90),
             ("sign_way_east", "LIFT ^", [6.0, 2.45, 0.9], 90),
             ("sign_way_door", "LIFT", [LIFT_DOOR + 1.5, 1.9, 1.895], 0)]
for id, text, pos, yaw in WAY_SIGNS:
    scene_kit.sign(id, text, pos, yaw, height=0.2, color=tuple(WAY_AMBER), plate=(0.12, 0.07, 0.02), glow=1.3)
for id, _, pos, yaw in WAY_SIGNS[1:4:2]:
    box(id + "_hanger", [pos[0], 2.95, pos[2]], [0.02, 0.5, 0.02], [0.2, 0.2, 0.2], solid=False)


def strip(id, pos, size, color, emission=None, piece=3.0):
    """A long thin box cut into pieces of at most `piece` metres along its length, so each piece is
    drawn and lit with the lamps near it (static meshes are batched by where they stand)."""
    along = 0 if size[0] >= size[2] else 2
    n = max(1, int(-(-size[along] // piece)))
    for k in range(n):
        at, sz = list(pos), list(size)
        sz[along] = size[along] / n
        at[along] = pos[along] - size[along] / 2 + (k + 0.5) * sz[along]
        box("%s%d" % (id, k), [round(v, 3) for v in at], [round(v, 3) for v in sz], color, solid=False, emission=emission)


def bands(id, x0, x1, z0, z1, base, color, skip=()):
    """A painted band round a room at waist height, on the walls inside x0..x1, z0..z1 (the walls'
    centre lines); `skip` the walls with doors ("n", "s", "e", "w")."""
    y = base + 1.0
    i = T / 2 + 0.012
    for side, pos, size in (("n", [(x0 + x1) / 2, y, z1 - i], [x1 - x0 - T, 0.3, 0.02]),
                            ("s", [(x0 + x1) / 2, y, z0 + i], [x1 - x0 - T, 0.3, 0.02]),
                            ("e", [x1 - i, y, (z0 + z1) / 2], [0.02, 0.3, z1 - z0 - T]),
                            ("w", [x0 + i, y, (z0 + z1) / 2], [0.02, 0.3, z1 - z0 - T])):
        if side not in skip:
            strip("%s_%s" % (id, side), pos, size, color)


bands("band_guard", -14, -4, -8, -2, 0, [0.12, 0.2, 0.42], skip=("n",))
bands("band_mess", -4, 6, -8, -2, 0, [0.5, 0.36, 0.1], skip=("n",))
bands("band_showers", 6, 14, -8, -2, 0, [0.75, 0.8, 0.78], skip=("n",))
bands("band_lift", 6, 14, 2, 6.5, 0, [0.6, 0.45, 0.05], skip=("s",))
bands("band_office", -4, 6, 2, 6.5, UP, [0.35, 0.08, 0.06], skip=("s",))
# The hall's walk line, worn yellow paint from cell 1's door to the yard gate.
strip("walk_line", [0.6, 0.004, -0.9], [26.6, 0.006, 0.12], [0.6, 0.5, 0.12], emission=[0.05, 0.04, 0.0])
box("walk_line_gate", [13.3, 0.004, 0], [1.2, 0.006, 1.6], [0.3, 0.3, 0.1], solid=False)

# ---------------------------------------------------------------------------------------------
comment("Items: the cell block key (1) in the guard room, the yard key (2) in the warden's safe.")
o("items", components=[{"type": "ItemsDatabase", "Items": [
    {"name": "CellBlockKey", "id": 1, "handPosID": 0, "handScale": scene_kit.HAND_SMALL}, {"name": "YardKey", "id": 2, "handPosID": 0, "handScale": scene_kit.HAND_SMALL}]}])
key("key_block", [-11.3, 0.78, -6.8], 1, tr("Cell block key", "Chave do bloco", "Llave del bloque"), 21,
    [0.75, 0.6, 0.25])
key("key_yard", [SAFE[0], SAFE[1] - 0.17, SAFE[2]], 2, tr("Yard key", "Chave do pátio", "Llave del patio"), 22,
    [0.6, 0.62, 0.66])
# Taking a key moves the objective on.
for id, line in (("key_block", 4), ("key_yard", 8)):
    next(c for d in objs if d.get("id") == id for c in d["components"] if c["type"] == "Item")["onPickUp"] = [reach(line)]

def keypad(id, pos, panel, key_prefix, door, code, anim=None, on_solved=None):
    """A keypad on a wall (`CodeLockScript`): the right `code` on its panel's keys unlocks `door`,
    and with `anim` swings it by that clip of the door's clip player (a safe); `on_solved`, the calls
    the right code makes (the objective moving on at once)."""
    lock = {"type": "CodeLockScript", "This_Code_System": "@" + panel,
            "Letras": ["@%s%d:Button" % (key_prefix, i) for i in range(10)],
            "_Codigo_Updated": "@%s_typed:Label" % panel, "_code": " " * len(code), "Door_To_Unlock": "@%s:Door" % door,
            "Bip": ["sounds/door_locked.wav", "sounds/unlock.wav"], "_audio": "@%s:AudioSource" % id,
            "_game": "@gc:GameControll", "ESCOLHER_CODIGO": code, "_Num_To_Char": "0123456789"}
    if anim:
        lock.update({"anim_name": anim, "safe_door": True})
    if on_solved:
        lock["SolvedEvent"] = on_solved
    interactable(id, pos, [0.22, 0.3, 0.06], [0.3, 0.32, 0.3], {"type": "AudioSource"}, lock, emission=[0.02, 0.08, 0.03])


def keypad_panel(panel, key_prefix, lock):
    """The keypad's panel over the interface: what was typed, the keys 1-9 in rows and 0 below,
    Close."""
    ui(panel, "canvas", at(0.5, 0.5, 0, 0, 560, 760), {"type": "Panel", "color": [0.08, 0.09, 0.08, 0.95]}, active=False)
    ui(panel + "_typed", panel, at(0.5, 1, 0, -70, 440, 90), label("", 64, color=[0.4, 1, 0.5, 1]))
    for i in range(10):
        col, row = (1, 3) if i == 0 else ((i - 1) % 3, (i - 1) // 3)
        button("%s%d" % (key_prefix, i), panel, at(0.5, 1, -150 + col * 150, -190 - row * 130, 130, 110), str(i),
               [{"target": "@%s:CodeLockScript" % lock, "call": "RecebeLetraNumero", "arg": i}], 52)
    button(panel + "_close", panel, at(0.5, 0, 0, 40, 260, 70), tr("Close", "Fechar", "Cerrar"),
           [{"target": "@%s:CodeLockScript" % lock, "call": "CloseLockSystem"}])


comment("The guard room's keypad: the code is scratched in cell C3.")
keypad("keypad", [GUARD_DOOR + 1.2, 1.3, -1.87], "keypad_panel", "key", "door_guard", "3071", on_solved=[reach(3)])

comment("The warden's wall safe, with the yard key inside: its code is scratched in isolation cell 2.")
for id, pos, size in (("safe_back", [SAFE[0], SAFE[1], 6.37], [0.56, 0.56, 0.04]),
                      ("safe_left", [SAFE[0] - 0.26, SAFE[1], SAFE[2]], [0.04, 0.56, 0.46]),
                      ("safe_right", [SAFE[0] + 0.26, SAFE[1], SAFE[2]], [0.04, 0.56, 0.46]),
                      ("safe_top", [SAFE[0], SAFE[1] + 0.26, SAFE[2]], [0.56, 0.04, 0.46]),
                      ("safe_bottom", [SAFE[0], SAFE[1] - 0.26, SAFE[2]], [0.56, 0.04, 0.46])):
    box(id, pos, size, [0.22, 0.24, 0.23])
# Its door hangs on its west edge and swings out into the room by "SafeOpen".
o("safe_door", position=[SAFE[0] - 0.28, SAFE[1], 5.91], components=[
    {"type": "ClipPlayer", "clips": [{"name": "SafeOpen", "length": 1.0, "tracks": [
        {"path": "", "property": "rotation", "keys": [[0, [0, 0, 0]], [1.0, [0, 95, 0]]]}]}]},
    {"type": "AudioSource", "spatialBlend": 1, "maxDistance": 8},
    {"type": "Door", "animationDoor": "@safe_door:ClipPlayer", "locked": True, "keyID": 97},
    {"type": "ObjectSaveID", "objectID": 12, "objectType": "door"}])
box("safe_door_panel", [0.28, 0, 0], [0.56, 0.56, 0.04], [0.3, 0.32, 0.31], parent="safe_door", static=False)
mesh("safe_dial", "cylinder", [0.4, 0, -0.03], [0.1, 0.01, 0.1], [0.6, 0.55, 0.4], rot=[90, 0, 0], parent="safe_door",
     static=False)
keypad("safe_keypad", [SAFE[0] + 0.6, UP + 1.3, 6.37], "safe_panel", "safe_key", "safe_door", "5286", anim="SafeOpen")

comment("The breaker in the guard room: a blackout, and the lift room's magnetic lock lets go.")
interactable("breaker", [-13.85, 1.4, -4.5], [0.08, 0.5, 0.4], [0.35, 0.33, 0.25],
             {"type": "AudioSource"},
             {"type": "InteractCallEvent", "interactEvent": [
                 {"target": "@breaker:TurnOffLightsScript", "call": "TurnOff"},
                 {"target": "@breaker:TurnOffLightsScript", "call": "UnlockDoor"}, reach(5)]},
             {"type": "TurnOffLightsScript", "_lights_off": "sounds/lamp_click.wav",
              "Lights": ["@" + l[0] for l in HALL_LAMPS] + ["@" + l for l in GROUND_ROOM_LAMPS], "Presence_Lights": ["@" + l[0] for l in RED_LAMPS],
              "Door_To_Unlock": "@door_lift:Door"}, emission=[0.1, 0.02, 0.0])

comment("The lift: a button on each storey, a ride in the dark to the other one.")
o("lift_down_point", position=[LIFT_DOOR, EYE, 4.6], rotation=[0, 180, 0])
o("lift_up_point", position=[LIFT_DOOR, UP + EYE, 4.6], rotation=[0, 180, 0])
for id, base, to, line in (("lift_button", 0, "@lift_up_point", 6), ("lift_button_up", UP, "@lift_down_point", None)):
    interactable(id, [13.85, base + 1.3, 4.6], [0.06, 0.2, 0.14], [0.6, 0.5, 0.2],
                 {"type": "AudioSource"},
                 {"type": "InteractCallEvent", "interactEvent": [{"target": "@%s:ElevatorScript" % id, "call": "StartElevator"}]
                  + ([reach(line)] if line else [])},
                 {"type": "ElevatorScript", "_audio": "@%s:AudioSource" % id,
                  "Sounds": ["sounds/door_close.wav", "sounds/door_open.wav", "sounds/ambient_hum.wav"],
                  "_player": "@player", "Point_To_Teleport": to, "Black_Panel": "@lift_black"},
                 emission=[0.3, 0.2, 0.02])

comment("The yard gate: the yard key opens its padlock and it swings out; the yard's far end wins.")
o("gate", tag="Interact", layer=8, position=[13.9, 0, -0.6], components=[
    {"type": "BoxCollider", "center": [0, 1.1, 0.6], "size": [0.12, 2.2, 1.2]},
    {"type": "AudioSource", "spatialBlend": 1, "maxDistance": 12},
    {"type": "ClipPlayer", "clips": [{"name": "Open", "length": 1.6, "tracks": [
        {"path": "", "property": "rotation", "keys": [[0, [0, 0, 0]], [1.6, [0, 95, 0]]]},
        {"path": "Padlock", "property": "active", "keys": [[0, 1], [0.1, 0]]}]}]},
    {"type": "Lock", "needItem": 2, "removeAfterOpen": True, "unlockAnim": "Open", "No_Rigidbody": True,
     "unlockSound": "sounds/unlock.wav", "needItemName": "The yard gate is padlocked. The warden has its key.",
     "needItemName_pt": "O portão do pátio tem cadeado. O diretor tem a chave.",
     "needItemName_es": "La verja del patio tiene candado. El alcaide tiene la llave.", "onOpen": [reach(9)]},
    {"type": "ObjectSaveID", "objectID": 31, "objectType": "locks"}])
for i, y in enumerate([0.2, 1.1, 2.1]):
    mesh("gate_bar%d" % i, "box", [0, y, 0.6], [0.06, 0.08, 1.2], [0.25, 0.24, 0.22], parent="gate", static=False)
for i in range(5):
    mesh("gate_rod%d" % i, "box", [0, 1.1, 0.1 + i * 0.25], [0.04, 2.2, 0.04], [0.25, 0.24, 0.22], parent="gate", static=False)
mesh("gate_padlock", "box", [-0.07, 1.05, 1.1], [0.06, 0.14, 0.1], [0.55, 0.5, 0.3], parent="gate", static=False,
     name="Padlock", emission=[0.08, 0.07, 0.04])
o("exit_trigger", layer=2, position=[18, 1, 0], components=[
    {"type": "BoxCollider", "isTrigger": True, "size": [2, 2, 7.5]},
    {"type": "TriggerEvents", "interactEvent": [{"target": "@gc:GameControll", "call": "GameWin"}]},
    {"type": "ObjectSaveID", "objectID": 41, "objectType": "triggerEvent"}])

# ---------------------------------------------------------------------------------------------
comment("Notes: under the player's cot, the code in cell C3, the guard's log; upstairs the safe's code in "
        "isolation cell 2 and the transfer order on the warden's desk.")
note("note_cell", [CELLS[0] - 0.6, 0.01, 4.2], 20,
     tr("Scratched under the cot", "Riscado debaixo do catre", "Rayado bajo el catre"),
     tr("Day 212. The warden walks the block while the lamps are lit. When you hear his keys, get under a cot "
        "or into a locker and do not move.\nThe boards by the showers creak. He comes to the sound.",
        "Dia 212. O diretor percorre o bloco enquanto as lâmpadas estão acesas. Quando ouvir as chaves dele, "
        "entre debaixo de um catre ou num armário e não se mexa.\nAs tábuas perto dos chuveiros rangem. Ele vem ao som.",
        "Día 212. El alcaide recorre el bloque mientras las lámparas están encendidas. Cuando oigas sus llaves, "
        "métete bajo un catre o en una taquilla y no te muevas.\nLas tablas junto a las duchas crujen. Él acude al ruido."))
note("note_code", [CELLS[2] - 1.6, 0.77, 5.6], -10,
     tr("A page torn from a bible", "Uma página arrancada de uma bíblia", "Una página arrancada de una biblia"),
     tr("The guard types the same four numbers every night at the guard room door.\n"
        "I counted the beeps through the bars: 3 0 7 1.",
        "O guarda digita os mesmos quatro números toda noite na porta da sala da guarda.\n"
        "Contei os bipes através das grades: 3 0 7 1.",
        "El guardia teclea los mismos cuatro números cada noche en la puerta de la sala de guardia.\n"
        "Conté los pitidos a través de los barrotes: 3 0 7 1."), on_read=[reach(2)], emission=PAGE_GLOW)
note("note_guard", [-10.5, 0.73, -6.9], 10,
     tr("Guard's log", "Diário da guarda", "Registro de la guardia"),
     tr("The lift's magnetic lock holds only while the block has power: in a blackout it lets go. Safety rule.\n"
        "The cell block key hangs here. The yard key never leaves the warden's safe upstairs.",
        "A trava magnética do elevador só segura enquanto o bloco tem energia: num apagão ela solta. Norma de segurança.\n"
        "A chave do bloco fica aqui. A chave do pátio nunca sai do cofre do diretor, lá em cima.",
        "El cierre magnético del ascensor solo aguanta mientras el bloque tiene corriente: en un apagón se suelta. "
        "Norma de seguridad.\nLa llave del bloque cuelga aquí. La llave del patio nunca sale de la caja fuerte del alcaide, arriba."))
note("note_iso", [8.5, UP + 0.61, -5.5], 5,
     tr("Scratched on the crate", "Riscado no caixote", "Rayado en la caja"),
     tr("Isolation, day 40. Through the wall I hear him open his safe every night, and he says the numbers "
        "to himself: five, two, eight, six.\nThe key to the yard sleeps in there.",
        "Isolamento, dia 40. Pela parede ouço ele abrir o cofre toda noite, e ele diz os números para si: "
        "cinco, dois, oito, seis.\nA chave do pátio dorme lá dentro.",
        "Aislamiento, día 40. A través de la pared le oigo abrir su caja fuerte cada noche, y se dice los números: "
        "cinco, dos, ocho, seis.\nLa llave del patio duerme ahí dentro."), on_read=[reach(7)])
note("note_warden", [0.5, UP + 0.73, 5.5], -15,
     tr("Transfer order", "Ordem de transferência", "Orden de traslado"),
     tr("Received tonight from the east wing of the hospital: one patient, found in a corridor, unconscious.\n"
        "Placed in cell 1. He is not to leave. Nobody who comes here leaves.",
        "Recebido esta noite da ala leste do hospital: um paciente, encontrado num corredor, inconsciente.\n"
        "Colocado na cela 1. Ele não deve sair. Ninguém que chega aqui sai.",
        "Recibido esta noche del ala este del hospital: un paciente, hallado en un pasillo, inconsciente.\n"
        "Puesto en la celda 1. No debe salir. Nadie que llegue aquí sale."))

# ---------------------------------------------------------------------------------------------
comment("Sounds: the hum, whispers upstairs, chase music, the heartbeat by the mess hall, creaking boards, scares.")
o("ambient", components=[{"type": "AudioSource", "clip": "sounds/ambient_prison.ogg", "loop": True, "playOnAwake": True, "volume": 1.0}])
o("whispers", position=[10, UP + 1.5, -5], components=[
    {"type": "AudioSource", "clip": "sounds/whispers.wav", "loop": True, "playOnAwake": True, "volume": 0.7,
     "spatialBlend": 1, "minDistance": 1, "maxDistance": 8, "rolloff": "Linear"}])
o("chase_music", components=[{"type": "AudioSource", "clip": "music/chase.ogg", "loop": True, "playOnAwake": True, "volume": 0}])
o("ui_click", components=[{"type": "AudioSource", "clip": "sounds/ui_click.wav"}])
o("heartbeat_zone", layer=2, position=[1, 1, 0], components=[
    {"type": "BoxCollider", "isTrigger": True, "size": [6, 2, 3.6]},
    {"type": "AudioSource", "clip": "sounds/heartbeat.wav", "loop": True, "playOnAwake": True, "volume": 0},
    {"type": "WarnPlayerScript"}])
CREAKS = [("creak_hall", [7.5, 0.5, 0], [1.5, 1, 3.6]), ("creak_showers", [10, 0.5, -4], [2, 1, 2])]
for id, pos, size in CREAKS:
    o(id, layer=2, position=pos, components=[
        {"type": "BoxCollider", "isTrigger": True, "size": size},
        {"type": "AudioSource", "spatialBlend": 1, "maxDistance": 10},
        {"type": "CallEnemyScript", "Squeaky": "sounds/creak.wav", "_audio": "@%s:AudioSource" % id, "Enemy": "@stalker:Enemy"}])
# A cell door slams behind the player the first time he passes C4.
o("scare_slam", layer=2, position=[CELLS[3], 1, 0], components=[
    {"type": "BoxCollider", "isTrigger": True, "size": [1.5, 2, 3.6]},
    {"type": "AudioSource", "clip": "sounds/door_close.wav", "spatialBlend": 1, "maxDistance": 12},
    {"type": "PlaySoundColliderScript", "_audio": "@scare_slam:AudioSource"}])
# Upstairs a figure crosses the gallery's far end, once, with a scream.
o("scare_gallery", layer=2, position=[4, UP + 1, 0], components=[
    {"type": "BoxCollider", "isTrigger": True, "size": [1.2, 2, 3.6]},
    {"type": "AudioSource", "spatialBlend": 1, "maxDistance": 14},
    {"type": "ScareScript", "Scare_Sound": "sounds/scream.wav", "speed": 4, "Monster_Model": "@inmate",
     "time_before_destruction": 1.0, "Sound_Duration": 3, "TO_destroy": "@scare_gallery"}])
o("inmate", active=False, layer=2, position=[-2.8, UP, -1.6])
mesh("inmate_body", "capsule", [0, 0.9, 0], [0.4, 0.9, 0.3], [0.32, 0.2, 0.1], parent="inmate", static=False)
mesh("inmate_head", "sphere", [0, 1.85, 0], [0.26, 0.3, 0.26], [0.15, 0.12, 0.1], parent="inmate", static=False)

# ---------------------------------------------------------------------------------------------
comment("Spawn points and the warden's waypoints on the ground floor (waypoint 0 is never chosen). His round "
        "keeps to the east of the hall's door: the mess hall, the showers, cell 4 and the east hall, none with a "
        "view of the west end; so a prisoner who steps out of cell 1, reads the page in cell 3 and types the code "
        "has the time to look, and meets the warden once he opens the hall's door or makes noise.")
o("spawn", position=[CELLS[0], EYE, 4.2], rotation=[0, 180, 0])
o("enemy_spawn", position=[1, 0, -5], rotation=[0, 0, 0])
WPS = [("wp0", [1, 0.1, -5]), ("wp1", [3, 0.1, -6.5]), ("wp2", [-2.6, 0.1, -4.6]), ("wp3", [10, 0.1, -5]),
       ("wp4", [12.4, 0.1, -3.6]), ("wp5", [3.5, 0.1, 4.0]), ("wp6", [7.5, 0.1, 0.6]), ("wp7", [12, 0.1, -0.8])]
for id, p in WPS:
    o(id, position=p)

player([CELLS[0], EYE, 4.2], 180)

# ---------------------------------------------------------------------------------------------
comment("The warden: its volumes on layer 2, agent, animator, footsteps, scream; a tall figure in a dark, worn coat, its keys at its belt.")
stalker([1, 0, -5], 0, [w for w, _ in WPS], look_radius=14)
bones = scene_kit.figure("stalker", "stalker", "stalker")
# The warden's keys hang at its right hip, on the belt: they swing with the hips.
mesh("stalker_keys", "box", [0.2, -0.02, 0.1], [0.08, 0.12, 0.03], [0.6, 0.55, 0.35], parent=bones["Hips"], static=False,
     emission=[0.09, 0.08, 0.05])
stalker_voice_and_difficulty([c[0] for c in CREAKS])

# ---------------------------------------------------------------------------------------------
# The objective, line by line, in the order of the way out; each line is reached by the event named
# beside it (the lines never go back, so a step done early skips the lines before it).
OBJECTIVE = [
    tr("Get out of your cell.", "Saia da sua cela.", "Sal de tu celda."),                       # door_c1 opens
    tr("Find the code of the guard room's keypad: a page lies in the lit cell along the hall.",
       "Encontre o código do teclado da sala da guarda: uma página está na cela iluminada do corredor.",
       "Encuentra el código del teclado de la sala de guardia: hay una página en la celda iluminada del pasillo."),  # the page in C3
    tr("Type the code on the keypad beside the guard room's door.",
       "Digite o código no teclado ao lado da porta da sala da guarda.",
       "Teclea el código en el teclado junto a la puerta de la sala de guardia."),               # door_guard opens
    tr("Search the guard room.", "Reviste a sala da guarda.", "Registra la sala de guardia."),  # the cell block key
    tr("Find a way to open the lift room: the door under the lift sign at the hall's east end, on the left past the hall's door.",
       "Encontre um jeito de abrir a sala do elevador: a porta sob a placa do elevador no fim leste do corredor, à esquerda depois da porta do corredor.",
       "Encuentra la manera de abrir la sala del ascensor: la puerta bajo el cartel del ascensor al fondo este del pasillo, a la izquierda pasada la puerta del pasillo."),  # the breaker
    tr("The lift room is open. Follow the amber LIFT signs east through the hall's door: its door is on the left at the far end. Take the lift up with the cell block key.",
       "A sala do elevador está aberta. Siga as placas âmbar LIFT para o leste pela porta do corredor: a porta dela fica à esquerda, no fundo. Suba pelo elevador com a chave do bloco.",
       "La sala del ascensor está abierta. Sigue los carteles ámbar LIFT hacia el este por la puerta del pasillo: su puerta está a la izquierda, al fondo. Sube en el ascensor con la llave del bloque."),  # the lift's button
    tr("Upstairs: find the warden's safe and its code.", "Lá em cima: encontre o cofre do diretor e o código dele.",
       "Arriba: encuentra la caja fuerte del alcaide y su código."),                            # the crate's note
    tr("Open the warden's safe in his office.", "Abra o cofre do diretor, no escritório dele.",
       "Abre la caja fuerte del alcaide, en su despacho."),                                     # the yard key
    tr("Take the yard key down to the yard gate.", "Leve a chave do pátio até o portão do pátio, lá embaixo.",
       "Lleva la llave del patio hasta la verja del patio, abajo."),                           # the gate opens
    tr("Get out through the yard.", "Saia pelo pátio.", "Sal por el patio."),
]
GOAL_SECONDS = 4.5

interface(tr("Get out of the prison.\nLeft stick walks, drag the right side to look.\n"
             "Use opens doors, reads notes and picks things up. If the warden sees you, hide under a cot or in a locker.",
             "Saia da prisão.\nO controle esquerdo anda, arraste o lado direito para olhar.\n"
             "Usar abre portas, lê bilhetes e apanha objetos. Se o diretor te vir, esconda-se debaixo de um catre ou num armário.",
             "Sal de la prisión.\nEl control izquierdo camina, arrastra el lado derecho para mirar.\n"
             "Usar abre puertas, lee notas y recoge cosas. Si el alcaide te ve, escóndete bajo un catre o en una taquilla."),
          tr("The yard gate closes behind you.\nThe night air smells of rain.",
             "O portão do pátio se fecha atrás de você.\nO ar da noite cheira a chuva.",
             "La verja del patio se cierra tras de ti.\nEl aire de la noche huele a lluvia."),
          tr("Get out of the prison: the yard gate, under the green sign at the hall's east end, is padlocked.\n"
             "Left stick: walk. Drag right: look.\nUse: doors, notes, keypads. Hide under a cot or in a locker.",
             "Saia da prisão: o portão do pátio, sob a placa verde no fim leste do corredor, tem cadeado.\n"
             "Controle esquerdo: andar. Arraste à direita: olhar.\nUsar: portas, bilhetes, teclados. "
             "Esconda-se debaixo de um catre ou num armário.",
             "Sal de la prisión: la verja del patio, bajo el letrero verde al fondo este del pasillo, tiene candado.\n"
             "Control izquierdo: caminar. Arrastra a la derecha: mirar.\nUsar: puertas, notas, teclados. "
             "Escóndete bajo un catre o en una taquilla."),
          "ShownGoal_Prison",
          objective=OBJECTIVE)
# The goal panel stays briefly: the objective line above it says what comes next for longer.
next(c for d in objs if d.get("id") == "goal" for c in d["components"] if c["type"] == "ChapterGoal")["seconds"] = GOAL_SECONDS

comment("The keypads' panels and the lift's dark: over the interface.")
keypad_panel("keypad_panel", "key", "keypad")
keypad_panel("safe_panel", "safe_key", "safe_keypad")
ui("lift_black", "canvas", FULL, {"type": "Panel", "color": [0, 0, 0, 1]}, active=False)

# ---------------------------------------------------------------------------------------------
game_controller("The game controller and the level manager; a lost hospital run wakes here, and the lives "
                "screen says so.",
                [tr("The warden counts every cell. Twice.", "O diretor conta todas as celas. Duas vezes.",
                    "El alcaide cuenta todas las celdas. Dos veces."),
                 tr("He hears the keys before you do.", "Ele ouve as chaves antes de você.",
                    "Él oye las llaves antes que tú."),
                 tr("In the dark he is slower. So are you.", "No escuro ele é mais lento. Você também.",
                    "A oscuras es más lento. Tú también."),
                 tr("Nobody who comes here leaves.", "Ninguém que chega aqui sai.", "Nadie que llegue aquí sale.")],
                {"level1": True, "gameOverScene": 11,
                 "lostRunQuote": "The patient from the east wing wakes on a cell's cot. Someone carried him here.",
                 "lostRunQuote_pt": "O paciente da ala leste acorda no catre de uma cela. Alguém o trouxe até aqui.",
                 "lostRunQuote_es": "El paciente del ala este despierta en el catre de una celda. Alguien lo trajo aquí."},
                {"enemy": "@stalker:Enemy", "playerSpawnPoint": "@spawn", "enemySpawnPoint": "@enemy_spawn",
                 "dangerAmbient": "@chase_music:AudioSource"},
                stalker="@stalker", level=5)

scene_kit.reverb_zones(
    [("hall", "Hall", [0, H / 2, 0], [28, H, 4]), ("mess", "Hall", [1, H / 2, -5], [10, H, 6]),
     ("guard", "SmallRoom", [-9, H / 2, -5], [10, H, 6]), ("showers", "Stairwell", [10, H / 2, -5], [8, H, 6]),
     ("lift_room", "SmallRoom", [10, H / 2, 4.25], [8, H, 4.5]), ("gallery", "Corridor", [5, UP + H / 2, 0], [18, H, 4]),
     ("yard", "Outdoors", [18, 3, 0], [8, 6, 8])] +
    [("cell_%d" % i, "SmallRoom", [x, H / 2, 4.25], [5, H, 4.5]) for i, x in enumerate(CELLS)] +
    [("up_%d_%d" % (x, z), "SmallRoom", [x, UP + H / 2, z], [10 if x < 5 else 8, H, 4.5 if z > 0 else 6])
     for x in (1, 10) for z in (4.25, -5)])
dump(os.path.join(os.path.dirname(__file__), "..", "content", "scenes", "prison.json"), "Prison",
     ["The prison chapter (build index 5, \"Prison\"): cell block A on two storeys, the warden, the yard gate.",
      "Written by tools/make_prison.py; edit that and re-run it."],
     '{"enabled": true, "color": [0.012, 0.012, 0.018], "density": 0.08, "ambient": [0.03, 0.03, 0.036]}',
     '{"agentRadius": 0.35, "agentHeight": 2.0, "agentClimb": 0.3, "cellSize": 0.15, "cellHeight": 0.1}')
