#!/usr/bin/env python3
"""Writes content/scenes/crew_first_day.json, the crew's building (build index 4, "CrewFirstDay").

A paranormal crew moved into an old house on a Friday and was never seen again. The player walks in
after them: two storeys, a corridor on each with three rooms either side, a stairwell at the east end.

Plan (metres; Y up, +X east, +Z north): the block x -12..12, z -8..8; corridors z -1.5..1.5; rooms
8 x 6.5 (walls at x -4, 4); the ground floor at y 0, the upper floor at y 3.2 (its slab 3.0..3.2);
the stairwell x 12..18, z -3..3, the stairs rising east along z -3..0 to a landing and a walkway back
west along z 0..3 onto the upper corridor. The front door (a keypad) is in the west wall.

Ground floor: north G1 the crew's base, G2 the kitchen (salt), G3 the chapel (candles);
south G4 the archive, G5 the lion hall (statue with two locks), G6 the boiler room (the ice).
Upper floor: north U1 the library (the ghost, the book), U2 the study (sliding blocks, keypad door),
U3 the bedroom; south U4 the bathroom, U5 the nursery (where the stalker waits), U6 the dark room.

The way to the good ending: the candles give the first lion key, the study's blocks the second; the
statue steps aside for the lighter; the lighter melts the ice off the library key; salt sends the
library's ghost away; the lighter burns the book. Leaving by the front door is the other ending.

Layers: 0 walls, 2 the threats' volumes and trigger regions, 8 interactables, 9 the player,
10 floors, 12 door sides, 13 what the entity works (doors' frames, lamps), 14 its spawn points.
"""
import math
import os

import scene_kit
from scene_kit import (objs, o, comment, box, mesh, player, interface, game_controller, dump, tr, surface, prop,
                       dressed, ui, at, label, button, FULL, reach)

UP = 3.2         # the upper floor's level
SLAB = 0.2
H = 3.0          # clear height of a storey
TOP = UP + H     # the roof's underside
T = 0.2
DOOR_W = 1.2
DOOR_H = 2.2
ENTITY_LAYER = 13
SPAWN_LAYER = 14
DOOR_XS = [-8, 0, 8]

WALL_PAPER = surface("wall_plaster", 0.7)
WALL_BRICK = surface("wall_bricks")
FLOORS = {"wood": surface("floor_wood", 1.2), "old": surface("floor_old_wood", 1.2), "tiles": surface("floor_tiles", 0.63),
          "checker": surface("floor_checker", 1.4), "stone": surface("wall_stone", 1.5)}


def shade(c, k=1.6):
    return [round(min(1.0, v * k), 3) for v in c]


n_wall = [0]


def solid(x0, x1, y0, y1, z0, z1, color=[0.4, 0.38, 0.34], material=WALL_PAPER):
    """A static wall piece filling the given bounds."""
    n_wall[0] += 1
    return box("w%d" % n_wall[0], [round((x0 + x1) / 2, 3), round((y0 + y1) / 2, 3), round((z0 + z1) / 2, 3)],
               [round(x1 - x0, 3), round(y1 - y0, 3), round(z1 - z0, 3)], shade(color), material=material)


def run(axis, at_, a0, a1, openings, y0, color=[0.4, 0.38, 0.34], material=WALL_PAPER):
    """A storey-high wall along `axis` ("x" or "z") at `at_` from a0 to a1, with door openings
    centred at `openings`, from the floor level y0; lintels over the openings."""
    cuts = sorted(openings)
    spans = []
    start = a0
    for c in cuts:
        spans.append((start, c - DOOR_W / 2))
        start = c + DOOR_W / 2
    spans.append((start, a1))
    pieces = [(s, e, y0, y0 + H) for s, e in spans if e - s > 0.01]
    pieces += [(c - DOOR_W / 2, c + DOOR_W / 2, y0 + DOOR_H, y0 + H) for c in cuts]
    for s, e, lo, hi in pieces:
        if axis == "x":
            solid(s, e, lo, hi, at_ - T / 2, at_ + T / 2, color, material)
        else:
            solid(at_ - T / 2, at_ + T / 2, lo, hi, s, e, color, material)


def plane(id, x0, x1, z0, z1, y, color, material, down=False):
    d = o(id, layer=10 if not down else None, position=[(x0 + x1) / 2, y, (z0 + z1) / 2], scale=[x1 - x0, 1, z1 - z0],
          components=[dict({"type": "MeshRenderer", "primitive": "plane", "color": shade(color), "isStatic": True}, **material)])
    if down:
        del d["layer"]
        d["rotation"] = [180, 0, 0]
    return d


def collider(id, x0, x1, y0, y1, z0, z1, layer=10):
    o(id, layer=layer, position=[round((x0 + x1) / 2, 3), round((y0 + y1) / 2, 3), round((z0 + z1) / 2, 3)],
      components=[{"type": "BoxCollider", "size": [round(x1 - x0, 3), round(y1 - y0, 3), round(z1 - z0, 3)]}])


# The objective, line by line, and what moves it on (reach(n) in the events below): what to look for, never the answer.
OBJECTIVE = [
    tr("Find out what happened to the crew: look for their notes in their base, the first door on your left, "
       "under the CREW BASE sign.",
       "Descubra o que houve com a equipe: procure as notas deles na base, a primeira porta à sua esquerda, "
       "sob a placa BASE DA EQUIPE.",
       "Descubre qué le pasó al equipo: busca sus notas en su base, la primera puerta a tu izquierda, "
       "bajo el letrero BASE DEL EQUIPO."),
    tr("Read the house's papers in the archive, the door across the hall from the base.",   # the first note read
       "Leia os papéis da casa no arquivo, a porta do outro lado do corredor, em frente à base.",
       "Lee los papeles de la casa en el archivo, la puerta al otro lado del pasillo, frente a la base."),
    tr("Light the chapel's candles the way the papers tell: the chapel is the third door on the base's side, "
       "before the stairs.",                                                     # the archive's papers read
       "Acenda as velas da capela do jeito que os papéis dizem: a capela é a terceira porta do lado da base, "
       "antes da escada.",
       "Enciende las velas de la capilla como dicen los papeles: la capilla es la tercera puerta del lado de la "
       "base, antes de la escalera."),
    tr("The candles hold: the box on the chapel's altar opened. Take what is in it.",   # the candles right
       "As velas se firmaram: a caixa no altar da capela se abriu. Pegue o que há nela.",
       "Las velas se sostienen: la caja del altar de la capilla se abrió. Toma lo que hay dentro."),
    tr("Find the lion's second key: the study upstairs is locked by a code. Davi's recorder, in the bedroom "
       "upstairs, may know it.",
       "Ache a segunda chave do leão: o escritório lá em cima tem um código. O gravador do Davi, no quarto lá "
       "em cima, pode sabê-lo.",
       "Encuentra la segunda llave del león: el estudio de arriba tiene un código. La grabadora de Davi, en el "
       "dormitorio de arriba, puede saberlo."),
    tr("Put the tiles on the study's wall in order.",                         # the study's door opened
       "Ponha em ordem as peças na parede do escritório.",
       "Ordena las piezas de la pared del estudio."),
    tr("The tiles are in order: the safe in the study's wall opened. Take what is in it.",   # the tiles solved
       "As peças estão em ordem: o cofre na parede do escritório se abriu. Pegue o que há nele.",
       "Las piezas están en orden: la caja fuerte de la pared del estudio se abrió. Toma lo que hay dentro."),
    tr("Turn both keys in the stone lion's locks, in the lion hall.",          # the second key taken
       "Gire as duas chaves nas fechaduras do leão de pedra, no salão do leão.",
       "Gira las dos llaves en las cerraduras del león de piedra, en el salón del león."),
    tr("The lion slid aside: take what it hid in its alcove.",                  # both locks turned
       "O leão deslizou para o lado: pegue o que ele escondia no nicho.",
       "El león se apartó: toma lo que escondía en su hueco."),
    tr("Free the key frozen in the boiler room's ice.",                        # the lighter taken
       "Solte a chave congelada no gelo da sala da caldeira.",
       "Libera la llave congelada en el hielo del cuarto de la caldera."),
    tr("Open the library upstairs. Carry salt for what flies there.",          # the library key taken
       "Abra a biblioteca lá em cima. Leve sal para o que voa lá.",
       "Abre la biblioteca de arriba. Lleva sal para lo que vuela allí."),
    tr("Burn the book.", "Queime o livro.", "Quema el libro."),                # the library's door opened
]
STEP = {"note_day1": 1, "note_archive": 2, "candles": 3, "key_lion_a": 4, "door_u2": 5, "tray": 6, "key_lion_b": 7,
        "lion": 8, "lighter": 9, "key_library": 10, "door_u1": 11}

# Rooms: name, floor level, x range, z range, floor surface, wall colour.
ROOMS = [("g1", 0, (-12, -4), (1.5, 8), "old", [0.38, 0.36, 0.3]),
         ("g2", 0, (-4, 4), (1.5, 8), "tiles", [0.42, 0.42, 0.38]),
         ("g3", 0, (4, 12), (1.5, 8), "stone", [0.33, 0.3, 0.28]),
         ("g4", 0, (-12, -4), (-8, -1.5), "wood", [0.36, 0.34, 0.3]),
         ("g5", 0, (-4, 4), (-8, -1.5), "checker", [0.34, 0.3, 0.3]),
         ("g6", 0, (4, 12), (-8, -1.5), "stone", [0.3, 0.3, 0.3]),
         ("u1", UP, (-12, -4), (1.5, 8), "old", [0.36, 0.3, 0.24]),
         ("u2", UP, (-4, 4), (1.5, 8), "wood", [0.38, 0.35, 0.3]),
         ("u3", UP, (4, 12), (1.5, 8), "old", [0.4, 0.36, 0.34]),
         ("u4", UP, (-12, -4), (-8, -1.5), "tiles", [0.42, 0.44, 0.42]),
         ("u5", UP, (-4, 4), (-8, -1.5), "wood", [0.4, 0.34, 0.36]),
         ("u6", UP, (4, 12), (-8, -1.5), "checker", [0.2, 0.2, 0.2])]

# ---------------------------------------------------------------------------------------------
comment("The house: floors and ceilings of both storeys, the slabs, the stairwell.")
collider("ground_slab", -12.2, 18.2, -1, 0, -8.2, 8.2)
collider("upper_slab", -12.2, 12, UP - SLAB, UP, -8.2, 8.2)
collider("landing_slab", 16.5, 18, UP - SLAB, UP, -3, 3)
collider("walkway_slab", 12, 16.5, UP - SLAB, UP, 0, 3)
collider("roof_slab", -12.2, 18.2, TOP, TOP + 0.5, -8.2, 8.2, layer=0)
for id, y, (x0, x1), (z0, z1), fl, _ in ROOMS:
    plane("floor_" + id, x0, x1, z0, z1, y, [0.3, 0.28, 0.25], FLOORS[fl])
    plane("ceiling_" + id, x0, x1, z0, z1, y + H, [0.22, 0.21, 0.2], surface("wall_plaster", 1.5), down=True)
for id, y in (("g", 0), ("u", UP)):
    # In 6 m lengths: each draw is shaded by the few lamps nearest it, so a corridor of one piece would
    # take the light of four lamps of its whole length and leave the rest of it dark.
    for k, x0 in enumerate(range(-12, 12, 6)):
        plane("floor_corridor_%s%d" % (id, k), x0, x0 + 6, -1.5, 1.5, y, [0.3, 0.27, 0.22], FLOORS["wood"])
        plane("ceiling_corridor_%s%d" % (id, k), x0, x0 + 6, -1.5, 1.5, y + H, [0.22, 0.21, 0.2], surface("wall_plaster", 1.5),
              down=True)
plane("floor_stairwell", 12, 18, -3, 3, 0, [0.25, 0.25, 0.25], FLOORS["stone"])
plane("floor_landing", 16.5, 18, -3, 3, UP, [0.3, 0.27, 0.22], FLOORS["wood"])
plane("floor_walkway", 12, 16.5, 0, 3, UP, [0.3, 0.27, 0.22], FLOORS["wood"])
plane("ceiling_stairwell", 12, 18, -3, 3, TOP, [0.2, 0.2, 0.2], surface("wall_plaster", 1.5), down=True)

comment("Walls: outer walls in brick, the corridors' walls with their doorways, the stairwell.")
for y in (0, UP):
    # The front door's opening is in the ground floor's west wall.
    run("z", -12, -8.1, 8.1, [0] if y == 0 else [], y, [0.4, 0.3, 0.26], WALL_BRICK)
    run("x", 8, -12.1, 12.1, [], y, [0.4, 0.3, 0.26], WALL_BRICK)
    run("x", -8, -12.1, 12.1, [], y, [0.4, 0.3, 0.26], WALL_BRICK)
    run("x", 1.5, -12, 12, DOOR_XS, y)
    run("x", -1.5, -12, 12, DOOR_XS, y)
    for x in (-4, 4):
        run("z", x, 1.6, 7.9, [], y)
        run("z", x, -7.9, -1.6, [], y)
    run("z", 12, 1.5, 8.1, [], y, [0.4, 0.3, 0.26], WALL_BRICK)
    run("z", 12, -8.1, -1.5 if y == 0 else 0, [], y, [0.4, 0.3, 0.26], WALL_BRICK)
# The upper corridor's end is open onto the walkway (z 0..1.5) only.
run("x", -3, 12, 18.1, [], 0, [0.4, 0.3, 0.26], WALL_BRICK)
run("x", -3, 12, 18.1, [], UP, [0.4, 0.3, 0.26], WALL_BRICK)
run("x", 3, 12, 18.1, [], 0, [0.4, 0.3, 0.26], WALL_BRICK)
run("x", 3, 12, 18.1, [], UP, [0.4, 0.3, 0.26], WALL_BRICK)
run("z", 18, -3, 3, [], 0, [0.4, 0.3, 0.26], WALL_BRICK)
run("z", 18, -3, 3, [], UP, [0.4, 0.3, 0.26], WALL_BRICK)
solid(12, 12.1, UP - SLAB, UP, 1.5, 3)  # the slab's edge over the corridor's end

comment("The stairs: sixteen steps of 0.2 m rising east, a rail along the walkway's edge.")
STEPS = 16
for i in range(STEPS):
    x0 = 12 + 0.28 * i
    box("step%d" % i, [round(x0 + 0.14, 3), round(0.1 * (i + 1), 3), -1.5], [0.28, round(0.2 * (i + 1), 3), 3],
        shade([0.3, 0.24, 0.18]), material=FLOORS["old"], layer=10)
box("rail_walkway", [14.25, UP + 0.5, 0.05], [4.5, 1.0, 0.08], [0.25, 0.18, 0.12])
box("rail_landing", [16.5, UP + 0.5, -1.5], [0.08, 1.0, 3.0], [0.25, 0.18, 0.12], solid=False)

# ---------------------------------------------------------------------------------------------
comment("Doors: every room has one; the entity works the unlocked ones (their frames on layer 13).")
DOORS = []
for fl, y in (("g", 0), ("u", UP)):
    for n, x in enumerate(DOOR_XS):
        DOORS.append(("door_%s%d" % (fl, n + 1), x, y, 1.5, 0))
        DOORS.append(("door_%s%d" % (fl, n + 4), x, y, -1.5, 180))
LOCKED = {"door_u1": {"locked": True, "keyID": 5},          # the library: the key in the ice
          "door_u2": {"locked": True, "keyID": 99}}         # the study: its keypad
for n, (id, x, z_y, z, yaw) in enumerate([(d[0], d[1], d[2], d[3], d[4]) for d in DOORS]):
    comps = [{"type": "BoxCollider", "isTrigger": True, "center": [0, 1.1, 0], "size": [1.2, 2.2, 0.1]},
             {"type": "ObjectSaveID", "objectID": n + 1, "objectType": "door"}]
    if id in LOCKED:
        comps.insert(0, dict({"type": "Door"}, **LOCKED[id], onOpen=[reach(STEP[id])]))
    o(id, prefab="prefabs/door.json", layer=ENTITY_LAYER, position=[x, z_y, z], rotation=[0, yaw, 0], components=comps)

# The hiding chests' one look, the same in every room and like nothing else in the house: black all over, its
# lid too, with two bands of the crew's yellow tape round the front and over the lid ("the black chest with
# the yellow bands" of the notes and the captions).
KIT_BLACK = [0.05, 0.05, 0.055]
KIT_YELLOW = [0.95, 0.78, 0.1]
KIT_BAND_GLOW = [0.3, 0.24, 0.03]


def kit_bands(chest):
    lid = chest + "/lid"
    box(chest + "_lid_cover", [0, 0.045, -0.4], [1.46, 0.09, 0.86], KIT_BLACK, parent=lid, solid=False, static=False)
    for k, bx in enumerate((-0.4, 0.4)):
        box("%s_lid_band%d" % (chest, k), [bx, 0.046, -0.4], [0.13, 0.095, 0.87], KIT_YELLOW, parent=lid, solid=False,
            static=False, emission=KIT_BAND_GLOW)
        box("%s_band%d" % (chest, k), [bx, 0.4, -0.41], [0.13, 0.78, 0.02], KIT_YELLOW, parent=chest, solid=False,
            emission=KIT_BAND_GLOW)


comment("Hiding places: the crew's kit chest (black, yellow bands) inside every room, against the corridor's wall "
        "beside its door. The EMF meter's rule: when it shrieks, get into one and stay until it stops.")
for fl, y in (("g", 0), ("u", UP)):
    for n, x in enumerate(DOOR_XS):
        for room, z, yaw in (("%s%d" % (fl, n + 1), 1.95, 180), ("%s%d" % (fl, n + 4), -1.95, 0)):
            # The chest's front (local -Z) faces into the room; the player gets out on that side.
            o("chest_" + room, prefab="prefabs/chest.json", position=[x + 2.6, y, z], rotation=[0, yaw, 0])
            kit_bands("chest_" + room)

comment("The front door: a keypad the crew set; beyond it the porch and the way out (the other ending).")
o("door_front", prefab="prefabs/door.json", position=[-12, 0, 0], rotation=[0, 90, 0], components=[
    {"type": "Door", "locked": True, "keyID": 98},
    {"type": "ObjectSaveID", "objectID": 20, "objectType": "door"}])
collider("porch_slab", -18, -12.2, -1, 0, -2, 2)
plane("floor_porch", -18, -12.2, -2, 2, 0.002, [0.3, 0.3, 0.3], surface("paving"))
for z in (-2, 2):
    box("porch_wall%s" % ("s" if z < 0 else "n"), [-15.1, 1.5, z], [5.8, 3, 0.2], [0.1, 0.1, 0.1], visible=False)
box("porch_end", [-18.1, 1.5, 0], [0.2, 3, 4], [0.02, 0.02, 0.03], visible=False)
# The porch's gate is the way out. Used while the book is unburned it asks first (LeaveWarning): a second use
# within its 30 s (time to read the warning and decide) opens it onto the ending's volume behind it; once the book burned it opens at once.
o("porch_gate", tag="Interact", layer=8, position=[-15.8, 1.0, 0], components=[
    {"type": "BoxCollider", "size": [0.15, 2.0, 3.8]},
    {"type": "InteractCallEvent", "interactEvent": [{"target": "@porch_gate:LeaveWarning", "call": "Use"}]},
    {"type": "LeaveWarning", "Ending": "@ending:TurnJillScript", "Gate": "@porch_gate", "message": "@message:Label",
     "seconds": 30,
     "text": "Leave without the book? Inés said it follows whoever leaves it unburned. Use the gate again to leave.",
     "text_pt": "Sair sem o livro? A Inés disse que ele segue quem o deixa sem queimar. Use o portão de novo para sair.",
     "text_es": "¿Salir sin el libro? Inés dijo que sigue a quien lo deja sin quemar. Usa la verja otra vez para salir."}])
# An iron gate of bars and rails, the street's light between them.
IRON = [0.13, 0.12, 0.11]
for i in range(9):
    mesh("porch_gate_bar%d" % i, "cylinder", [0, 0, round(-1.6 + 0.4 * i, 2)], [0.04, 0.95, 0.04], IRON, parent="porch_gate",
         static=False, emission=[0.02, 0.02, 0.02])
for i, y in enumerate((-0.85, 0.85)):
    mesh("porch_gate_rail%d" % i, "box", [0, y, 0], [0.06, 0.08, 3.8], IRON, parent="porch_gate", static=False,
         emission=[0.02, 0.02, 0.02])
# The street lamp beyond the gate: a cold light in the night at the end of the porch, seen from the hall.
o("street_lamp", position=[-17.2, 2.6, 0], components=[
    {"type": "Light", "lightType": "Point", "color": [0.55, 0.65, 1.0], "intensity": 2.2, "range": 8}])
mesh("street_lamp_glass", "sphere", [-17.2, 2.6, 0], [0.25, 0.25, 0.25], [0.6, 0.7, 1], emission=[0.6, 0.7, 1.0])

# ---------------------------------------------------------------------------------------------
comment("Lamps: each is one the entity can put out (tag Light, its switch script on it).")
# Each room's lamp has a colour of its own, so rooms differ at a glance (the kitchen's cold white, the chapel's
# candle red, the archive's green glass, the boiler room's orange); the corridors' lamps are warm and close enough
# for their pools to meet, so the floor and every door on the way show outside the torch.
LAMPS = [("lamp_cg1", [-9, 2.75, 0], 0.9, None), ("lamp_cg2", [3, 2.75, 0], 0.8, None), ("lamp_cg3", [-3, 2.75, 0], 0.6, None),
         ("lamp_cg4", [9, 2.75, 0], 0.7, None),
         ("lamp_g1", [-8, 2.75, 4.7], 1.0, None), ("lamp_g2", [0, 2.75, 4.7], 0.9, [0.85, 0.9, 1.0]),
         ("lamp_g3", [8, 2.75, 4.7], 0.7, [1.0, 0.45, 0.3]), ("lamp_g4", [-8, 2.75, -4.7], 0.8, [0.55, 0.95, 0.6]),
         ("lamp_g5", [0, 2.75, -4.7], 0.8, None), ("lamp_g6", [8, 2.75, -4.7], 0.7, [1.0, 0.55, 0.2]),
         ("lamp_stair", [15, TOP - 0.25, 0], 0.9, None), ("lamp_cu1", [-6, UP + 2.75, 0], 0.8, None),
         ("lamp_cu2", [6, UP + 2.75, 0], 0.7, None), ("lamp_cu3", [0, UP + 2.75, 0], 0.5, None),
         ("lamp_u1", [-8, UP + 2.75, 4.7], 0.9, [0.7, 0.75, 1.0]),
         ("lamp_u2", [0, UP + 2.75, 4.7], 0.9, None), ("lamp_u3", [8, UP + 2.75, 4.7], 0.6, None),
         ("lamp_u4", [-8, UP + 2.75, -4.7], 0.6, [0.8, 0.95, 1.0]), ("lamp_u6", [8, UP + 2.75, -4.7], 0.35, [0.9, 0.3, 0.25])]
for id, pos, inten, colour in LAMPS:
    o(id, prefab="prefabs/lamp.json", tag="Light", layer=ENTITY_LAYER, position=pos, components=[
        dict({"type": "Light", "intensity": inten}, **({"color": colour} if colour else {})),
        {"type": "BoxCollider", "isTrigger": True, "size": [0.5, 0.3, 0.5]},
        {"type": "AudioSource", "clip": "sounds/lamp_click.wav", "spatialBlend": 1, "maxDistance": 6},
        {"type": "OnOffLightScript", "_Light": "@%s:Light" % id, "On": True}])

comment("The stairwell's top: a lamp over the landing and one over the walkway's mouth, and an arrow on the "
        "landing's east wall, so a player at the top of the stairs sees the way on to the upper corridor.")
for id, pos in (("stair_top_lamp", [17.2, UP + 2.6, 0.2]), ("walkway_lamp", [12.6, UP + 2.6, 1.5])):
    o(id, position=pos, components=[{"type": "Light", "lightType": "Point", "color": [1.0, 0.8, 0.5], "intensity": 1.0,
                                     "range": 6}])
    mesh(id + "_glass", "sphere", [0, 0, 0], [0.16, 0.16, 0.16], [1.0, 0.85, 0.6], parent=id, emission=[0.9, 0.75, 0.5])
scene_kit.sign("sign_stair_top", "<", [17.89, UP + 1.7, -1.4], 90, height=0.35, color=(1.0, 0.8, 0.35), glow=1.3)

comment("Landmarks the entity leaves alone: the chapel's red lamp by its door, the archive's green desk lamp, "
        "the library's glow upstairs, the lantern by the front door.")
for id, pos, colour, inten, rng in [("chapel_lamp", [8.9, 2.3, 1.38], [1.0, 0.15, 0.08], 0.9, 4.5),
                                    ("archive_lamp", [-7.6, 0.95, -3.4], [0.4, 1.0, 0.5], 0.7, 3.5),
                                    ("library_glow", [-8, UP + 1.4, 5.2], [1.0, 0.2, 0.1], 0.6, 4),
                                    ("front_lantern", [-11.7, 2.3, -1.0], [1.0, 0.75, 0.4], 0.9, 5),
                                    # The crew's base: an orange work lamp hung by its door, under its sign.
                                    ("base_door_lamp", [-8.9, 2.3, 1.38], [1.0, 0.6, 0.2], 1.0, 4.5)]:
    o(id, position=pos, components=[{"type": "Light", "lightType": "Point", "color": colour, "intensity": inten, "range": rng}])
    mesh(id + "_glass", "sphere", [0, 0, 0], [0.14, 0.18, 0.14], colour, parent=id, emission=[c * 0.9 for c in colour])

comment("Each room's sign: a plate standing out from the corridor's wall beside its door, its name in the room's "
        "colour in the three languages (one line where they agree), on both faces, so it reads from either way "
        "down the corridor (the chapel's red, the archive's green, the library's blue).")
SIGNS = {"g1": [0.95, 0.75, 0.35], "g2": [0.8, 0.88, 1.0], "g3": [1.0, 0.15, 0.08], "g4": [0.35, 1.0, 0.45],
         "g5": [0.95, 0.8, 0.3], "g6": [1.0, 0.5, 0.15], "u1": [0.35, 0.55, 1.0], "u2": [0.75, 0.4, 1.0],
         "u3": [0.9, 0.7, 0.6], "u4": [0.6, 0.95, 0.95], "u5": [0.9, 0.55, 0.7], "u6": [0.7, 0.2, 0.15]}
ROOM_NAMES = {"g1": tr("CREW BASE", "BASE DA EQUIPE", "BASE DEL EQUIPO"), "g2": tr("KITCHEN", "COZINHA", "COCINA"),
              "g3": tr("CHAPEL", "CAPELA", "CAPILLA"), "g4": tr("ARCHIVE", "ARQUIVO", "ARCHIVO"),
              "g5": tr("LION HALL", "SALÃO DO LEÃO", "SALÓN DEL LEÓN"), "g6": tr("BOILER ROOM", "CALDEIRA", "CALDERA"),
              "u1": tr("LIBRARY", "BIBLIOTECA", "BIBLIOTECA"), "u2": tr("STUDY", "ESCRITÓRIO", "ESTUDIO"),
              "u3": tr("BEDROOM", "QUARTO", "DORMITORIO"), "u4": tr("BATHROOM", "BANHEIRO", "BAÑO"),
              "u5": tr("NURSERY", "QUARTO DO BEBÊ", "CUARTO DEL BEBÉ"),
              "u6": tr("DARKROOM", "QUARTO ESCURO", "CUARTO OSCURO")}
SIGN_LETTER = 0.12    # the letters' height at most (a long name is written smaller)
SIGN_OUT = 1.0        # how far the plate stands out from the wall
SIGN_TALL = 0.42


def name_groups(room):
    """The sign's name lines, each with the language that shows it (None: every language shows it)."""
    names = ROOM_NAMES[room]
    if len(set(names)) == 1:
        return [(None, names[0])]
    return list(zip(("en", "pt", "es"), names))


def room_sign(room, x, y, z):
    """The flag sign of `room` beside its door at (x, y, z) on the corridor's wall (z +-1.5): a dark plate
    across the corridor's length, a strip of the room's colour along its top, the name on both faces."""
    colour = SIGNS[room]
    side = 1 if z > 0 else -1
    centre_z = z - side * (SIGN_OUT / 2 + 0.1)
    o("sign_" + room, position=[x, y, round(centre_z, 3)])
    box("sign_%s_plate" % room, [0, 0, 0], [0.03, SIGN_TALL, SIGN_OUT], [0.03, 0.03, 0.03], parent="sign_" + room,
        solid=False)
    # The room's colour, as before: the strip that tells the rooms apart from afar.
    mesh("sign_%s_strip" % room, "box", [0, SIGN_TALL / 2 + 0.03, 0], [0.05, 0.06, SIGN_OUT], colour, parent="sign_" + room,
         emission=[round(c * 0.7, 3) for c in colour])
    # One line, in the player's language: the other languages' lines are there but not shown.
    k = 0
    for lang, line in name_groups(room):
        parent = "sign_" + room
        if lang:
            parent = "sign_%s_%s" % (room, lang)
            o(parent, parent="sign_" + room, components=[{"type": "LanguageShown", "language": lang}])
        # As large as the plate's length lets the line be.
        letter = min(SIGN_LETTER, (SIGN_OUT - 0.08) / ((len(line) * 5 - 1) / 6.0))
        u = letter / 6.0
        width = (len(line) * 5 - 1) * u
        ly = -letter / 2
        for face in (1, -1):   # +1: the face toward +x, read by a player looking west; -1 the other
            for ci, ch in enumerate(line):
                # Along the plate from the reader's left: looking west (face +1) his right is north (+z).
                a0 = -width / 2 + ci * 5 * u
                for (ax, ay, bx, by) in scene_kit.GLYPHS[ch]:
                    dx, dy = (bx - ax) * u, (by - ay) * u
                    length = (dx * dx + dy * dy) ** 0.5 + 0.7 * u
                    angle = math.degrees(math.atan2(dy, dx))
                    along = a0 + (ax + bx) / 2 * u
                    k += 1
                    box("sign_%s_s%d" % (room, k), [face * 0.018, round(ly + (ay + by) / 2 * u, 4), round(face * along, 4)],
                        [0.006, round(0.7 * u, 4), round(length, 4)], list(colour), rot=[round(-face * angle, 2), 0, 0],
                        parent=parent, solid=False, emission=[round(c * 0.8, 3) for c in colour])


for fl, y in (("g", 0), ("u", UP)):
    for n, x in enumerate(DOOR_XS):
        for room, z in (("%s%d" % (fl, n + 1), 1.5), ("%s%d" % (fl, n + 4), -1.5)):
            room_sign(room, x + 0.95, y + 2.45, z)

# ---------------------------------------------------------------------------------------------
comment("The crew's traces: cases, a camera on its tripod, lamps, sleeping bags; their notes and recordings.")
WOOD = [0.33, 0.24, 0.16]
# G1, the base: a trestle table of equipment, cases, a camping lamp.
dressed("base_table", "trestle_table", [-8, 0.38, 6.9], [1.6, 0.76, 0.66], WOOD)
prop("base_lamp", "camping_lamp", [-7.4, 0.76 + 0.185, 6.9], emission=[0.3, 0.22, 0.1])
prop("base_torch", "flashlight", [-8.5, 0.78, 6.8], rot=[0, 30, 0])
# A flat wooden case, not a black trunk: only the hiding chests are black.
dressed("base_case1", "crate", [-11, 0.17, 4], [1.0, 0.34, 0.51], WOOD, rot=[0, 80, 0])
dressed("base_case2", "crate", [-10.8, 0.3, 6.9], [0.6, 0.59, 0.59], WOOD)
dressed("base_chair", "chair", [-8.3, 0.44, 6.2], [0.42, 0.88, 0.47], WOOD, rot=[0, 170, 0])
mesh("tripod", "cylinder", [-6, 0.7, 4.6], [0.04, 0.7, 0.04], [0.1, 0.1, 0.1])
mesh("camera_body", "box", [-6, 1.45, 4.6], [0.25, 0.18, 0.35], [0.05, 0.05, 0.05], emission=[0.05, 0, 0])
# G2, the kitchen: shelves, a table, barrels.
dressed("kitchen_shelf", "shelves", [-2.5, 0.395, 7.5], [0.79, 0.79, 0.39], WOOD, rot=[0, 180, 0])
dressed("kitchen_table", "desk", [1.7, 0.36, 4.5], [1.4, 0.72, 0.81], WOOD)
prop("kitchen_barrel", "barrel", [3.2, 0.45, 7.2])
dressed("kitchen_drawers", "drawers", [-3.5, 0.445, 3], [0.6, 0.89, 0.61], WOOD, rot=[0, 90, 0])
# G3, the chapel: the candles' altar (the puzzle below), benches.
for i, z in enumerate((3.2, 5)):
    dressed("pew%d" % i, "trestle_table", [5.9, 0.38, z], [1.6, 0.76, 0.66], WOOD)
# G4, the archive: bookcases and filing cabinets.
for i, x in enumerate((-11, -10)):
    dressed("archive_case%d" % i, "bookcase", [x, 1.105, -7.6], [0.9, 2.21, 0.35], WOOD)
for i, x in enumerate((-7, -6.4)):
    dressed("archive_files%d" % i, "filing_cabinet", [x, 0.3, -7.5], [0.39, 0.6, 0.53], [0.3, 0.32, 0.32])
dressed("archive_desk", "desk", [-8, 0.36, -3.5], [1.4, 0.72, 0.81], WOOD)
# G6, the boiler room: a radiator, barrels, a crate.
prop("boiler_radiator", "radiator", [11.7, 0.365, -5], rot=[0, 90, 0])
prop("boiler_barrel1", "barrel", [5, 0.45, -7.2])
prop("boiler_barrel2", "barrel", [6, 0.45, -7.3])
# U3, the bedroom: sleeping bags, an iron bed, a wardrobe.
dressed("bed_u3", "iron_bed", [10.5, UP + 0.58, 5], [1.32, 1.16, 2.15], [0.2, 0.2, 0.2])
for i, (x, z) in enumerate([(6, 6.5), (6.2, 4.2), (8, 7)]):
    box("sleeping_bag%d" % i, [x, UP + 0.06, z], [0.8, 0.12, 2.0], [0.12, 0.2, 0.3], rot=[0, 10 * i, 0], solid=False)
prop("wardrobe_u3", "wardrobe", [5, UP + 1.0, 7.5])
# U4, the bathroom; U5, the nursery; U6, the dark room.
prop("bath_radiator", "radiator", [-11.7, UP + 0.365, -5], rot=[0, 90, 0])
dressed("nursery_bed", "hospital_bed", [0, UP + 0.45, -6], [1.0, 0.9, 2.1], [0.3, 0.3, 0.3])
prop("nursery_chair", "wheelchair", [2.8, UP + 0.455, -5.2], rot=[0, 40, 0])
dressed("dark_crate", "crate", [8, UP + 0.41, -7.4], [1.44, 0.82, 0.54], WOOD)
mesh("dark_tripod", "cylinder", [6, UP + 0.7, -4], [0.04, 0.7, 0.04], [0.1, 0.1, 0.1])
prop("dark_lantern", "lantern", [10.8, UP + 0.4, -6.2])
box("stain_u6", [8, UP + 0.004, -5], [2.0, 0.005, 1.4], [0.2, 0.01, 0.01], rot=[0, 20, 0], solid=False)
box("stain_cu", [4, UP + 0.004, 0.3], [1.1, 0.005, 0.6], [0.2, 0.01, 0.01], rot=[0, -20, 0], solid=False)

NOTES = [
    ("note_day1", [-8.3, 0.77, 7.0], tr("Day one, 18:40", "Dia um, 18:40", "Día uno, 18:40"),
     tr("Crew in: Marta (camera), Davi (sound), Inés (lead), me. Base in the front room.\n"
        "The owner says the doors move at night and the lamps go out by themselves, and that it all began with a "
        "book kept somewhere in this house. The house's papers are in the archive across the hall; the chapel, "
        "the third door on our side before the stairs, keeps candles that were lit every night. Inés set our own keypad on the front door and keeps the "
        "code: nobody leaves before dawn.\n"
        "Inés's rule for the EMF meter: when it shrieks, get into the black kit chest with the yellow bands in the "
        "nearest room (one inside every door) and stay in, still, until it goes quiet. It finds whoever it can see.",
        "Equipe dentro: Marta (câmera), Davi (som), Inés (chefe), eu. Base na sala da frente.\n"
        "O dono diz que as portas se mexem à noite e as luzes apagam sozinhas, e que tudo começou com um livro "
        "guardado em algum lugar desta casa. Os papéis da casa estão no arquivo, do outro lado do corredor; a "
        "capela, a terceira porta do nosso lado antes da escada, guarda velas que eram acesas todas as noites. A Inés pôs nosso próprio teclado na porta "
        "da frente e guarda o código: ninguém sai antes do amanhecer.\n"
        "A regra da Inés para o medidor EMF: quando ele guinchar, entre no baú preto de equipamento, com as faixas "
        "amarelas, da sala mais próxima (há um junto a cada porta) e fique lá, quieto, até ele silenciar. Ele acha quem consegue ver.",
        "Equipo dentro: Marta (cámara), Davi (sonido), Inés (jefa), yo. Base en la sala delantera.\n"
        "El dueño dice que las puertas se mueven de noche y las luces se apagan solas, y que todo empezó con un "
        "libro guardado en algún lugar de esta casa. Los papeles de la casa están en el archivo, al otro lado del "
        "pasillo; la capilla, la tercera puerta de nuestro lado antes de la escalera, guarda velas que se encendían cada noche. Inés puso nuestro propio teclado "
        "en la puerta principal y guarda el código: nadie sale antes del amanecer.\n"
        "La regla de Inés para el medidor EMF: cuando chille, métete en el baúl negro de equipo, con las franjas "
        "amarillas, de la sala más cercana (hay uno junto a cada puerta) y quédate dentro, quieto, hasta que se calle. Encuentra a quien puede ver.")),
    ("note_kitchen", [1.9, 0.73, 4.4], tr("Marta, on the kitchen table", "Marta, na mesa da cozinha", "Marta, en la mesa de la cocina"),
     tr("Davi laughed, but I put the salt from the pantry shelf by the door. My grandmother swore by it.\n"
        "Whatever flies in the library upstairs, it would not cross the salt.",
        "O Davi riu, mas deixei o sal da prateleira da despensa perto da porta. Minha avó jurava por ele.\n"
        "O que quer que voe na biblioteca lá em cima, não atravessaria o sal.",
        "Davi se rio, pero dejé la sal del estante de la despensa junto a la puerta. Mi abuela lo juraba.\n"
        "Lo que sea que vuele en la biblioteca de arriba, no cruzaría la sal.")),
    ("note_archive", [-8, 0.73, -3.6], tr("The house's papers", "Os papéis da casa", "Los papeles de la casa"),
     tr("1931: the family's daughter kept a book of names. The priest burned nothing; he locked it in the library.\n"
        "The chapel's candles were lit in a pattern every night: the first and the last, never the middle.\n"
        "The stone lion in the hall was made to hold two keys.",
        "1931: a filha da família guardava um livro de nomes. O padre não queimou nada; trancou-o na biblioteca.\n"
        "As velas da capela eram acesas num padrão todas as noites: a primeira e a última, nunca a do meio.\n"
        "O leão de pedra do salão foi feito para guardar duas chaves.",
        "1931: la hija de la familia guardaba un libro de nombres. El cura no quemó nada; lo encerró en la biblioteca.\n"
        "Las velas de la capilla se encendían en un orden cada noche: la primera y la última, nunca la del medio.\n"
        "El león de piedra del salón se hizo para guardar dos llaves.")),
    ("note_rec1", [7.2, UP + 0.13, 6.0], tr("Recorder, track 3 (Davi)", "Gravador, faixa 3 (Davi)", "Grabadora, pista 3 (Davi)"),
     tr("[static] ...Inés locked the study with its keypad, two-nine-zero-six, and won't say what's on the desk. "
        "Something whispered my name at the door. The EMF meter shrieked, then the lights went, one by one. "
        "Inés yelled to get in a black chest. I ran instead. [footsteps]",
        "[chiado] ...A Inés trancou o escritório com o teclado, dois-nove-zero-seis, e não diz o que há na mesa. "
        "Algo sussurrou meu nome na porta. O medidor EMF guinchou, depois as luzes foram apagando uma a uma. "
        "A Inés gritou para entrar num baú preto. Eu corri. [passos]",
        "[estática] ...Inés cerró el estudio con su teclado, dos-nueve-cero-seis, y no dice qué hay en la mesa. "
        "Algo susurró mi nombre en la puerta. El medidor EMF chilló, luego las luces se apagaron una a una. "
        "Inés gritó que nos metiéramos en un baúl negro. Yo corrí. [pasos]")),
    ("note_bath", [-9, UP + 0.9, -7.85], tr("Scratched on the mirror", "Riscado no espelho", "Rayado en el espejo"),
     tr("IT WAS NEVER THE HOUSE. IT IS THE BOOK.", "NUNCA FOI A CASA. É O LIVRO.", "NUNCA FUE LA CASA. ES EL LIBRO.")),
    ("note_rec2", [6.2, UP + 0.12, -4.2], tr("Recorder, last track (Inés)", "Gravador, última faixa (Inés)",
                                             "Grabadora, última pista (Inés)"),
     tr("[breathing] Marta is gone. Davi is gone. The lion gave me the lighter and the lighter freed the key in the boiler "
        "room's ice. If you find this: salt for the thing in the library, fire for the book. The front door is "
        "zero-four-one-three, but do not just walk out of it: it follows whoever leaves the book unburned. [a door opens]",
        "[respiração] A Marta sumiu. O Davi sumiu. O leão me deu o isqueiro e o isqueiro soltou a chave no gelo da sala "
        "da caldeira. Se achar isto: sal para a coisa da biblioteca, fogo para o livro. A porta da frente é "
        "zero-quatro-um-três, mas não saia simplesmente por ela: ele segue quem deixa o livro sem queimar. "
        "[uma porta se abre]",
        "[respiración] Marta no está. Davi no está. El león me dio el mechero y el mechero liberó la llave en el hielo del "
        "cuarto de la caldera. Si encuentras esto: sal para la cosa de la biblioteca, fuego para el libro. La puerta "
        "principal es cero-cuatro-uno-tres, pero no salgas sin más por ella: sigue a quien deja el libro sin quemar. "
        "[se abre una puerta]"))]
comment("Notes and recordings of the crew.")
for id, pos, title, text in NOTES:
    d = scene_kit.note(id, pos, 15, title, text, glow=(0.08, 0.08, 0.06))
    if id in STEP:
        d["components"][-1]["onRead"] = [reach(STEP[id])]
    if id == "note_bath":
        objs[-1]["rotation"] = [90, 0, 0]

# ---------------------------------------------------------------------------------------------
comment("Items: salt (1), the lion's keys (2, 3), the lighter (4), the library key (5).")
o("items", components=[{"type": "ItemsDatabase", "Items": [
    {"name": "Salt", "id": 1, "handPosID": 0, "handScale": scene_kit.HAND_SMALL}, {"name": "LionKeyA", "id": 2, "handPosID": 0, "handScale": scene_kit.HAND_SMALL},
    {"name": "LionKeyB", "id": 3, "handPosID": 0, "handScale": scene_kit.HAND_SMALL}, {"name": "Lighter", "id": 4, "handPosID": 0, "handScale": scene_kit.HAND_SMALL},
    {"name": "LibraryKey", "id": 5, "handPosID": 0, "handScale": scene_kit.HAND_SMALL}]}])


def item(id, pos, iid, name, color, parent=None, active=None, size=[0.3, 0.12, 0.3], path=None):
    d = o(id, tag="Interact", layer=8, position=pos, components=[
        {"type": "BoxCollider", "size": size}, {"type": "RigidBody", "mass": 0.2, "isKinematic": True},
        {"type": "Item", "itemID": iid, "itemName": name[0], "itemName_pt": name[1], "itemName_es": name[2],
         "pickupSound": "sounds/key_pickup.wav"},
        {"type": "ObjectSaveID", "objectID": 40 + iid, "objectType": "item"}])
    if id in STEP:
        d["components"][2]["onPickUp"] = [reach(STEP[id])]
    if parent:
        d["parent"] = parent
    if active is not None:
        d["active"] = active
    if path:
        d["name"] = path
    mesh(id + "_bit", "box", [0, 0, 0], [0.18, 0.03, 0.05], color, parent=id, static=False, emission=[c * 0.15 for c in color])
    return d


# The salt: the jar is the item; its spill (tagged Sal) wakes when it is dropped (a held item's volumes are
# off), so salt dropped in the ghost's way meets it before the player does.
item("salt", [-2.5, 0.9, 7.5], 1, tr("Salt", "Sal", "Sal"), [0.9, 0.9, 0.88], size=[0.2, 0.25, 0.2])
o("salt_grains", tag="Sal", layer=2, parent="salt", position=[0, 0, 0], components=[
    {"type": "RigidBody", "isKinematic": True}, {"type": "SphereCollider", "isTrigger": True, "radius": 0.8}])
KEY = [0.7, 0.58, 0.3]

# ---------------------------------------------------------------------------------------------
comment("The chapel's candles: light the first and the last; the reliquary opens with the first lion key.")
box("altar", [8, 0.45, 7.4], [2.4, 0.9, 0.8], [0.35, 0.32, 0.3], material=surface("wall_marble"))
o("reliquary", position=[9, 0.9, 7.4], components=[
    {"type": "AudioSource"},
    {"type": "ClipPlayer", "clips": [{"name": "UnlockBible", "length": 1.0, "tracks": [
        {"path": "Lid", "property": "rotation", "keys": [[0, [0, 0, 0]], [1, [100, 0, 0]]]},
        {"path": "LionKeyA", "property": "active", "keys": [[0, 0], [0.5, 1]]},
        # The key rises out of the box to stand over its rim, in the glow, where a player before the
        # altar sees it.
        {"path": "LionKeyA", "property": "position", "keys": [[0, [0, 0.2, 0]], [0.5, [0, 0.2, 0]], [1.0, [0, 0.4, 0.02]]]},
        {"path": "ReliquaryGlow", "property": "active", "keys": [[0, 0], [0.2, 1]]}]}]},
    # Solved: the box opens and glows, and the objective says so at once.
    {"type": "CandlePuzzleScript", "candles_index": [0, 0, 0], "Correct_Sequence": [1, 0, 1],
     "Candle_Flames": ["@flame0", "@flame1", "@flame2"], "Unlock_sound": "sounds/unlock.wav",
     "_audio": "@reliquary:AudioSource", "_anim": "@reliquary:ClipPlayer", "SolvedEvent": [reach(STEP["candles"])]}])
# The open box's warm light, that draws the eye to the key in it.
o("reliquary_glow", name="ReliquaryGlow", parent="reliquary", active=False, position=[0, 0.45, -0.3], components=[
    {"type": "Light", "lightType": "Point", "color": [1, 0.75, 0.35], "intensity": 1.2, "range": 2.5}])
mesh("reliquary_box", "box", [0, 0.12, 0], [0.5, 0.24, 0.35], [0.3, 0.2, 0.12], parent="reliquary", static=False)
# The lid turns up about its back edge (away from the chapel), so the open box shows what it holds.
o("reliquary_lid", name="Lid", parent="reliquary", position=[0, 0.25, 0.175])
mesh("reliquary_lid_board", "box", [0, 0, -0.175], [0.5, 0.03, 0.35], [0.35, 0.24, 0.14], parent="reliquary_lid",
     static=False)
item("key_lion_a", [0, 0.2, 0], 2, tr("Lion key (mane)", "Chave do leão (juba)", "Llave del león (melena)"), KEY,
     parent="reliquary", active=False, path="LionKeyA")
# A big old key, bright brass: its bit longer and lit, a ring for a bow and a tooth, standing up
# towards the chapel so its whole length shows.
next(d for d in objs if d.get("id") == "key_lion_a")["scale"] = [1.6, 1.6, 1.6]
objs[-1]["components"][0]["emission"] = [0.45, 0.36, 0.16]  # its bit
mesh("key_lion_a_bow", "cylinder", [-0.11, 0, 0], [0.08, 0.015, 0.08], KEY, rot=[90, 0, 0], parent="key_lion_a", static=False,
     emission=[0.45, 0.36, 0.16])
mesh("key_lion_a_tooth", "box", [0.08, -0.035, 0], [0.03, 0.05, 0.03], KEY, parent="key_lion_a", static=False,
     emission=[0.45, 0.36, 0.16])
for i, x in enumerate((6.9, 7.5, 8.1)):
    o("candle%d" % i, tag="Interact", layer=8, position=[x, 1.12, 7.1], components=[
        {"type": "BoxCollider", "size": [0.16, 0.44, 0.16]},
        {"type": "AudioSource", "clip": "sounds/lamp_click.wav", "spatialBlend": 1, "maxDistance": 6},
        {"type": "CandleScript", "CandlePuzzle": "@reliquary:CandlePuzzleScript", "index": i}])
    prop("candle%d_model" % i, "candle", [0, 0, 0], parent="candle%d" % i)
    o("flame%d" % i, parent="candle%d" % i, active=False, position=[0, 0.3, 0], components=[
        {"type": "Light", "lightType": "Point", "color": [1, 0.6, 0.25], "intensity": 0.6, "range": 3},
        {"type": "MeshRenderer", "primitive": "sphere", "color": [1, 0.7, 0.3], "emission": [1, 0.6, 0.2], "isStatic": False}])
    objs[-1]["scale"] = [0.04, 0.07, 0.04]

# ---------------------------------------------------------------------------------------------
comment("The study's sliding blocks (a 3 x 3 tray): put them in order and the wall safe opens on the second key.")
# Slot k sits at column k % 3, row k // 3 (0.3 m apart); block k belongs in slot k, the gap in slot 8. The tray
# starts from a fixed shuffle (the gap walked from its home by these moves), so it never starts solved.
SLOT = lambda k: [round((k % 3 - 1) * 0.3, 2), round((1 - k // 3) * 0.3, 2), 0]
at_slot = list(range(9))          # at_slot[s]: the piece in slot s (8 is the gap)
gap = 8
for step in (-3, -1, -3, +1, +3, -1, -1, -3):
    at_slot[gap], at_slot[gap + step] = at_slot[gap + step], at_slot[gap]
    gap += step
assert at_slot != list(range(9))
o("tray", position=[0, UP + 1.25, 7.6], components=[
    {"type": "AudioSource", "clip": "sounds/creak.wav"},
    {"type": "Puzzle", "emptyPuzzle": "@tray_gap", "blocks": ["@tray_b%d" % k for k in range(8)], "randomize": False,
     "SolvedEvent": [{"target": "@safe:ClipPlayer", "call": "Play", "arg": "Open"}, reach(STEP["tray"])]}])
for slot, piece in enumerate(at_slot):
    bid = "tray_b%d" % piece if piece < 8 else "tray_gap"
    comps = [{"type": "PuzzleBlock", "puzzle": "@tray:Puzzle", "ID": slot}]
    if piece < 8:
        shade_k = 0.25 + 0.08 * piece
        comps = [{"type": "MeshRenderer", "primitive": "box", "color": [shade_k, 0.2, 0.12], "emission": [0.05, 0.05, 0.05],
                  "isStatic": False},
                 {"type": "BoxCollider", "size": [1, 1, 1]},
                 {"type": "InteractCallEvent", "interactEvent": [{"target": "@%s:PuzzleBlock" % bid, "call": "PuzzleMoveBlock"},
                                                                 {"target": "@tray:Puzzle", "call": "PlaySound"}]}] + comps
    d = o(bid, parent="tray", position=SLOT(slot), components=comps)
    if piece < 8:
        d.update(tag="Interact", layer=8, scale=[0.28, 0.28, 0.05])
        # The block's number, painted on its face.
        mesh(bid + "_mark", "box", [0, 0, -0.6], [0.1 + 0.08 * (piece % 3), 0.1 + 0.25 * (piece // 3), 0.2], [0.9, 0.85, 0.7],
             parent=bid, static=False, emission=[0.2, 0.2, 0.15])
box("tray_back", [0, UP + 1.25, 7.68], [1.0, 1.0, 0.04], [0.2, 0.15, 0.1], solid=False)
dressed("study_desk", "desk", [2, UP + 0.36, 4.5], [1.4, 0.72, 0.81], WOOD)
prop("study_case", "bookcase", [-3.6, UP + 1.105, 5], rot=[0, 90, 0])
o("safe", position=[2.8, UP + 1.2, 7.75], components=[
    {"type": "ClipPlayer", "clips": [{"name": "Open", "length": 1.0, "tracks": [
        {"path": "SafeDoor", "property": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, -100, 0]]]},
        {"path": "LionKeyB", "property": "active", "keys": [[0, 0], [0.5, 1]]},
        {"path": "SafeGlow", "property": "active", "keys": [[0, 0], [0.2, 1]]}]}]}])
o("safe_glow", name="SafeGlow", parent="safe", active=False, position=[0, 0, -0.5], components=[
    {"type": "Light", "lightType": "Point", "color": [1, 0.8, 0.45], "intensity": 1.0, "range": 2.0}])
box("safe_box", [2.8, UP + 1.2, 7.85], [0.6, 0.6, 0.3], [0.2, 0.2, 0.22], solid=False)
o("safe_hinge", name="SafeDoor", parent="safe", position=[-0.3, 0, -0.17])
mesh("safe_door", "box", [0.3, 0, 0], [0.6, 0.6, 0.04], [0.25, 0.25, 0.27], parent="safe_hinge", static=False)
item("key_lion_b", [0, -0.2, 0.05], 3, tr("Lion key (paw)", "Chave do leão (pata)", "Llave del león (garra)"), KEY,
     parent="safe", active=False, path="LionKeyB")

# ---------------------------------------------------------------------------------------------
comment("The lion hall: the statue holds two locks; both keys turned, it slides aside from the alcove with the lighter.")
o("lion", position=[0, 0, -7.0], components=[
    {"type": "Animator", "controller": {
        "parameters": [],
        "clips": [{"name": "still", "length": 1, "loop": True, "tracks": []},
                  {"name": "aside", "length": 2.5, "tracks": [
                      {"path": "", "property": "position", "keys": [[0, [0, 0, -7.0]], [2.5, [-1.8, 0, -7.0]]]}]}],
        "states": [{"name": "Closed", "clip": "still"}, {"name": "LionCheck", "clip": "aside"}],
        "default": "Closed"}},
    {"type": "AudioSource", "clip": "sounds/creak.wav"},
    {"type": "LionCheckScript", "locks": 2, "_anim": "@lion:Animator", "SolvedEvent": [reach(STEP["lion"])]}])
box("lion_plinth", [0, 0.5, 0], [1.6, 1.0, 1.0], [0.5, 0.48, 0.45], static=False, parent="lion", material=surface("wall_marble"))
mesh("lion_body", "capsule", [0, 1.35, 0], [0.6, 0.45, 0.9], [0.5, 0.48, 0.45], parent="lion", static=False, rot=[90, 0, 0])
mesh("lion_head", "sphere", [0, 1.75, 0.5], [0.5, 0.55, 0.5], [0.52, 0.5, 0.46], parent="lion", static=False)
for side, x, iid, name in (("a", -0.55, 2, tr("The mane's lock.", "A fechadura da juba.", "La cerradura de la melena.")),
                           ("b", 0.55, 3, tr("The paw's lock.", "A fechadura da pata.", "La cerradura de la garra."))):
    o("lion_lock_" + side, tag="Interact", layer=8, parent="lion", position=[x, 0.7, 0.52], components=[
        {"type": "BoxCollider", "size": [0.3, 0.3, 0.1]},
        {"type": "MeshRenderer", "primitive": "box", "color": [0.6, 0.5, 0.25], "emission": [0.1, 0.08, 0.03], "isStatic": False},
        {"type": "ClipPlayer", "clips": [{"name": "Turn", "length": 0.3, "tracks": [
            {"path": "", "property": "rotation", "keys": [[0, [0, 0, 0]], [0.3, [0, 0, 90]]]}],
            "events": [{"time": 0.3, "call": "GetFunction"}]}]},
        {"type": "Lock", "needItem": iid, "removeAfterOpen": True, "unlockAnim": "Turn", "No_Rigidbody": True,
         "unlockSound": "sounds/unlock.wav", "needItemName": name[0] + " It needs its key.",
         "needItemName_pt": name[1] + " Precisa da sua chave.", "needItemName_es": name[2] + " Necesita su llave."},
        {"type": "LionCheckScript", "Lion": "@lion"},
        {"type": "ObjectSaveID", "objectID": 30 + iid, "objectType": "locks"}])
box("alcove_back", [0, 1.2, -7.85], [1.4, 2.4, 0.1], [0.1, 0.08, 0.07], solid=False)
item("lighter", [0, 1.1, -7.75], 4, tr("Lighter", "Isqueiro", "Mechero"), [0.75, 0.2, 0.1], size=[0.12, 0.2, 0.12])

# ---------------------------------------------------------------------------------------------
comment("The boiler room's ice: the lighter melts it (its lock) and the library key inside drops free.")
o("ice", tag="Interact", layer=8, position=[9, 0.6, -6.5], scale=[0.9, 1.2, 0.9], components=[
    {"type": "MeshRenderer", "primitive": "box", "color": [0.6, 0.8, 0.95], "emission": [0.05, 0.1, 0.15], "isStatic": False},
    {"type": "BoxCollider", "size": [1, 1, 1]},
    {"type": "ClipPlayer", "clips": [{"name": "Melt", "length": 1.5, "tracks": [
        {"path": "", "property": "scale", "keys": [[0, [0.9, 1.2, 0.9]], [1.5, [0.9, 0.05, 0.9]]]}],
        "events": [{"time": 1.5, "call": "DeactivateSec"}]}]},
    {"type": "Lock", "needItem": 4, "removeAfterOpen": False, "unlockAnim": "Melt", "No_Rigidbody": True,
     "unlockSound": "sounds/hide.wav", "needItemName": "A key frozen in a block of ice. Fire would free it.",
     "needItemName_pt": "Uma chave congelada num bloco de gelo. Fogo a libertaria.",
     "needItemName_es": "Una llave congelada en un bloque de hielo. El fuego la liberaría."},
    {"type": "HandleFireAndIceScript", "IceNKey": "@ice"},
    {"type": "ObjectSaveID", "objectID": 35, "objectType": "locks"}])
item("key_library", [9, 0.15, -6.5], 5, tr("Library key", "Chave da biblioteca", "Llave de la biblioteca"), KEY)

# ---------------------------------------------------------------------------------------------
comment("Keypads: the front door (0413) and the study (2906).")


def keypad(id, door, code, where):
    """A keypad on the wall at `where` and its panel on the canvas (filled in after the canvas)."""
    o(id, tag="Interact", layer=8, position=where, scale=[0.2, 0.3, 0.05], components=[
        {"type": "MeshRenderer", "primitive": "box", "color": [0.15, 0.15, 0.16], "emission": [0.02, 0.08, 0.02], "isStatic": True},
        {"type": "BoxCollider", "size": [1, 1, 1]},
        {"type": "AudioSource"},
        {"type": "CodeLockScript", "This_Code_System": "@%s_panel" % id, "Letras": ["@%s_key%d" % (id, k) for k in range(10)],
         "_Codigo_Updated": "@%s_typed:Label" % id, "_code": " " * len(code), "Door_To_Unlock": "@%s:Door" % door,
         "Bip": ["sounds/door_locked.wav", "sounds/unlock.wav"], "_audio": "@%s:AudioSource" % id, "_game": "@gc:GameControll",
         "ESCOLHER_CODIGO": code, "_Num_To_Char": "0123456789", "anim_name": "", "safe_door": False}])


KEYPADS = [("keypad_front", "door_front", "0413", [-11.85, 1.3, 1.0]), ("keypad_study", "door_u2", "2906", [1.0, UP + 1.3, 1.38])]
for kp in KEYPADS:
    keypad(*kp)

# ---------------------------------------------------------------------------------------------
comment("The library: bookcases, its ghost's waking zone, return volumes at its door, the book to burn.")
for i, z in enumerate((2.5, 3.5, 4.5, 5.5, 6.5)):
    dressed("library_case%d" % i, "bookcase", [-11.7, UP + 1.105, z], [0.35, 2.21, 0.9], WOOD, rot=[0, 90, 0],
            model_size=None)
for i, x in enumerate((-10.5, -9.5, -8.5, -7.5, -6.5, -5.5)):
    dressed("library_back%d" % i, "bookcase", [x, UP + 1.105, 7.7], [0.9, 2.21, 0.35], WOOD)
dressed("lectern", "bedside_table", [-8, UP + 0.45, 5.8], [0.49, 0.9, 0.48], WOOD)
o("wake_zone", layer=2, position=[-8, UP + 1, 3.2], components=[
    {"type": "BoxCollider", "isTrigger": True, "size": [3, 2, 2]},
    {"type": "SpawnLibraryGhostScript", "LibraryGhost": "@library_ghost"}])
o("library_ghost_spawn", position=[-10.5, UP + 1.4, 6.5])
o("library_ghost_fx", active=False, position=[-10.5, UP + 1.4, 6.5], components=[
    {"type": "Light", "lightType": "Point", "color": [0.6, 0.8, 1], "intensity": 1.5, "range": 4}])
o("library_ghost", active=False, layer=2, position=[-10.5, UP + 1.4, 6.5], components=[
    {"type": "RigidBody", "isKinematic": True},
    {"type": "SphereCollider", "isTrigger": True, "radius": 0.5},
    {"type": "AudioSource", "spatialBlend": 1, "maxDistance": 12},
    {"type": "FollowPlayerGhostScript", "Player": "@player", "Spawn": "@library_ghost_spawn", "speed": 2.2,
     "spawnghost": "@wake_zone:SpawnLibraryGhostScript", "_audio": "@library_ghost:AudioSource", "CLIP": "sounds/hide.wav",
     "kill_player_audioclip": "sounds/scream.wav", "Player_controller": "@player:PlayerController", "GC": "@gc:GameControll",
     "Entity_Controller": "@entity:EntityControllerScript", "Death_Particles": "@library_ghost_fx"}])
# A pale, glowing woman drifting a little off the floor (the renderer draws no see-through surfaces: the
# glow and the pale blue colour stand for it).
o("library_ghost_figure", name="Figure", parent="library_ghost", layer=2, position=[0, -0.8, 0], components=[
    {"type": "Animator", "controller": "anim/ghost_animator.json"}])
# See-through: the shelves show through it.
scene_kit.figure("library_ghost", "ghost", "library_ghost_figure", color=[0.8, 0.88, 1], emission=[0.3, 0.36, 0.46],
                 opacity=0.55)
o("library_ghost_light", parent="library_ghost", components=[
    {"type": "Light", "lightType": "Point", "color": [0.6, 0.75, 1], "intensity": 0.8, "range": 4}])
for i, (x, z) in enumerate([(-8, 1.3), (-4.2, 4.7)]):
    o("library_return%d" % i, tag="BackToTransform", layer=2, position=[x, UP + 1.2, z], components=[
        {"type": "BoxCollider", "isTrigger": True, "size": [1.6, 2.4, 0.3] if i == 0 else [0.3, 2.4, 6.2]}])
o("ending", position=[-16.9, 1, 0], components=[
    {"type": "BoxCollider", "isTrigger": True, "size": [1.5, 2, 3.6]},
    {"type": "AudioSource", "clip": "sounds/scream.wav"},
    {"type": "TurnJillScript", "_audio": "@ending:AudioSource", "BlackPanel": "@black_panel", "level1": False,
     "level3": True, "LevelManager": "@gc:LevelManagerScript"}])
o("book", tag="Interact", layer=8, position=[-8, UP + 0.95, 5.8], scale=[0.35, 0.08, 0.25], components=[
    {"type": "MeshRenderer", "primitive": "box", "color": [0.25, 0.05, 0.04], "emission": [0.06, 0, 0], "isStatic": False},
    {"type": "BoxCollider", "size": [1, 1, 1]},
    {"type": "Lock", "needItem": 4, "is_book": True, "No_Rigidbody": True, "removeAfterOpen": False,
     "unlockSound": "sounds/scream.wav", "Control_Ending": "@ending:TurnJillScript", "FlamingBook_Particles": "@book_fire",
     "Entitys": ["@entity_body", "@library_ghost"],
     "needItemName": "The book of names. Its pages are warm.", "needItemName_pt": "O livro de nomes. As páginas estão mornas.",
     "needItemName_es": "El libro de nombres. Sus páginas están tibias."}])
o("book_fire", active=False, position=[-8, UP + 1.1, 5.8], components=[
    {"type": "Light", "lightType": "Point", "color": [1, 0.5, 0.15], "intensity": 2.5, "range": 6},
    {"type": "LightFlickerScript"}])

# ---------------------------------------------------------------------------------------------
comment("Sounds: the house's hum, the warning (the EMF meter), the chase music, a creaking board upstairs.")
o("ambient", components=[{"type": "AudioSource", "clip": "sounds/ambient_house.ogg", "loop": True, "playOnAwake": True, "volume": 1.0}])
o("chase_music", components=[{"type": "AudioSource", "clip": "music/chase.ogg", "loop": True, "playOnAwake": True, "volume": 0}])
o("ui_click", components=[{"type": "AudioSource", "clip": "sounds/ui_click.wav"}])
o("library_whispers", position=[-8, UP + 1.5, 5], components=[
    {"type": "AudioSource", "clip": "sounds/whispers.wav", "loop": True, "playOnAwake": True, "volume": 0.6,
     "spatialBlend": 1, "minDistance": 1, "maxDistance": 8, "rolloff": "Linear"}])

# ---------------------------------------------------------------------------------------------
comment("Spawn points of the entity, at a standing player's height on both floors (tag Spawns, layer 14).")
SPAWNS = [(-10, 0, 5), (0, 0, 6), (10, 0, 5), (-10, 0, -5), (10, 0, -5), (-10, 0, 0), (15, 0, 1.5),
          (-10, UP, 6), (1, UP, 5), (10, UP, 5), (-10, UP, -5), (0, UP, -4), (10, UP, -5), (10, UP, 0), (17, UP, 0)]
for i, (x, y, z) in enumerate(SPAWNS):
    o("spawn_point%d" % i, tag="Spawns", layer=SPAWN_LAYER, position=[x, round(y + 0.91, 2), z], components=[
        {"type": "BoxCollider", "isTrigger": True, "size": [0.5, 0.5, 0.5]}])
o("spawn", position=[-10.5, 0.91, -0.3], rotation=[0, 90, 0])
o("stalker_spawn", position=[0, UP, -5], rotation=[0, 0, 0])
STALKER_WPS = [[0, UP, -5], [-9, UP, 0], [9, UP, 0], [8, UP, 5], [-8, UP, -5], [15, UP, 1.5], [0, UP, 0.5]]
for i, p in enumerate(STALKER_WPS):
    o("wp%d" % i, position=[p[0], round(p[1] + 0.1, 2), p[2]])

player([-10.5, 0.91, -0.3], 90, far_clip=30, extra_clips=[
    {"name": "Spirit", "length": 2.0, "tracks": [
        {"path": scene_kit.FLASHLIGHT, "property": "rotation", "keys": [[0, [0, 0, 0]], [0.3, [-20, 40, 30]], [2, [-40, 60, 50]]]},
        {"path": scene_kit.FLASHLIGHT, "property": "intensity", "keys": [[0, 3.2], [0.2, 0.3], [0.4, 2.4], [2, 0]]}]}],
       controller={"footSteps": scene_kit.footsteps("wood"), "CameraSpirit": "Spirit"})

# ---------------------------------------------------------------------------------------------
comment("The entity: its controller (warning source, whispers on the player), the hunting body inactive at start.")
o("difficulty", components=[
    {"type": "DifficultyScript", "enemy_script": "@stalker:Enemy", "Enemy_object": "@stalker",
     "normal_velocity": 1.2, "normal_chase_vel": 3.0, "hard_velocity": 1.6, "hard_chase_vel": 3.6,
     "ArmsAndFlash": "@arms"}])
# What the captions say of the entity's events (with their side where it has one: the whisper and the hunt from
# where its body is, the appearance where it stands; the warning is the EMF meter, in the hand).
ENTITY_CAPTIONS = [
    # The whisper's sound has its own caption ("Whispers", without a side: it plays on the player); the same
    # words here put the side on that line rather than adding a second one.
    ("whisper", tr("Whispers", "Sussurros", "Susurros")),
    ("warning", tr("The EMF meter shrieks: hide in the black chest with yellow bands by a room's door!",
                   "O medidor EMF guincha: esconda-se no baú preto de faixas amarelas junto à porta de um cômodo!",
                   "El medidor EMF chilla: ¡escóndete en el baúl negro de franjas amarillas junto a la puerta de una sala!")),
    ("appear", tr("It appears", "Ele aparece", "Aparece")),
    ("hunt", tr("It is hunting you", "Ele está te caçando", "Te está cazando"))]
o("entity", layer=2, components=[
    {"type": "BoxCollider", "isTrigger": True, "size": [1, 1, 1], "enabled": False},
    {"type": "AudioSource", "clip": "sounds/heartbeat.wav", "loop": True, "playOnAwake": True, "volume": 0},
    {"type": "EntityControllerScript", "Ghost": "@entity_body", "Player": "@player", "Player_Light": "@flashlight:Light",
     "mask": 1 << ENTITY_LAYER, "SpawnMask": 1 << SPAWN_LAYER, "Dificuldade": "@difficulty:DifficultyScript",
     "_audiosource": "@player:AudioSource", "Scary_sounds": ["sounds/whispers.wav", "sounds/creak.wav"],
     "activity": 0, "maximum_activity": 9, "EMF_SOUND": "@entity:AudioSource", "flashlightON": True,
     "Captions": "@captions:Captions", "respawnGrace": 30,
     # From the shriek to the appearance: time to reach the nearest room's chest (a walk of 23 m on normal).
     "warningSeconds": 9, "warningSecondsHard": 6,
     # The first shriek of the chapter: a newcomer's time to find the chest and how it is got into.
     "firstWarningSeconds": 15, "Captions_Lines": [
         dict(event=e, **scene_kit.texts(t)) for e, t in ENTITY_CAPTIONS]}])
o("entity_body", active=False, layer=2, position=[15, 0.91, 1.5], components=[
    {"type": "RigidBody", "isKinematic": True},
    {"type": "BoxCollider", "size": [0.7, 1.9, 0.7]},
    {"type": "NavAgent", "speed": 4, "radius": 0.35, "height": 1.9, "acceleration": 30, "angularSpeed": 540},
    {"type": "AudioSource", "clip": "sounds/catch.wav"},
    {"type": "EntityEnemyScript", "Entity_Controller": "@entity:EntityControllerScript", "GC": "@gc:GameControll",
     "Player": "@player", "_audio": "@entity_body:AudioSource", "Kill_Distance": 1.4}])
# Its figure, with the animator its script drives, stands on the floor below the body's centre, where the agent keeps it.
o("entity_figure", name="Figure", parent="entity_body", layer=2, position=[0, -0.91, 0], components=[
    {"type": "Animator", "controller": "anim/entity_animator.json"}])
scene_kit.figure("entity_figure", "entity", "entity_figure", emission=[0.1, 0.1, 0.11])

comment("The stalker upstairs: switched on when the player first reaches the upper floor (the level manager).")
o("stalker", tag="Enemy", layer=2, position=[0, UP, -5], components=[
    {"type": "CapsuleCollider", "radius": 0.35, "height": 2.0, "center": [0, 1, 0]},
    {"type": "RigidBody", "isKinematic": True},
    {"type": "NavAgent", "speed": 1.2, "stoppingDistance": 0.3, "acceleration": 20, "angularSpeed": 360, "radius": 0.35, "height": 2.0},
    {"type": "Animator", "controller": "anim/stalker_animator.json"},
    {"type": "AudioSource", "spatialBlend": 1, "minDistance": 1, "maxDistance": 14},
    {"type": "Enemy", "player": "@player:PlayerController", "head": "@stalker_head", "Scream": "@stalker_scream:AudioSource",
     "doorsLayer": 4096, "seeDistance": 14, "enemyFOV": [0, 55], "closeDistance": 3, "lostTime": 4, "patrolTime": 3,
     "walkSpeed": 1.2, "footSteps": ["", "sounds/stalker_step1.wav", "sounds/stalker_step2.wav"],
     "catchSound": "sounds/catch.wav", "hitSound": "sounds/hit.wav",
     "wayPoints": ["@wp%d" % i for i in range(len(STALKER_WPS))], "wayPointWaitTime": 3, "playerLookSpeed": 240,
     "catchDistance": 1.3, "Dificuldade": "@difficulty:DifficultyScript"},
    {"type": "IKControl"}])
scene_kit.figure("stalker", "stalker", "stalker")
o("stalker_head", parent="stalker", layer=2, position=[0, 1.7, 0])
scene_kit.stalker_breath()
o("stalker_scream", parent="stalker", components=[
    {"type": "AudioSource", "clip": "sounds/scream.wav", "spatialBlend": 1, "minDistance": 2, "maxDistance": 25}])
o("upstairs_trigger", layer=2, position=[14.25, UP + 1, 1.5], components=[
    {"type": "BoxCollider", "isTrigger": True, "size": [1, 2, 3]},
    {"type": "TriggerEvents", "interactEvent": [{"target": "@gc:LevelManagerScript", "call": "ActivateEnemy"}]},
    {"type": "ObjectSaveID", "objectID": 50, "objectType": "triggerEvent"}])

comment("Where the house answers the player: the entity works the nearest door and lamp, the flashlight flickers.")
for i, (pos, size) in enumerate([([2, 1, 0], [1, 2, 3]), ([-2, UP + 1, 0], [1, 2, 3]), ([8, 1, -3.5], [2, 2, 1]),
                                 ([-8, UP + 1, -3], [2, 2, 1])]):
    o("haunt_trigger%d" % i, layer=2, position=pos, components=[
        {"type": "BoxCollider", "isTrigger": True, "size": size},
        {"type": "TriggerEvents", "interactEvent": [
            {"target": "@entity:EntityControllerScript", "call": "CheckDoorsAndLightsNearby", "arg": [True, True]},
            {"target": "@entity:EntityControllerScript", "call": "StartFlicker"}]},
        {"type": "ObjectSaveID", "objectID": 51 + i, "objectType": "triggerEvent"}])

# ---------------------------------------------------------------------------------------------
interface(tr("Find what happened to the crew.\nLeft stick walks, drag the right side to look.\n"
             "Read their notes. The EMF meter (top right) fills as the house stirs; when it shrieks and flashes "
             "HIDE, get into the black chest with yellow bands in the nearest room and stay until it stops.",
             "Descubra o que houve com a equipe.\nO controle esquerdo anda, arraste o lado direito para olhar.\n"
             "Leia as notas deles. O medidor EMF (no alto, à direita) enche quando a casa se agita; quando guinchar e "
             "piscar ESCONDA-SE, entre no baú preto de faixas amarelas da sala mais próxima e fique até parar.",
             "Descubre qué le pasó al equipo.\nEl control izquierdo camina, arrastra el lado derecho para mirar.\n"
             "Lee sus notas. El medidor EMF (arriba a la derecha) se llena cuando la casa se agita; cuando chille y "
             "parpadee ESCÓNDETE, métete en el baúl negro de franjas amarillas de la sala más cercana hasta que pare."),
          tr("The book is ash.\nThe house is quiet at last.", "O livro virou cinza.\nA casa enfim está quieta.",
             "El libro es ceniza.\nLa casa por fin está en silencio."),
          tr("Find out what happened to the crew.\n"
             "Left stick: walk. Drag right: look.\nUse: doors, notes, keypads, chests. If the EMF meter (top right) "
             "flashes HIDE, get into the black chest with yellow bands in the nearest room.",
             "Descubra o que houve com a equipe.\n"
             "Controle esquerdo: andar. Arraste à direita: olhar.\nUsar: portas, notas, teclados, baús. Se o medidor EMF "
             "(no alto, à direita) piscar ESCONDA-SE, entre no baú preto de faixas amarelas da sala mais próxima.",
             "Descubre qué le pasó al equipo.\n"
             "Control izquierdo: caminar. Arrastra a la derecha: mirar.\nUsar: puertas, notas, teclados, baúles. Si el "
             "medidor EMF (arriba a la derecha) parpadea ESCÓNDETE, métete en el baúl negro de franjas amarillas de la sala más cercana."),
          "ShownGoal_CrewFirstDay", objective=OBJECTIVE)
# The EMF meter on the screen, top right under the pause and help buttons: "EMF" and a bar filled to the entity's
# activity (green to amber, never red while nothing comes), full and red with "HIDE" blinking on it from its warning
# until the appearance ends.
ui("emf_meter", "hud", at(1, 1, -40, -150, 330, 70, pivot=[1, 1]), {"type": "Panel", "color": [0, 0, 0, 0.55], "raycastTarget": False},
   {"type": "EntityMeter", "Entity_Controller": "@entity:EntityControllerScript", "fill": "@emf_fill:Image",
    "warning": "@emf_warning"})
ui("emf_label", "emf_meter", at(0, 0.5, 12, 0, 80, 60, pivot=[0, 0.5]), label(tr("EMF", "EMF", "EMF"), 30, align=0, color=[0.85, 0.85, 0.8, 1]))
ui("emf_track", "emf_meter", at(0, 0.5, 100, 0, 215, 34, pivot=[0, 0.5]), {"type": "Panel", "color": [0.12, 0.12, 0.12, 0.9],
                                                                         "raycastTarget": False})
ui("emf_fill", "emf_track", FULL, {"type": "Image", "color": [0.35, 0.85, 0.45, 1], "fillAmount": 0, "fillMethod": 0,
                                   "raycastTarget": False})
ui("emf_warning", "emf_track", FULL, label(tr("HIDE!", "ESCONDA-SE!", "¡ESCÓNDETE!"), 28, color=[1, 1, 1, 1]),
   active=False)
ui("black_panel", "canvas", FULL, {"type": "Panel", "color": [0, 0, 0, 1]}, active=False)
for id, _door, code, _where in KEYPADS:
    ui(id + "_panel", "canvas", FULL, {"type": "Panel", "color": [0, 0, 0, 0.7]}, active=False)
    ui(id + "_typed", id + "_panel", at(0.5, 0.5, 0, 330, 600, 110), label(" " * len(code), 80, color=[0.4, 1, 0.5, 1]))
    for k in range(10):
        col, row = (k - 1) % 3, (k - 1) // 3
        px, py = (0, -330) if k == 0 else ((col - 1) * 170, 170 - row * 170)
        button("%s_key%d" % (id, k), id + "_panel", at(0.5, 0.5, px, py, 150, 150), str(k),
               [{"target": "@%s:CodeLockScript" % id, "call": "RecebeLetraNumero", "arg": k}], 60)
    button(id + "_close", id + "_panel", at(0.5, 0.5, 360, -330, 220, 110), tr("Close", "Fechar", "Cerrar"),
           [{"target": "@gc:GameControll", "call": "HideCodeLock", "arg": ["@" + id + "_panel", "@" + id]}])

# ---------------------------------------------------------------------------------------------
game_controller("The game controller: a chapter of the third kind (level3); a game over shows the bad ending's card, "
                "which says what killed the player, then the menu.",
                [tr("It knows every door in this house.", "Ele conhece todas as portas desta casa.",
                    "Conoce todas las puertas de esta casa."),
                 tr("When the EMF meter shrieks, get into a room's black chest and stay until it goes quiet.",
                    "Quando o medidor EMF guinchar, entre no baú preto de uma sala e fique até ele silenciar.",
                    "Cuando el medidor EMF chille, métete en el baúl negro de una sala hasta que se calle."),
                 tr("Salt for what flies. Fire for what was written.", "Sal para o que voa. Fogo para o que foi escrito.",
                    "Sal para lo que vuela. Fuego para lo que se escribió."),
                 tr("Four went in. Nobody came out.", "Quatro entraram. Ninguém saiu.", "Entraron cuatro. No salió nadie.")],
                {"level1": False, "level3": True, "gameOverScene": 8},
                {"enemy": "@stalker:Enemy", "playerSpawnPoint": "@spawn", "enemySpawnPoint": "@stalker_spawn",
                 "dangerAmbient": "@chase_music:AudioSource"},
                stalker="@stalker", level=4)

scene_kit.reverb_zones(
    [(id, "Hall" if id == "u1" else "SmallRoom", [(x0 + x1) / 2, y + H / 2, (z0 + z1) / 2], [x1 - x0, H, z1 - z0])
     for id, y, (x0, x1), (z0, z1), _, _ in ROOMS] +
    [("corridor_g", "Corridor", [0, H / 2, 0], [24, H, 3]), ("corridor_u", "Corridor", [0, UP + H / 2, 0], [24, H, 3]),
     ("stairwell", "Stairwell", [15, TOP / 2, 0], [6, TOP, 6])])
dump(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "scenes", "crew_first_day.json"), "CrewFirstDay",
     ["The crew's building (build index 4, \"CrewFirstDay\"): two storeys, twelve rooms, the entity, the library ghost.",
      "Written by tools/make_crew.py; edit that and re-run it."],
     '{"enabled": true, "color": [0.012, 0.012, 0.016], "density": 0.045, "ambient": [0.085, 0.08, 0.09]}',
     '{"agentRadius": 0.35, "agentHeight": 1.9, "agentClimb": 0.3, "cellSize": 0.15, "cellHeight": 0.1}')
