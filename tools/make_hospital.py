#!/usr/bin/env python3
"""Writes content/scenes/hospital.json, the hospital chapter (build index 2, "Game").

The wing is laid out here in numbers (walls with their door openings, rooms, lamps, props) and
written as one object per line, so the scene file stays readable and diffs stay small. Edit this
file and re-run it rather than editing the scene by hand.

Plan (metres; Y up, +X east, +Z north): a corridor x -15..15, z -1.5..1.5; three rooms north
(N1 store, N2 office, N3 storage) and three south (S1 ward, S2 locked ward, S3 the stalker's
room), each 10 x 8; an exit vestibule east of x 15. Behind the west wall the west wing: a corridor
x -35..-15 with N4 records, N5 archive (keypad), S4 linen room (the spider), S5 generator room (the
blackout), and the morgue x -43..-35, z -4..4, whose lift rides to the upper floor (level 4 m, x -43..-31,
z 4..13: a landing corridor, the isolation room, her room). Height 3 m a storey.
Layers: 0 walls and ceiling, 2 the stalker's own volumes, 8 interactables, 9 the player,
10 floors, 12 door sides.
"""
import math
import os

import scene_kit
from scene_kit import (objs, o, comment, box, mesh, player, interface, game_controller, dump, tr, surface, prop, dressed,
                       stalker, stalker_voice_and_difficulty, ui, at, label, button, FULL, reach, sign)

H = 3.0          # storey height
T = 0.2          # wall thickness
DOOR_W = 1.2     # door opening
DOOR_H = 2.2


WALL = [0.42, 0.44, 0.40]
WALL_WARD = [0.40, 0.45, 0.44]
WALL_DARK = [0.33, 0.30, 0.28]
n_wall = [0]
# The surfaces' textures: plaster walls, tiled floors, a plaster ceiling; a wall's colour tints its plaster.
WALL_SURFACE = surface("wall_tiles", 0.9)
WARD_SURFACE = surface("wall_plaster", 0.6)


def wall(x0, x1, z0, z1, y0=0.0, y1=H, color=WALL, layer=None):
    n_wall[0] += 1
    d = o("w%d" % n_wall[0], prefab="prefabs/wall.json",
          position=[round((x0 + x1) / 2, 3), round((y0 + y1) / 2, 3), round((z0 + z1) / 2, 3)],
          scale=[round(x1 - x0, 3), round(y1 - y0, 3), round(z1 - z0, 3)])
    look = dict({"type": "MeshRenderer", "color": tint(color)}, **(WARD_SURFACE if color == WALL_WARD else WALL_SURFACE))
    d["components"] = [look]
    if layer is not None:
        d["layer"] = layer
    # A long wall is drawn in pieces of at most 3 m (its collider stays whole): the renderer batches
    # static meshes by 6 m cells and lights each batch with its strongest lamps, so each lamp then
    # lights the wall beside it in a pool.
    long_x, long_z = x1 - x0 > 3.2, z1 - z0 > 3.2
    if long_x or long_z:
        look["enabled"] = False
        a0, a1 = (x0, x1) if long_x else (z0, z1)
        n = int(math.ceil((a1 - a0) / 3.0))
        for i in range(n):
            b0, b1 = a0 + (a1 - a0) * i / n, a0 + (a1 - a0) * (i + 1) / n
            px0, px1, pz0, pz1 = (b0, b1, z0, z1) if long_x else (x0, x1, b0, b1)
            o("%s_%d" % (d["id"], i), position=[round((px0 + px1) / 2, 3), round((y0 + y1) / 2, 3), round((pz0 + pz1) / 2, 3)],
              scale=[round(px1 - px0, 3), round(y1 - y0, 3), round(pz1 - pz0, 3)],
              components=[dict(look, enabled=True, isStatic=True)])
    return d


def wall_x(z, x0, x1, openings, color=WALL, y=0.0):
    """A wall along X at z from x0 to x1 with door openings centred at the given x (on the storey at y)."""
    edges = [x0]
    for c in sorted(openings):
        edges += [c - DOOR_W / 2, c + DOOR_W / 2]
    edges.append(x1)
    for i in range(0, len(edges), 2):
        if edges[i + 1] - edges[i] > 0.01:
            wall(edges[i], edges[i + 1], z - T / 2, z + T / 2, y, y + H, color=color)
    for c in openings:
        wall(c - DOOR_W / 2, c + DOOR_W / 2, z - T / 2, z + T / 2, y + DOOR_H, y + H, color=color)


def wall_z(x, z0, z1, openings, color=WALL, y=0.0):
    edges = [z0]
    for c in sorted(openings):
        edges += [c - DOOR_W / 2, c + DOOR_W / 2]
    edges.append(z1)
    for i in range(0, len(edges), 2):
        if edges[i + 1] - edges[i] > 0.01:
            wall(x - T / 2, x + T / 2, edges[i], edges[i + 1], y, y + H, color=color)
    for c in openings:
        wall(x - T / 2, x + T / 2, c - DOOR_W / 2, c + DOOR_W / 2, y + DOOR_H, y + H, color=color)


def tint(color, k=1.6):
    """A surface colour as the tint of a light texture: brighter, so the texture keeps its shade."""
    return [round(min(1.0, c * k), 3) for c in color]


def floor(id, x0, x1, z0, z1, color, material=surface("floor_tiles", 0.63), y=0.0):
    """A floor plane (cut into the renderer's cells) over its own collider slab."""
    o(id, layer=10, position=[(x0 + x1) / 2, y, (z0 + z1) / 2], scale=[x1 - x0, 1, z1 - z0],
      components=[dict({"type": "MeshRenderer", "primitive": "plane", "color": tint(color), "isStatic": True}, **material)])


def ceiling(id, x0, x1, z0, z1, color=[0.2, 0.2, 0.19], y=0.0):
    o(id, position=[(x0 + x1) / 2, y + H, (z0 + z1) / 2], rotation=[180, 0, 0], scale=[x1 - x0, 1, z1 - z0],
      components=[dict({"type": "MeshRenderer", "primitive": "plane", "color": tint(color), "isStatic": True},
                       **surface("wall_plaster", 1.5))])


# ---------------------------------------------------------------------------------------------
# The west wing: a second corridor behind the west wall with four rooms and the morgue at its end.
#   N4 records office (the keypad code in a note), N5 the archive behind the keypad (the morgue key),
#   S4 the linen room (the spider over its back shelves), S5 the generator room (the blackout, which
#   opens the morgue), W the morgue (two drawers: the right one decides the ending). A gliding
#   figure crosses the corridor once, a still one waits in the morgue; two boards squeak.
WEST_CODE = "3815"

# The objective, line by line (interface(objective=...)): the exit and what it needs; the west wing,
# where she can be laid to rest (reading the records moves it there); then the keys of the east wing
# and the exit. Each line names what to look for, never a code; the chapter's events move it on
# (reach()), never back: a player who takes the ward key first skips the west wing's lines, one who
# goes west first gets them in turn and then the east wing's. A key is held one at a time (taking
# another drops it), so no line assumes a key is still in the hand.
OBJECTIVE = [
    ("start", tr("Get out: the green EXIT sign at the corridor's end. If you hear it coming, hide under a bed: there are beds along the corridor.",
                 "Saia: a placa verde EXIT no fim do corredor. Se ouvir ele chegando, esconda-se debaixo de uma cama: há camas ao longo do corredor.",
                 "Sal: el cartel verde EXIT al final del pasillo. Si lo oyes venir, escóndete bajo una cama: hay camas a lo largo del pasillo.")),
    ("padlock", tr("The exit is chained with a padlock. Find its key.",
                   "A saída está acorrentada com um cadeado. Encontre a chave.",
                   "La salida está encadenada con un candado. Encuentra su llave.")),
    ("store", tr("The padlock key is behind the locked door of ward 2. Find the ward key: the store room, room 4.",
                 "A chave do cadeado está atrás da porta trancada da enfermaria 2. Encontre a chave da enfermaria: o almoxarifado, sala 4.",
                 "La llave del candado está tras la puerta cerrada de la sala 2. Encuentra la llave de la sala: el almacén, sala 4.")),
    # The west wing, where she can be laid to rest.
    ("keypad", tr("Open the archive, room 8: its keypad wants the code from the records.",
                  "Abra o arquivo morto, sala 8: o teclado pede o código dos registros.",
                  "Abre el archivo, sala 8: su teclado pide el código de los registros.")),
    ("morgue_key", tr("The archive is open. Find the morgue key in it.",
                      "O arquivo morto está aberto. Encontre nele a chave do necrotério.",
                      "El archivo está abierto. Encuentra en él la llave de la morgue.")),
    ("power", tr("The morgue stays shut while the power is on. Find the generator room, room 10.",
                 "O necrotério fica fechado enquanto houver energia. Encontre a sala do gerador, sala 10.",
                 "La morgue sigue cerrada mientras haya luz. Encuentra la sala del generador, sala 10.")),
    ("morgue", tr("The power is off. The morgue at the end of the west corridor is open.",
                  "A energia caiu. O necrotério, no fim do corredor oeste, está aberto.",
                  "Se fue la luz. La morgue, al final del pasillo oeste, está abierta.")),
    ("lift", tr("Take the lift in the morgue up to her room: the lit panel beside its door calls it.",
                "Pegue o elevador do necrotério até o quarto dela: o painel aceso ao lado da porta o chama.",
                "Sube en el ascensor de la morgue hasta su habitación: el panel iluminado junto a su puerta lo llama.")),
    # Stepping out of the lift upstairs.
    ("upstairs", tr("You are upstairs. Her room is room 12: the far door along the landing, under the warm lamp.",
                    "Você está no andar de cima. O quarto dela é a sala 12: a porta do fundo do patamar, sob a luz quente.",
                    "Estás en el piso de arriba. Su habitación es la sala 12: la puerta del fondo del rellano, bajo la luz cálida.")),
    ("diary", tr("Find her diary: it says which drawer is hers.",
                 "Encontre o diário dela: ele diz qual gaveta é a dela.",
                 "Encuentra su diario: dice qué cajón es el suyo.")),
    ("drawer", tr("Open her drawer in the morgue with the morgue key.",
                  "Abra a gaveta dela no necrotério com a chave do necrotério.",
                  "Abre su cajón en la morgue con la llave de la morgue.")),
    ("leave", tr("Now get out. The exit's padlock key is in ward 2, which is locked: its key, the ward key, is in the store room, room 4 (the office note says so).",
                 "Agora saia. A chave do cadeado da saída está na enfermaria 2, que está trancada: a chave dela, a da enfermaria, está no almoxarifado, sala 4 (a nota do escritório diz).",
                 "Ahora sal. La llave del candado de la salida está en la sala 2, que está cerrada: su llave, la de la sala, está en el almacén, sala 4 (lo dice la nota de la oficina).")),
    # The way out of the east wing.
    ("ward", tr("Open the locked ward, number 2, with the ward key.",
                "Abra a enfermaria trancada, número 2, com a chave da enfermaria.",
                "Abre la sala cerrada, número 2, con la llave de la sala.")),
    ("padlock_key", tr("Find the padlock key in ward 2.",
                       "Encontre a chave do cadeado na enfermaria 2.",
                       "Encuentra la llave del candado en la sala 2.")),
    ("exit", tr("The padlock key opens the exit. Or first the west wing, behind where you woke: start in room 7, the records.",
                "A chave do cadeado abre a saída. Ou antes a ala oeste, atrás de onde você acordou: comece pela sala 7, a dos registros.",
                "La llave del candado abre la salida. O antes el ala oeste, detrás de donde despertaste: empieza por la sala 7, los registros.")),
    # The same once the west wing is done (her drawer open): its offer above is passed over.
    ("exit_done", tr("The padlock key opens the exit: the padlock on the boards under the green EXIT sign.",
                     "A chave do cadeado abre a saída: o cadeado nas tábuas sob a placa verde EXIT.",
                     "La llave del candado abre la salida: el candado de las tablas bajo el cartel verde EXIT.")),
    ("out", tr("The exit is open. Go through it.",
               "A saída está aberta. Passe por ela.",
               "La salida está abierta. Atraviésala.")),
]
STEP = {name: n for n, (name, _) in enumerate(OBJECTIVE)}
# Lines true only until another is reached: the offer of the west wing, once her drawer is open.
UNLESS_REACHED = {"exit": "leave"}
LIFT_X = -40          # the lift off the morgue's north wall
RED_DOOR_LAMPS = [("lamp_red_d9", -20), ("lamp_red_d10", -30), ("lamp_red_dm", -34)]   # rooms 9, 10, the morgue
WEST_BLUE = (0.35, 0.6, 1.0)
UP = 4.0              # the upper floor's level
WEST_SQUEAKS = ["squeak_w1", "squeak_w2"]
SCARE_SPRITES = ["textures/scare_face.jpg", "textures/scare_static.jpg"]


def key_item(id, pos, iid, names, color, save_id, step=None):
    """A key to pick up (the scene kit's key); taking it moves the objective on to `step`."""
    scene_kit.key(id, pos, iid, names, save_id, color)
    if step is not None:
        on(id, "Item", "onPickUp", step)


def on(id, component, event, step):
    """Moves the objective on to line `step` when the component of object `id` calls its `event`."""
    d = next(d for d in objs if d.get("id") == id)
    c = next((c for c in d["components"] if c["type"] == component), None)
    if c is None:
        c = {"type": component}
        d["components"].insert(0, c)
    c.setdefault(event, []).append(reach(step))


def note(id, pos, yaw, title, text, step=None):
    """A sheet of paper to read: its title and text in the three languages; reading it moves the
    objective on to `step`."""
    d = scene_kit.note(id, pos, yaw, title, text, glow=(0.08, 0.08, 0.06))
    if step is not None:
        on(id, "NoteScript", "onRead", step)
    return d


def west_door(id, x, z, yaw, save_id, locked=False, step=None):
    d = o(id, prefab="prefabs/door.json", position=[x, 0, z], rotation=[0, yaw, 0],
          components=[{"type": "ObjectSaveID", "objectID": save_id, "objectType": "door"}])
    if locked:  # no key fits: the keypad or the blackout opens it
        d["components"].insert(0, {"type": "Door", "locked": True, "keyID": 99})
    if step is not None:
        on(id, "Door", "onOpen", step)


def west_lamp(id, pos, intensity, color=None, active=True, flicker=False):
    light = {"type": "Light", "intensity": intensity}
    if color:
        light["color"] = color
    d = o(id, prefab="prefabs/lamp.json", position=pos, components=[light] + ([{"type": "LightFlickerScript"}] if flicker else []))
    if not active:
        d["active"] = False


def figure(id, pos, yaw, parent=None, active=False):
    """A thin pale figure (the scares' and the ending's): body, head and two glints for eyes."""
    d = o(id, layer=2, parent=parent, position=pos, rotation=[0, yaw, 0])
    if not active:
        d["active"] = False
    mesh(id + "_body", "capsule", [0, 0.85, 0], [0.36, 0.85, 0.26], [0.55, 0.53, 0.5], parent=id, static=False)
    o(id + "_head", name="Head", parent=id, layer=2, position=[0, 1.72, 0])
    mesh(id + "_skull", "sphere", [0, 0, 0], [0.24, 0.3, 0.24], [0.62, 0.6, 0.56], parent=id + "_head", static=False)
    mesh(id + "_hair", "sphere", [0, 0.02, -0.05], [0.27, 0.34, 0.25], [0.04, 0.03, 0.03], parent=id + "_head", static=False)
    for side, x in (("l", -0.06), ("r", 0.06)):
        mesh(id + "_eye_" + side, "sphere", [x, 0.02, 0.115], [0.035, 0.02, 0.02], [1, 1, 1], parent=id + "_head",
             static=False, emission=[0.9, 0.85, 0.8])
    return d


def west_building():
    comment("The west wing: floors, ceilings, walls; a corridor x -35..-15, four rooms and the morgue x -43..-35.")
    floor("floor_w_corridor", -35, -15, -1.5, 1.5, [0.27, 0.29, 0.26])
    floor("floor_w_north", -35, -15, 1.5, 9.5, [0.3, 0.29, 0.27], surface("floor_old_wood", 1.2))
    floor("floor_w_south", -35, -15, -9.5, -1.5, [0.29, 0.28, 0.27], surface("floor_checker", 1.4))
    floor("floor_morgue", -43, -35, -4, 4, [0.32, 0.34, 0.34])
    o("floor_slab_w", layer=10, position=[-29, -0.5, 0], components=[{"type": "BoxCollider", "size": [28.2, 1, 20]}])
    ceiling("ceiling_w_corridor", -35, -15, -1.5, 1.5)
    ceiling("ceiling_w_north", -35, -15, 1.5, 9.5)
    ceiling("ceiling_w_south", -35, -15, -9.5, -1.5)
    ceiling("ceiling_morgue", -43, -35, -4, 4)
    o("ceiling_slab_w", position=[-29, H + 0.5, 0], components=[{"type": "BoxCollider", "size": [28.2, 1, 20]}])
    wall_x(9.5, -35.1, -15.1, [])
    wall_x(-9.5, -35.1, -15.1, [])
    wall_x(1.5, -35, -15, [-30, -20])
    wall_x(-1.5, -35, -15, [-30, -20], color=WALL_WARD)
    wall_z(-25, 1.6, 9.4, [])
    wall_z(-25, -9.4, -1.6, [], color=WALL_WARD)
    wall_z(-35, -9.4, 9.4, [0])
    wall_x(4, -43.1, -35.1, [LIFT_X], color=WALL_DARK)   # the lift's door
    wall_x(-4, -43.1, -35.1, [], color=WALL_DARK)
    wall_z(-43, -3.9, 3.9, [], color=WALL_DARK)

    comment("The west wing's doors: the archive (N5) opens with the keypad's code, the morgue after the blackout.")
    west_door("door_n4", -20, 1.5, 0, 41)
    west_door("door_n5", -30, 1.5, 0, 42, locked=True, step=STEP["morgue_key"])
    west_door("door_s4", -20, -1.5, 180, 43)
    west_door("door_s5", -30, -1.5, 180, 44)
    west_door("door_morgue", -35, 0, 90, 45, locked=True, step=STEP["lift"])

    comment("The west wing's lamps; the blackout puts out the white ones and lights the red ones.")
    west_lamp("lamp_w1", [-19, 2.75, 0], 1.0)
    west_lamp("lamp_w2", [-31, 2.75, 0], 0.9)
    west_lamp("lamp_w3", [-25, 2.75, 0], 0.8)
    west_lamp("lamp_w4", [-16, 2.75, 0], 0.7)
    west_lamp("lamp_n4", [-20, 2.75, 5.5], 1.0)
    west_lamp("lamp_s5", [-30, 2.75, -5.5], 0.9, color=[1.0, 0.62, 0.32])   # the generator room's orange
    west_lamp("lamp_n5", [-30, 2.75, 5.5], 0.6, color=[0.75, 0.85, 0.7])    # the archive's dusty green
    west_lamp("lamp_s4", [-20, 2.75, -5], 0.55, color=[0.85, 0.85, 1.0])    # the linen room, pale
    # The emergency circuit: red lamps that pool on the corridor's floor and light the doors of rooms 9
    # and 10 and the morgue's once the power is cut.
    west_lamp("lamp_red_w", [-25, 2.75, 0], 1.1, color=[1, 0.2, 0.12], active=False)
    west_lamp("lamp_red_m", [-39, 2.75, 0], 1.0, color=[1, 0.2, 0.12], active=False)
    for id, x in RED_DOOR_LAMPS:
        west_lamp(id, [x, 2.75, -0.4], 1.0, color=[1, 0.22, 0.14], active=False)
    west_lamp("lamp_morgue", [-41, 2.75, 2], 0.8, color=[0.7, 0.85, 1.0])


def west_rooms():
    comment("The west wing's rooms: the records office, the archive, the linen room, the generator room, the morgue.")
    # N4, the records office: a desk with the keypad note, filing cabinets, a chest to hide in.
    dressed("desk_n4", "desk", [-21.5, 0.4, 6.5], [2.0, 0.8, 1.0], [0.32, 0.23, 0.15], rot=[0, 180, 0])
    dressed("files_n4a", "filing_cabinet", [-15.6, 0.7, 8.0], [0.6, 1.4, 0.6], [0.38, 0.4, 0.4], rot=[0, -90, 0])
    dressed("files_n4b", "filing_cabinet", [-15.6, 0.7, 7.2], [0.6, 1.4, 0.6], [0.38, 0.4, 0.4], rot=[0, -90, 0])
    o("chest_n4", prefab="prefabs/chest.json", position=[-24, 0, 8.5])
    note("note_code", [-21.3, 0.81, 6.4], -10, step=STEP["keypad"], title=
         tr("Records, for the night staff", "Registros, para o plantão noturno", "Registros, para el turno de noche"),
         text=tr("The archive is on a keypad now. The code is the ward's old number: %s.\n"
            "The morgue key is in there. Nobody goes to the morgue until the power is cut." % WEST_CODE,
            "O arquivo agora tem um teclado. O código é o número antigo da ala: %s.\n"
            "A chave do necrotério está lá dentro. Ninguém vai ao necrotério até cortarem a energia." % WEST_CODE,
            "El archivo tiene ahora un teclado. El código es el número antiguo de la sala: %s.\n"
            "La llave de la morgue está dentro. Nadie va a la morgue hasta que corten la luz." % WEST_CODE))
    # N5, the archive: shelves and the morgue key on a cabinet.
    box("shelf_n5", [-34.4, 1.0, 5.5], [0.8, 2.0, 5.0], [0.28, 0.26, 0.22], visible=False)
    for i, z in enumerate((3.6, 5.5, 7.4)):
        prop("shelf_n5_model%d" % i, "bookcase", [-34.4, 1.0, z], [1.25, 2.0, 0.8], rot=[0, 90, 0])
    dressed("cabinet_n5", "drawers", [-29, 0.5, 8.6], [0.8, 1.0, 0.6], [0.45, 0.45, 0.42])
    dressed("crate_n5", "crate", [-26.2, 0.35, 8.5], [0.7, 0.7, 0.7], [0.36, 0.27, 0.17], rot=[0, 20, 0])
    key_item("key_morgue", [-29, 1.05, 8.6], 3, ("Morgue key", "Chave do necrotério", "Llave de la morgue"),
             [0.5, 0.55, 0.6], 13, step=STEP["power"])
    # S4, the linen room: shelves along the back wall, where the spider waits; a note at the door.
    box("shelf_s4", [-20, 1.0, -9.0], [5.0, 2.0, 0.6], [0.28, 0.26, 0.22], visible=False)
    for i, x in enumerate((-21.8, -20.0, -18.2)):
        prop("shelf_s4_model%d" % i, "wardrobe", [x, 1.0, -9.0], [1.15, 2.0, 0.6], color=[0.5, 0.5, 0.48])
    o("bed_s4", prefab="prefabs/bed.json", position=[-16.5, 0, -5], rotation=[0, 90, 0])
    objs[-1]["components"] = [{"type": "HidePlace", "hidePlaceType": "bed"}]
    note("note_spider", [-22.6, 0.81, -3.0], 30,
         tr("Linen room", "Rouparia", "Lencería"),
         tr("Something nests over the back shelves. It drops on whoever reaches them.\nTake the sheets from the bed by the door.",
            "Algo faz ninho sobre as prateleiras do fundo. Cai em quem chega perto.\nPegue os lençóis da cama junto à porta.",
            "Algo anida sobre los estantes del fondo. Cae sobre quien se acerca.\nCoge las sábanas de la cama junto a la puerta."))
    dressed("stool_s4", "crate", [-22.6, 0.4, -3.0], [0.5, 0.8, 0.5], [0.3, 0.27, 0.22])
    # S5, the generator room: the generator and its note; walking in trips the blackout.
    box("generator", [-32.5, 0.7, -6.5], [2.2, 1.4, 1.4], [0.25, 0.3, 0.24], emission=[0.0, 0.02, 0.0])
    prop("barrel_s5", "barrel", [-34.2, 0.45, -8.7])
    prop("radiator_s5", "radiator", [-27, 0.6, -9.25])
    note("note_morgue", [-27.6, 0.81, -5.2], 0, step=STEP["lift"],
         title=tr("Generator room", "Sala do gerador", "Sala del generador"),
         text=tr("When the power goes, the morgue door lets go with it.\n"
            "The lift in the morgue runs on the battery. Her room is upstairs; she wrote down where she wants to lie.",
            "Quando a energia cai, a porta do necrotério se solta com ela.\n"
            "O elevador do necrotério funciona com a bateria. O quarto dela fica lá em cima; ela escreveu onde quer descansar.",
            "Cuando se va la luz, la puerta de la morgue se suelta con ella.\n"
            "El ascensor de la morgue funciona con la batería. Su habitación está arriba; escribió dónde quiere descansar."))
    dressed("table_s5", "bedside_table", [-27.6, 0.4, -5.2], [0.6, 0.8, 0.5], [0.35, 0.3, 0.24])
    # W, the morgue: a wall of drawers, a slab in its south corner (the way to the lift's panel kept clear).
    box("morgue_drawers", [-42.6, 1.2, 0], [0.6, 2.4, 6.0], [0.5, 0.52, 0.54])
    box("morgue_slab", [-38.2, 0.45, -3.0], [2.0, 0.9, 0.9], [0.55, 0.56, 0.57])
    box("stain_w", [-24, 0.004, 0.4], [1.3, 0.005, 0.6], [0.22, 0.02, 0.02], rot=[0, -20, 0], solid=False)


def west_puzzles():
    comment("The archive's keypad, the blackout, the morgue drawers, the spider over the linen shelves.")
    o("keypad_n5", tag="Interact", layer=8, position=[-28.9, 1.3, 1.37], scale=[0.2, 0.28, 0.05], components=[
        {"type": "MeshRenderer", "primitive": "box", "color": [0.2, 0.22, 0.24], "emission": [0.0, 0.05, 0.02], "isStatic": True},
        {"type": "BoxCollider", "size": [1, 1, 1]},
        {"type": "AudioSource", "spatialBlend": 1, "maxDistance": 6},
        {"type": "CodeLockScript", "This_Code_System": "@code_panel", "Letras": ["@code_key%d" % i for i in range(10)],
         "_Codigo_Updated": "@code_typed:Label", "_code": " " * len(WEST_CODE), "Door_To_Unlock": "@door_n5:Door",
         "Bip": ["sounds/door_locked.wav", "sounds/unlock.wav"], "_audio": "@keypad_n5:AudioSource",
         "_game": "@gc:GameControll", "ESCOLHER_CODIGO": WEST_CODE, "_Num_To_Char": "0123456789", "safe_door": False,
         "SolvedEvent": [{"target": "@keypad_n5:ClipPlayer", "call": "Play", "arg": "Open"},
                      {"target": "@code_opened:ClipPlayer", "call": "Play", "arg": "Show"}, reach(STEP["morgue_key"])]},
        # The right code turns the keypad's lamp green.
        {"type": "ClipPlayer", "clips": [{"name": "Open", "length": 0.1, "tracks": [
            {"path": "Green", "property": "active", "keys": [[0, 1]]}]}]}])
    mesh("keypad_n5_green", "box", [0, 0.38, -0.6], [0.5, 0.12, 0.5], [0.3, 1, 0.4], parent="keypad_n5", static=False,
         emission=[0.3, 1.0, 0.4])
    d = objs[-1]
    d["name"], d["active"] = "Green", False

    o("blackout", components=[
        {"type": "AudioSource"},
        {"type": "TurnOffLightsScript", "_lights_off": "sounds/lamp_click.wav",
         "Lights": ["@lamp_w1", "@lamp_w2", "@lamp_w3", "@lamp_n4", "@lamp_n5", "@lamp_s4", "@lamp_s5", "@lamp_morgue",
                    "@lamp_c1"],
         "Presence_Lights": ["@lamp_red_w", "@lamp_red_m"] + ["@" + id for id, _ in RED_DOOR_LAMPS],
         "Door_To_Unlock": "@door_morgue:Door"}])
    # A game saved after the blackout loads in the dark, the morgue free.
    BLACKOUT = [{"target": "@blackout:TurnOffLightsScript", "call": "TurnOff"},
                {"target": "@blackout:TurnOffLightsScript", "call": "UnlockDoor"}]
    o("blackout_trigger", layer=2, position=[-30, 1, -4.2], components=[
        {"type": "BoxCollider", "isTrigger": True, "size": [4, 2, 2]},
        {"type": "TriggerEvents", "interactEvent": BLACKOUT + [reach(STEP["morgue"])], "OnSaveEvent": BLACKOUT},
        {"type": "ObjectSaveID", "objectID": 32, "objectType": "triggerEvent"}])

    # The drawers take the morgue key; the left one (seen from the door) is hers and makes the ending the good one.
    for n, (id, z, right) in enumerate([("drawer_left", -1.5, True), ("drawer_right", 1.5, False)]):
        lock = {"type": "Lock", "needItem": 3, "is_grave": True, "removeAfterOpen": True, "No_Rigidbody": True,
                "Control_Ending": "@ending_trigger:TurnJillScript", "Grave_ParticleSystem": "@%s_open" % id,
                "unlockSound": "sounds/unlock.wav", "needItemName": "A morgue drawer, locked.",
                "needItemName_pt": "Uma gaveta do necrotério, trancada.", "needItemName_es": "Un cajón de la morgue, cerrado.",
                "onOpen": [reach(STEP["leave"])]}
        if right:
            lock["is_right_grave"] = True
        o(id, tag="Interact", layer=8, position=[-42.2, 1.0, z], components=[
            {"type": "MeshRenderer", "primitive": "box", "color": [0.62, 0.64, 0.66], "isStatic": True},
            {"type": "BoxCollider", "size": [1, 1, 1]}, lock,
            {"type": "ObjectSaveID", "objectID": 22 + n, "objectType": "locks"}])
        objs[-1]["scale"] = [0.2, 0.6, 0.9]
        # Each drawer's number on a plate, lit strokes that read in the blackout: 1 on the left
        # (hers, as her diary says), 2 on the right, seen from the morgue's door.
        sign(id + "_plate", "1" if right else "2", [-42.09, 1.45, z], -90, height=0.2, color=(0.8, 0.9, 1.0), glow=0.9)
        o(id + "_open", position=[-41.9, 1.0, z], active=False, components=[
            {"type": "Light", "intensity": 0.6, "range": 3, "color": [0.6, 0.7, 1] if right else [1, 0.2, 0.1]}])

    o("spider_trap", layer=2, position=[-20, 1, -8.0], components=[
        {"type": "BoxCollider", "isTrigger": True, "size": [5, 2, 1.4]},
        {"type": "AudioSource", "clip": "sounds/scream.wav", "spatialBlend": 1, "maxDistance": 10},
        {"type": "SpiderKillScript", "_control": "@gc:GameControll", "_audio": "@spider_trap:AudioSource",
         "_anim": "@spider:Animator"}])
    o("spider", layer=2, position=[-20, 2.7, -8.6], components=[
        {"type": "Animator", "controller": {
            "parameters": [{"name": "Attack", "type": "trigger"}],
            "clips": [{"name": "wait", "length": 2.0, "loop": True, "tracks": [
                          {"path": "", "property": "position", "keys": [[0, [0, 0, 0]], [1, [0, 0.05, 0]], [2, [0, 0, 0]]]}]},
                      {"name": "drop", "length": 0.4, "tracks": [
                          {"path": "", "property": "position", "keys": [[0, [0, 0, 0]], [0.4, [0, -1.1, 0.6]]]}]}],
            "states": [{"name": "Wait", "clip": "wait"}, {"name": "Drop", "clip": "drop"}],
            "default": "Wait",
            "transitions": [{"from": "any", "to": "Drop", "conditions": [{"param": "Attack"}]}]}}])
    o("spider_model", parent="spider", layer=2, position=[0, 0, 0])
    mesh("spider_body", "sphere", [0, 0, 0], [0.5, 0.3, 0.6], [0.05, 0.04, 0.04], parent="spider_model", static=False)
    for i in range(8):
        side = -1 if i < 4 else 1
        k = i % 4
        mesh("spider_leg%d" % i, "box", [side * 0.45, -0.05, -0.3 + k * 0.2], [0.6, 0.04, 0.04], [0.04, 0.03, 0.03],
             parent="spider_model", static=False, rot=[0, side * (k - 1.5) * 18, side * -25])
    for i, x in enumerate((-0.06, 0.06)):
        mesh("spider_eye%d" % i, "sphere", [x, 0.05, 0.28], [0.05, 0.05, 0.05], [1, 0.1, 0.05], parent="spider_model",
             static=False, emission=[0.8, 0.05, 0.02])


def west_scares():
    comment("One-shot scares: a figure crosses the west corridor with the scare picture; one stands in the morgue.")
    o("scare_w", layer=2, position=[-27.5, 1, 0], components=[
        {"type": "BoxCollider", "isTrigger": True, "size": [1.4, 2, 2.8]},
        {"type": "AudioSource", "spatialBlend": 1, "maxDistance": 12},
        {"type": "ScareScript", "Scare_Sound": "sounds/scream.wav", "speed": 3, "Monster_Model": "@scare_figure",
         "Quieto": False, "time_before_destruction": 0.9, "Sound_Duration": 2.5, "TO_destroy": "@scare_w",
         "Activate_Canvas_Scare": True, "Canvas_Scare": "@scare_overlay", "Has_Light": True, "_light": "@lamp_w2:Light"}])
    figure("scare_figure", [-31, 0, -1.3], 0)
    o("scare_morgue", layer=2, position=[-36.5, 1, 0], components=[
        {"type": "BoxCollider", "isTrigger": True, "size": [1.2, 2, 2.8]},
        {"type": "AudioSource", "spatialBlend": 1, "maxDistance": 12},
        {"type": "ScareScript", "Scare_Sound": "sounds/whispers.wav", "Monster_Model": "@morgue_figure", "Quieto": True,
         "time_before_destruction": 1.2, "Sound_Duration": 2.5, "TO_destroy": "@scare_morgue"}])
    figure("morgue_figure", [-41.5, 0, -3.2], 60)

    comment("Squeaky boards in the west corridor: each creak calls the stalker to it.")
    for id, x in zip(WEST_SQUEAKS, (-23, -33)):
        o(id, layer=2, position=[x, 0.5, 0], components=[
            {"type": "BoxCollider", "isTrigger": True, "size": [1.2, 1, 2.8]},
            {"type": "AudioSource", "spatialBlend": 1, "maxDistance": 10},
            {"type": "CallEnemyScript", "Squeaky": "sounds/creak.wav", "_audio": "@%s:AudioSource" % id, "Enemy": "@stalker:Enemy"}])


def lift_button(id, pos, to, scale=(0.14, 0.3, 0.2)):
    """The lift's call panel: a lit plate that reads as one; using it rides the player to the other
    floor's point."""
    o(id, tag="Interact", layer=8, position=pos, scale=list(scale), components=[
        {"type": "MeshRenderer", "primitive": "box", "color": [0.75, 0.62, 0.3], "emission": [0.7, 0.5, 0.12], "isStatic": True},
        {"type": "BoxCollider", "size": [1, 1, 1]},
        {"type": "AudioSource", "volume": 0.8},
        {"type": "ElevatorScript", "_audio": "@%s:AudioSource" % id,
         "Sounds": ["sounds/door_close.wav", "sounds/unlock.wav", "sounds/ambient_hum.wav"],
         "_player": "@player", "Point_To_Teleport": "@" + to, "Black_Panel": "@lift_black"}])


def upper_floor():
    """The isolation floor over the morgue, reached only by the lift: a landing corridor, the
    isolation room and her room, where her diary says which drawer is hers."""
    comment("The upper floor (level 4 m): the lift, its landing corridor, the isolation room, her room.")
    # The lift's car off the morgue, and its way up.
    wall_z(LIFT_X - 1, 4.1, 6, [], color=WALL_DARK)
    wall_z(LIFT_X + 1, 4.1, 6, [], color=WALL_DARK)
    wall_x(6, LIFT_X - 1.1, LIFT_X + 1.1, [], color=WALL_DARK)
    floor("floor_lift", LIFT_X - 1, LIFT_X + 1, 4, 6, [0.2, 0.2, 0.2])
    ceiling("ceiling_lift", LIFT_X - 1, LIFT_X + 1, 4, 6)
    lift_button("lift_up", [LIFT_X + 0.85, 1.3, 5.3], "lift_top")
    # Inside, the door's side reads at once: a pale lining round the doorway, a lit amber frame and an
    # arrow over it, a yellow strip on the threshold; the other three walls stay dark.
    inner = 4 + T / 2 + 0.01
    lining = [0.62, 0.6, 0.52]
    box("lift_lining_l", [LIFT_X - 0.8, H / 2, inner], [0.4, H, 0.02], lining, solid=False)
    box("lift_lining_r", [LIFT_X + 0.8, H / 2, inner], [0.4, H, 0.02], lining, solid=False)
    box("lift_lining_top", [LIFT_X, (DOOR_H + H) / 2, inner], [DOOR_W, H - DOOR_H, 0.02], lining, solid=False)
    amber, glow = [1.0, 0.7, 0.25], [0.9, 0.55, 0.15]
    for id, pos, size in (("lift_frame_l", [LIFT_X - DOOR_W / 2 - 0.03, DOOR_H / 2, inner + 0.01], [0.05, DOOR_H, 0.02]),
                          ("lift_frame_r", [LIFT_X + DOOR_W / 2 + 0.03, DOOR_H / 2, inner + 0.01], [0.05, DOOR_H, 0.02]),
                          ("lift_frame_top", [LIFT_X, DOOR_H + 0.03, inner + 0.01], [DOOR_W + 0.11, 0.05, 0.02])):
        box(id, pos, size, amber, solid=False, emission=glow)
    sign("sign_lift_out", "^", [LIFT_X, DOOR_H + 0.35, inner + 0.01], 180, height=0.3, color=tuple(amber), glow=1.4)
    box("lift_threshold", [LIFT_X, 0.006, 4.25], [DOOR_W, 0.01, 0.22], [0.8, 0.65, 0.1], solid=False,
        emission=[0.25, 0.2, 0.03])
    # The call panel outside, on the morgue's side of the wall beside the lift's door, lit by a lamp of
    # its own and signed, so it is found from in front of the lift.
    lift_button("lift_call", [LIFT_X + 1.2, 1.3, 3.86], "lift_top", scale=(0.34, 0.46, 0.06))
    sign("sign_lift_call", "LIFT ^", [LIFT_X + 1.2, 1.75, 3.88], 0, height=0.1, color=(1.0, 0.8, 0.35), glow=1.4)
    o("lamp_lift_call", position=[LIFT_X + 1.2, 2.3, 3.1], components=[
        {"type": "Light", "color": [1.0, 0.82, 0.5], "intensity": 1.2, "range": 4.5}])
    # The car's own light runs on the lift's battery: it stays on in the blackout.
    o("lamp_lift_car", position=[LIFT_X, 2.7, 5.0], components=[
        {"type": "Light", "color": [0.9, 0.92, 1.0], "intensity": 0.6, "range": 3.5}])
    o("lift_bottom", position=[LIFT_X, 0.91, 4.9])
    # Upstairs.
    floor("floor_up_corridor", -43, -31, 4, 7, [0.27, 0.29, 0.26], y=UP)
    floor("floor_up_rooms", -43, -31, 7, 13, [0.3, 0.29, 0.27], surface("floor_old_wood", 1.2), y=UP)
    o("floor_slab_up", layer=10, position=[-37, UP - 0.5, 8.5], components=[{"type": "BoxCollider", "size": [12.2, 1, 9.2]}])
    ceiling("ceiling_up", -43, -31, 4, 13, y=UP)
    o("ceiling_slab_up", position=[-37, UP + H + 0.5, 8.5], components=[{"type": "BoxCollider", "size": [12.2, 1, 9.2]}])
    wall_x(4, -43.1, -30.9, [], y=UP)
    wall_x(7, -43, -31, [-40, -34], color=WALL_WARD, y=UP)
    wall_x(13, -43.1, -30.9, [], y=UP)
    wall_z(-43, 4.1, 12.9, [], color=WALL_DARK, y=UP)
    wall_z(-31, 4.1, 12.9, [], y=UP)
    wall_z(-37, 7.1, 12.9, [], color=WALL_WARD, y=UP)
    west_door("door_u1", -40, 7, 0, 46)
    west_door("door_u2", -34, 7, 0, 47, step=STEP["diary"])
    for d in objs[-2:]:
        d["position"][1] = UP
    lift_button("lift_down", [-42.85, UP + 1.3, 5.5], "lift_bottom", scale=(0.06, 0.46, 0.34))
    sign("sign_lift_down", "LIFT", [-42.88, UP + 1.75, 5.5], -90, height=0.1, color=(1.0, 0.8, 0.35), glow=1.4)
    o("lift_top", position=[-41.8, UP + 0.91, 5.5])
    # Stepping out of the lift upstairs moves the objective on to her room.
    o("arrived_up", layer=2, position=[-41.6, UP + 1, 5.5], components=[
        {"type": "BoxCollider", "isTrigger": True, "size": [2.4, 2, 2.8]},
        {"type": "TriggerEvents", "interactEvent": [reach(STEP["upstairs"])]}])
    # The rooms' numbers (11 the isolation room, 12 hers), standing out from the landing's wall by each
    # door and over her door; a warm lamp at her door.
    for num, x in (("11", -40), ("12", -34)):
        box("sign_room%s_arm" % num, [x + 0.95, UP + 2.45, 6.83], [0.03, 0.03, 0.14], [0.2, 0.2, 0.2], solid=False)
        sign("sign_room%s_e" % num, num, [x + 0.937, UP + 2.45, 6.66], 90, height=0.2, color=WEST_BLUE, glow=0.8)
        sign("sign_room%s_w" % num, num, [x + 0.963, UP + 2.45, 6.66], -90, height=0.2, color=WEST_BLUE, glow=0.8)
    sign("sign_room12_door", "12", [-34, UP + 2.6, 6.89], 0, height=0.24, color=(1.0, 0.75, 0.45), glow=1.2)
    o("lamp_u2_door", position=[-34, UP + 2.7, 6.2], components=[
        {"type": "Light", "color": [1.0, 0.7, 0.45], "intensity": 1.2, "range": 4.5}])
    west_lamp("lamp_up_c", [-37.5, UP + 2.75, 5.5], 1.0)
    west_lamp("lamp_up_lift", [-41.5, UP + 2.75, 5.5], 0.8, flicker=True)   # over the lift's landing, failing
    west_lamp("lamp_u2", [-34, UP + 2.75, 10], 0.8, color=[1.0, 0.78, 0.55])   # her room, warm
    # U1, isolation: a padded cell with a bed to hide under and a drip stand.
    o("bed_u1", prefab="prefabs/bed.json", position=[-41, UP, 11], rotation=[0, 90, 0])
    prop("wheelchair_u1", "wheelchair", [-38, UP + 0.455, 12.2], rot=[0, 200, 0])
    # U2, her room: a bed, a chair, her diary on the table.
    dressed("table_u2", "bedside_table", [-34, UP + 0.4, 10.6], [0.6, 0.8, 0.5], [0.35, 0.3, 0.24])
    dressed("chair_u2", "office_chair", [-32.2, UP + 0.45, 9.4], [0.6, 0.9, 0.6], [0.15, 0.15, 0.16], rot=[0, 120, 0])
    o("bed_u2", prefab="prefabs/bed.json", position=[-35.5, UP, 12], rotation=[0, 90, 0])
    note("note_diary", [-34, UP + 0.81, 10.6], 10, step=STEP["drawer"],
         title=tr("Her diary", "O diário dela", "Su diario"),
         text=tr("They keep me up here where the lift is the only way. When I go, put me in drawer 1,\n"
            "on the left as you come into the morgue from the corridor. Not drawer 2. If they open drawer 2 I will not rest.",
            "Eles me mantêm aqui em cima, onde o elevador é o único caminho. Quando eu partir, ponham-me na gaveta 1,\n"
            "à esquerda de quem entra no necrotério pelo corredor. Não na gaveta 2. Se abrirem a gaveta 2, não vou descansar.",
            "Me tienen aquí arriba, donde el ascensor es el único camino. Cuando me vaya, ponedme en el cajón 1,\n"
            "a la izquierda según se entra en la morgue desde el pasillo. No en el cajón 2. Si abren el cajón 2 no descansaré."))


def west_wing():
    west_building()
    west_rooms()
    west_puzzles()
    west_scares()
    upper_floor()
    for d in objs:
        if d.get("id") == "items":
            d["components"][0]["Items"].append({"name": "MorgueKey", "id": 3, "handPosID": 0, "handScale": scene_kit.HAND_SMALL})


def ending():
    """The staged ending in the exit vestibule: the player stops; she stands at the green door. With the
    right drawer opened she is at peace (the hum dies, the doors open); else she turns her head."""
    comment("The ending, staged in the vestibule; the exit trigger (off until then) ends the chapter.")
    o("ending_trigger", layer=2, position=[15.9, 1, 0], components=[
        {"type": "BoxCollider", "isTrigger": True, "size": [0.6, 2, 2.8]},
        {"type": "AudioSource", "clip": "sounds/heartbeat.wav"},
        {"type": "ClipPlayer", "clips": [{"name": "TurnHeadJill", "length": 1.0, "tracks": [
            {"path": "Jill/Body/Hips/Spine/Chest/Neck/Head", "property": "rotation",
             "keys": [[0, [0, 0, 0]], [1.0, [10, 170, 0]]]}]}]},
        {"type": "TurnJillScript", "_audio": "@ending_trigger:AudioSource", "Jill": "@jill", "Win": "@exit_trigger",
         "Win_bad": "@win_bad", "Win_good": "@win_good", "BlackPanel": "@ending_black", "PickUp": "sounds/door_open.wav",
         "Alarm_audioSource": "@ambient:AudioSource", "LevelManager": "@gc:LevelManagerScript",
         "ToPlayOneShots": ["sounds/scream.wav"]}])
    # Her figure: the game's woman figure (the one the crew's library ghost is made of), pale and dim,
    # standing with her back to the player until the bad ending turns her head.
    o("jill", name="Jill", layer=2, parent="ending_trigger", position=[1.5, -1, 0], rotation=[0, 90, 0])
    scene_kit.figure("jill", "ghost", "jill", color=[0.5, 0.5, 0.52], emission=[0.05, 0.05, 0.06])
    o("exit_trigger", layer=2, position=[16.4, 1, 0], active=False, components=[
        {"type": "BoxCollider", "isTrigger": True, "size": [3.4, 2, 2.8]},
        {"type": "TriggerEvents", "interactEvent": [{"target": "@gc:GameControll", "call": "GameWin"}]},
        {"type": "ObjectSaveID", "objectID": 31, "objectType": "triggerEvent"}])


def west_wing_interface():
    """The keypad, the scare overlay and the ending's panels, over the chapter's interface."""
    ui("code_panel", "canvas", FULL, {"type": "Panel", "color": [0, 0, 0, 0.7]}, active=False)
    ui("code_pad", "code_panel", at(0.5, 0.5, 0, 0, 560, 820), {"type": "Panel", "color": [0.12, 0.13, 0.14, 0.95]})
    ui("code_title", "code_pad", at(0.5, 1, 0, -60, 500, 60), label(tr("ARCHIVE", "ARQUIVO", "ARCHIVO"), 40))
    ui("code_typed", "code_pad", at(0.5, 1, 0, -140, 420, 80), {"type": "Panel", "color": [0.02, 0.05, 0.03, 1]},
       label("", 60, color=[0.3, 1, 0.45, 1]))
    for i in range(10):
        col, row = ((i - 1) % 3, (i - 1) // 3) if i else (1, 3)
        button("code_key%d" % i, "code_pad", at(0.5, 1, (col - 1) * 150, -270 - row * 130, 130, 110), str(i),
               [{"target": "@keypad_n5:CodeLockScript", "call": "RecebeLetraNumero", "arg": i}], size=52)
    button("code_close", "code_pad", at(0.5, 1, 150, -660, 130, 110), tr("Back", "Voltar", "Volver"),
           [{"target": "@keypad_n5:CodeLockScript", "call": "CloseLockSystem"}], size=30)

    ui("scare_overlay", "canvas", FULL, {"type": "ScareCanvasScript", "ImageScare": "@scare_image", "_time": 0.3,
                                          "Imagem_Inter": "@scare_image:Image", "Interferencias": SCARE_SPRITES})
    ui("scare_image", "scare_overlay", FULL, {"type": "Image", "sprite": SCARE_SPRITES[0], "raycastTarget": False}, active=False)

    # The keypad's word when the right code is typed, on the message line's place for a few seconds.
    ui("code_opened", "canvas", at(0.5, 0, 0, 150, 1100, 80, pivot=[0.5, 0]), {"type": "ClipPlayer", "clips": [
        {"name": "Show", "length": 4.0, "tracks": [{"path": "Text", "property": "active", "keys": [[0, 1], [4.0, 0]]}]}]})
    ui("code_opened_text", "code_opened", FULL, label(tr("The lock clicks open.", "A fechadura se abre com um clique.",
                                                         "La cerradura se abre con un clic."), 36, color=[0.6, 1, 0.65, 1]),
       active=False)["name"] = "Text"
    ui("lift_black", "canvas", FULL, {"type": "Panel", "color": [0, 0, 0, 1]}, active=False)
    # A line that comes during the ride (stepping out upstairs) waits for the black to lift.
    OBJECTIVE_STEPS["covers"].append("@lift_black")

    # The ending's black screen goes under the win panel, so the panel shows over it.
    black = ui("ending_black", "canvas", FULL, {"type": "Panel", "color": [0, 0, 0, 1]}, active=False)
    objs.remove(black)
    objs.insert(next(i for i, d in enumerate(objs) if d.get("id") == "win_panel"), black)
    ui("win_good", "win_panel", at(0.5, 0.5, 0, -40, 1400, 80),
       label(tr("She is at rest. The doors are open.", "Ela descansa. As portas estão abertas.",
                "Ella descansa. Las puertas están abiertas."), 38, color=[0.7, 0.8, 0.9, 1]), active=False)
    ui("win_bad", "win_panel", at(0.5, 0.5, 0, -40, 1400, 80),
       label(tr("She turned to look at you. She will follow.", "Ela se virou para te olhar. Ela vai te seguir.",
                "Se giró para mirarte. Te seguirá."), 38, color=[0.85, 0.15, 0.1, 1]), active=False)


# ---------------------------------------------------------------------------------------------
# The building
comment("The building: floors, ceilings, walls with their door openings.")
floor("floor_corridor", -15, 18, -1.5, 1.5, [0.27, 0.29, 0.26])
floor("floor_north", -15, 15, 1.5, 9.5, [0.3, 0.29, 0.27], surface("floor_old_wood", 1.2))
floor("floor_south", -15, 15, -9.5, -1.5, [0.29, 0.28, 0.27], surface("floor_checker", 1.4))
o("floor_slab", layer=10, position=[1.5, -0.5, 0],
  components=[{"type": "BoxCollider", "size": [34, 1, 20]}])
ceiling("ceiling_corridor", -15, 18, -1.5, 1.5)
ceiling("ceiling_north", -15, 15, 1.5, 9.5)
ceiling("ceiling_south", -15, 15, -9.5, -1.5)
o("ceiling_slab", position=[1.5, H + 0.5, 0], components=[{"type": "BoxCollider", "size": [34, 1, 20]}])

# The rooms' doors along the corridor: the stalker's room (3) and the storage (6) open at x 7, a few metres
# short of the chained exit, so the stalker crossing between them passes the exit well out of its sight.
ROOM_DOORS = [-10, 0, 7]
wall_x(9.5, -15.1, 15.1, [])                     # outer north
wall_x(-9.5, -15.1, 15.1, [])                    # outer south
wall_z(-15, -9.4, 9.4, [0])                      # outer west, open to the west wing
wall_z(15, -9.4, -1.6, [], color=WALL_DARK)      # outer east, south part
wall_z(15, 1.6, 9.4, [], color=WALL_DARK)        # outer east, north part
wall_z(15, -1.6, 1.6, [0], color=WALL_DARK)      # the exit's frame
wall_x(1.5, -15, 15, ROOM_DOORS)                 # corridor, north side
wall_x(-1.5, -15, 15, ROOM_DOORS, color=WALL_WARD)  # corridor, south side (the wards)
for x in (-5, 5):
    wall_z(x, 1.6, 9.4, [])
    wall_z(x, -9.4, -1.6, [], color=WALL_WARD)
# The exit vestibule.
wall_x(1.5, 15.1, 18.1, [], color=WALL_DARK)
wall_x(-1.5, 15.1, 18.1, [], color=WALL_DARK)
wall_z(18, -1.6, 1.6, [], color=[0.12, 0.3, 0.14])


def along_wall(x0, x1, doors):
    """The runs of a corridor wall from x0 to x1 between its door openings (centred at `doors`), so
    what runs along the wall (skirting, the handrail, the wing's band) stops at each opening."""
    runs, a = [], x0
    for c in sorted(doors):
        if c - DOOR_W / 2 > a + 0.01:
            runs.append((a, c - DOOR_W / 2))
        a = max(a, c + DOOR_W / 2)
    if x1 > a + 0.01:
        runs.append((a, x1))
    return runs


# Skirting and a handrail along the corridor, for depth in the flashlight; both stop at the doors.
for side, z in (("n", 1), ("s", -1)):
    for i, (a, b) in enumerate(along_wall(-15, 15, ROOM_DOORS)):
        box("skirt_%s%d" % (side, i), [round((a + b) / 2, 3), 0.08, z * 1.38], [round(b - a, 3), 0.16, 0.04],
            [0.12, 0.12, 0.11], solid=False)
        box("rail_%s%d" % (side, i), [round((a + b) / 2, 3), 0.95, z * 1.36], [round(b - a, 3), 0.08, 0.06],
            [0.3, 0.26, 0.2], solid=False)

# ---------------------------------------------------------------------------------------------
comment("Doors: one per room; the second ward (S2) is locked and opens with the ward key (id 1).")
DOORS = [("door_n1", -10, 1.5, 0), ("door_n2", 0, 1.5, 0), ("door_n3", 7, 1.5, 0),
         ("door_s1", -10, -1.5, 180), ("door_s2", 0, -1.5, 180), ("door_s3", 7, -1.5, 180)]
# Saved objects carry ObjectSaveID numbers: doors 1-7, items 11-12, the padlock 21, the exit 31.
for n, (id, x, z, yaw) in enumerate(DOORS):
    d = o(id, prefab="prefabs/door.json", position=[x, 0, z], rotation=[0, yaw, 0],
          components=[{"type": "ObjectSaveID", "objectID": n + 1, "objectType": "door"}])
    if id == "door_s2":
        d["components"].insert(0, {"type": "Door", "locked": True, "keyID": 1})
        on(id, "Door", "onOpen", STEP["padlock_key"])
    if id in ("door_n3", "door_s3"):
        # The stalker's two rooms stand open, their doors swung in against the rooms' walls: a door it
        # pushed open from inside would swing out into the corridor, and walking round it, it would look
        # down the corridor.
        d["components"][:0] = [{"type": "Door", "state": 1}, {"type": "ClipPlayer", "playAutomatically": "OpenA"}]
o("door_exit", prefab="prefabs/door.json", position=[15, 0, 0], rotation=[0, 90, 0],
  components=[{"type": "ObjectSaveID", "objectID": 7, "objectType": "door"}])

# ---------------------------------------------------------------------------------------------
comment("Lamps: dim corridor lamps (one flickers, one is dead), the office lamp, the ward's flickering one.")
# The corridor's lamps make pools a few metres apart, so its floor and doors show between them; one is dead.
LAMPS = [("lamp_c1", [-11, 2.75, 0], 1.1, None), ("lamp_c2", [-3, 2.75, 0], 0.0, None),
         ("lamp_c3", [4, 2.75, 0], 1.0, "flicker"), ("lamp_c4", [12, 2.75, 0], 0.8, None),
         ("lamp_c5", [-6.5, 2.75, 0], 1.0, None), ("lamp_c6", [0.5, 2.75, 0], 0.9, None),
         ("lamp_c7", [8, 2.75, 0], 1.0, None),
         ("lamp_n1", [-10, 2.75, 5.5], 0.9, None), ("lamp_n2", [0, 2.75, 5.5], 1.0, None),
         ("lamp_s1", [-10, 2.75, -5.5], 1.0, "flicker"), ("lamp_exit", [16.5, 2.75, 0], 1.2, "green"),
         # Each room its own light: the storage's cold blue, the locked ward's grey moonlight, a dull red
         # where the stalker waits; the ward's lamp is a sickly green-white.
         ("lamp_n3", [10, 2.75, 5.5], 0.7, [0.55, 0.7, 1.0]), ("lamp_s2", [0, 2.75, -6], 0.6, [0.7, 0.75, 0.9]),
         ("lamp_s3", [10, 2.75, -6], 0.5, [1.0, 0.25, 0.18])]
for id, pos, inten, kind in LAMPS:
    light = {"type": "Light", "intensity": inten}
    if kind == "green":
        light["color"] = [0.35, 1, 0.45]
    elif isinstance(kind, list):
        light["color"] = kind
    elif id == "lamp_s1":
        light["color"] = [0.8, 1.0, 0.82]
    comps = [light]
    if kind == "flicker":
        comps.append({"type": "LightFlickerScript"})
    d = o(id, prefab="prefabs/lamp.json", position=pos, components=comps)
# The store room's switch turns its lamp off and on.
o("switch_n1", tag="Interact", layer=8, position=[-13.9, 1.3, 1.63], components=[
    {"type": "BoxCollider", "size": [1, 1, 1]},
    {"type": "AudioSource", "clip": "sounds/lamp_click.wav", "spatialBlend": 1, "maxDistance": 6},
    {"type": "OnOffLightScript", "_Light": "@lamp_n1:Light", "On": True}])
objs[-1]["scale"] = [0.12, 0.18, 0.05]
prop("switch_n1_model", "wall_switch", [-13.9, 1.3, 1.606], [0.12, 0.12, 0.012])

# ---------------------------------------------------------------------------------------------
comment("Furniture and props.")
# S1, the ward: two beds to hide under, a drip stand, a curtain.
o("bed_s1a", prefab="prefabs/bed.json", position=[-13, 0, -6], rotation=[0, 180, 0])
objs[-1]["components"] = [{"type": "HidePlace", "hidePlaceType": "bed"}]
o("bed_s1b", prefab="prefabs/bed.json", position=[-7.5, 0, -6], rotation=[0, 180, 0])
mesh("drip_pole", "cylinder", [-11.6, 0.9, -7.6], [0.03, 0.9, 0.03], [0.5, 0.5, 0.52])
prop("wheelchair_s1", "wheelchair", [-14.2, 0.455, -8.6], rot=[0, 150, 0])
prop("radiator_s1", "radiator", [-8, 0.6, -9.25])
mesh("drip_bag", "box", [-11.6, 1.75, -7.6], [0.15, 0.25, 0.05], [0.6, 0.55, 0.5])
# The curtain between the beds hangs from a rail in pleats: folds of cloth turned left and right in turn,
# so it has a depth of its own from every side rather than a sheet's edge.
box("curtain_rail", [-10.2, 2.42, -6.5], [0.04, 0.04, 2.6], [0.5, 0.5, 0.52], solid=False)
FOLDS = 12
for i in range(FOLDS):
    z = -7.7 + (i + 0.5) * 2.4 / FOLDS
    mesh("curtain_fold%d" % i, "box", [-10.2, 1.3, round(z, 3)], [0.02, 2.2, round(2.4 / FOLDS / math.cos(math.radians(40)), 3)],
         [0.55, 0.65, 0.62], rot=[0, 40 if i % 2 else -40, 0])
box("stain_s1", [-9.6, 0.004, -3.4], [1.2, 0.005, 0.7], [0.22, 0.02, 0.02], rot=[0, 25, 0], solid=False)
# S2, the locked ward: a bed and a bedside table with the padlock key on it.
o("bed_s2", prefab="prefabs/bed.json", position=[-2.5, 0, -6.5], rotation=[0, 180, 0])
dressed("table_s2", "bedside_table", [0.2, 0.35, -7.8], [0.6, 0.7, 0.5], [0.35, 0.3, 0.24])
# N1, the store room: shelves and the cabinet with the ward key.
box("shelf_n1a", [-14.4, 1.0, 5.5], [0.8, 2.0, 3.5], [0.28, 0.26, 0.22], visible=False)
for i, z in enumerate((4.25, 6.75)):
    prop("shelf_n1a_model%d" % i, "bookcase", [-14.4, 1.0, z], [1.25, 2.0, 0.8], rot=[0, 90, 0])
box("shelf_n1b", [-8, 1.0, 9.0], [3.5, 2.0, 0.6], [0.28, 0.26, 0.22], visible=False)
for i, x in enumerate((-9.2, -8.0, -6.8)):
    prop("shelf_n1b_model%d" % i, "wardrobe", [x, 1.0, 9.0], [1.15, 2.0, 0.6], rot=[0, 180, 0])
dressed("cabinet_n1", "drawers", [-6, 0.5, 4.5], [0.8, 1.0, 0.6], [0.45, 0.45, 0.42])
dressed("crate_n1a", "crate", [-12.5, 0.35, 8.3], [0.7, 0.7, 0.7], [0.36, 0.27, 0.17], rot=[0, 25, 0])
dressed("crate_n1b", "crate", [-12.4, 0.95, 8.35], [0.5, 0.5, 0.5], [0.33, 0.25, 0.16], rot=[0, -10, 0])
# N2, the office: a desk with the note, a chair, filing cabinets.
dressed("desk_n2", "desk", [1.5, 0.4, 6.5], [2.0, 0.8, 1.0], [0.32, 0.23, 0.15], rot=[0, 180, 0])
# The chair's collider is the whole chair, back and all, so the player stops at it rather than in it.
dressed("chair_n2", "office_chair", [2.6, 0.45, 5.7], [0.6, 0.9, 0.6], [0.15, 0.15, 0.16], rot=[0, 200, 0])
dressed("files_n2a", "filing_cabinet", [-4.4, 0.7, 8.0], [0.6, 1.4, 0.6], [0.38, 0.4, 0.4], rot=[0, 90, 0])
dressed("files_n2b", "filing_cabinet", [-4.4, 0.7, 7.2], [0.6, 1.4, 0.6], [0.38, 0.4, 0.4], rot=[0, 90, 0])
prop("bookcase_n2", "bookcase", [4.6, 1.1, 3.5], [0.9, 2.2, 0.35], rot=[0, -90, 0])
prop("candle_n2", "candle", [0.6, 0.8 + 0.218, 6.8])
# N3, storage: the chest and boxes.
o("chest_n3", prefab="prefabs/chest.json", position=[12, 0, 8.5])
dressed("crate_n3a", "crate", [7, 0.4, 8.6], [0.8, 0.8, 0.8], [0.36, 0.27, 0.17])
dressed("crate_n3b", "crate", [5.8, 0.4, 7.4], [0.8, 0.8, 0.8], [0.33, 0.25, 0.16], rot=[0, 30, 0])
prop("barrel_n3", "barrel", [8.3, 0.45, 8.7])
prop("locker_n3", "wardrobe", [14.5, 1.0, 5.0], [0.9, 2.0, 0.65], rot=[0, -90, 0], color=[0.55, 0.6, 0.62])
# S3, where it waits: an overturned bed frame and a dark stain.
dressed("frame_s3", "iron_bed", [12.5, 0.3, -7], [1.0, 0.6, 2.1], [0.25, 0.25, 0.26], rot=[0, 70, 0])
box("stain_s3", [9, 0.004, -5], [2.0, 0.005, 1.2], [0.2, 0.01, 0.01], rot=[0, -15, 0], solid=False)
# The corridor: beds left along its walls, each one to hide under, so that from anywhere on the way to
# the exit a bed is a second or two off (none more than 6 m); their long side to the wall, the side one
# slides in from to the corridor's middle. And a wheelchair.
# The last one stands a few metres short of the chained exit, so a press at its padlock never slides
# the player under it.
CORRIDOR_BEDS = [("bed_c1", -12.6, -1), ("bed_c2", -6.5, -1), ("bed_c3", 3.0, -1), ("bed_c4", 9.9, 1)]
for id, x, side in CORRIDOR_BEDS:
    o(id, prefab="prefabs/bed.json", position=[x, 0, side * 0.86], rotation=[0, -90 if side > 0 else 90, 0])
prop("wheelchair", "wheelchair", [12.4, 0.455, -0.95], rot=[0, 35, 0])
# A folding ward screen left against the corridor's south wall west of the stalker's door: crossing from
# its room it does not see past it down the corridor's south side.
# It reads as a screen, not a bed: three pleated cloth leaves folded in a zigzag on a tube frame
# standing on thin legs, the floor showing under it; the collider stays the one flat sheet.
box("screen_c", [5.2, 0.95, -0.93], [0.05, 1.9, 0.95], [0.5, 0.56, 0.54], visible=False)
for i, z in enumerate((-1.25, -0.93, -0.61)):
    yaw = 22 if i % 2 else -22
    mesh("screen_c_cloth%d" % i, "box", [5.2, 1.05, z], [0.02, 1.35, 0.32], [0.66, 0.78, 0.72], rot=[0, yaw, 0])
    for k, y in enumerate((0.36, 1.74)):
        mesh("screen_c_rail%d_%d" % (i, k), "box", [5.2, y, z], [0.03, 0.03, 0.34], [0.62, 0.62, 0.64], rot=[0, yaw, 0])
for i, z in enumerate((-1.4, -1.09, -0.77, -0.45)):
    mesh("screen_c_leg%d" % i, "box", [5.2 + (0.06 if i % 2 else -0.06), 0.9, z], [0.025, 1.8, 0.025], [0.62, 0.62, 0.64])
prop("extinguisher_c", "extinguisher", [-1.5, 0.5, 1.3], rot=[0, 180, 0])
prop("radiator_c", "radiator", [-3.0, 0.5, -1.3])
box("stain_c", [1.5, 0.004, 0.3], [1.1, 0.005, 0.6], [0.22, 0.02, 0.02], rot=[0, 20, 0], solid=False)

# ---------------------------------------------------------------------------------------------
comment("Signs: the glowing EXIT over the chained exit, room numbers by the doors, the way to each wing; the wings' colours.")
EAST = (0.25, 0.95, 0.4)    # the east wing's green: the way out
WEST = (0.35, 0.6, 1.0)     # the west wing's blue: the records, the morgue, the lift
sign("sign_exit", "EXIT", [14.89, 2.43, 0], 90, height=0.3, color=EAST, glow=1.6)
o("lamp_exit_sign", position=[14.3, 2.5, 0], components=[
    {"type": "Light", "color": [0.35, 1, 0.45], "intensity": 0.9, "range": 4.5}])
# At the fork: the way out ahead (east), the west wing's name over its opening seen from the east.
sign("sign_fork_exit", "EXIT ^", [-15.11, 2.65, 0], 90, height=0.11, color=EAST)
sign("sign_fork_west", "WEST WING", [-14.89, 2.6, 0], -90, height=0.15, color=WEST)
# Hanging in the west corridor: the morgue and the lift ahead, going west; the exit, going east.
box("sign_w_hanger", [-21.5, 2.8, 0], [0.02, 0.4, 0.02], [0.2, 0.2, 0.2], solid=False)
sign("sign_w_morgue", "MORGUE LIFT ^", [-21.51, 2.5, 0], -90, height=0.13, color=WEST)
sign("sign_w_exit", "EXIT ^", [-21.49, 2.5, 0], 90, height=0.13, color=EAST)
sign("sign_morgue", "MORGUE", [-34.89, 2.6, 0], -90, height=0.16, color=WEST)
sign("sign_lift", "LIFT", [LIFT_X, 2.6, 3.89], 0, height=0.16, color=WEST)
# Room numbers, standing out from the corridor wall by each door so they read from along the
# corridor: the wards 1-3 south (3 is the stalker's room), 4-6 north; the west wing 7-10.
ROOM_NUMBERS = [("1", -10, -1), ("2", 0, -1), ("3", 7, -1), ("4", -10, 1), ("5", 0, 1), ("6", 7, 1),
                ("7", -20, 1), ("8", -30, 1), ("9", -20, -1), ("10", -30, -1)]
for num, x, side in ROOM_NUMBERS:
    color = EAST if x > -15 else WEST
    z = side * 1.16
    box("sign_room%s_arm" % num, [x + 0.95, 2.45, side * 1.33], [0.03, 0.03, 0.14], [0.2, 0.2, 0.2], solid=False)
    sign("sign_room%s_e" % num, num, [x + 0.937, 2.45, z], 90, height=0.2, color=color, glow=0.8)
    sign("sign_room%s_w" % num, num, [x + 0.963, 2.45, z], -90, height=0.2, color=color, glow=0.8)
# The wings' colours: a painted band along the corridor walls and a line on the floor to follow.
for wing, x0, x1, color, doors in (("e", -15, 14.2, EAST, ROOM_DOORS), ("w", -35, -15, WEST, [-30, -20])):
    paint = [round(c * 0.45, 3) for c in color]
    glow = [round(c * 0.06, 3) for c in color]
    n = int(math.ceil((x1 - x0) / 3.0))
    for i in range(n):
        a, b = x0 + (x1 - x0) * i / n, x0 + (x1 - x0) * (i + 1) / n
        # The band is painted on the wall: it stops at the doorways.
        for side in (-1, 1):
            for k, (ra, rb) in enumerate(along_wall(a, b, doors)):
                box("band_%s%d_%d%s" % (wing, side + 1, i, "" if k == 0 else "_%d" % k), [round((ra + rb) / 2, 3), 1.25, side * 1.39],
                    [round(rb - ra, 3), 0.12, 0.02], paint, solid=False, emission=glow)
        box("line_%s_%d" % (wing, i), [round((a + b) / 2, 3), 0.004, -0.55], [round(b - a, 3), 0.005, 0.1], paint, solid=False,
            emission=[round(c * 0.1, 3) for c in color])

# ---------------------------------------------------------------------------------------------
comment("Items: the ward key (1) in the store room, the padlock key (2) in the locked ward.")
o("items", components=[{"type": "ItemsDatabase", "Items": [
    {"name": "WardKey", "id": 1, "handPosID": 0, "handScale": scene_kit.HAND_SMALL}, {"name": "PadlockKey", "id": 2, "handPosID": 0, "handScale": scene_kit.HAND_SMALL}]}])
key_item("key_ward", [-6, 1.05, 4.5], 1, ("Ward key", "Chave da enfermaria", "Llave de la sala"), [0.75, 0.6, 0.25], 11,
         step=STEP["ward"])
key_item("key_padlock", [0.2, 0.75, -7.8], 2, ("Padlock key", "Chave do cadeado", "Llave del candado"), [0.6, 0.62, 0.66], 12,
         step=STEP["exit"])

comment("The exit is chained: the padlock key opens the padlock and the chained boards fall.")
o("barricade", tag="Interact", layer=8, position=[14.3, 0, 0], components=[
    {"type": "BoxCollider", "center": [0, 1.1, 0], "size": [0.15, 2.2, 2.76]},
    {"type": "ClipPlayer", "clips": [{"name": "Fall", "length": 0.8, "tracks": [
        {"path": "", "property": "rotation", "keys": [[0, [0, 0, 0]], [0.8, [0, 0, -86]]]},
        {"path": "Padlock", "property": "active", "keys": [[0, 1], [0.1, 0]]}]}]},
    {"type": "Lock", "needItem": 2, "removeAfterOpen": True, "unlockAnim": "Fall", "No_Rigidbody": True,
     "unlockSound": "sounds/unlock.wav", "needItemName": "Padlocked. I need its key.",
     "needItemName_pt": "Um cadeado. Preciso da chave.", "needItemName_es": "Un candado. Necesito la llave.",
     "onOpen": [reach(STEP["out"])]},
    {"type": "ObjectSaveID", "objectID": 21, "objectType": "locks"}])
# The boards span the corridor between its walls (2.8 m), a little short of them at each end.
for i, y in enumerate([0.5, 1.1, 1.7]):
    mesh("board%d" % i, "box", [0, y, 0], [0.06, 0.25, 2.74], [0.3, 0.22, 0.14], parent="barricade", static=False,
         rot=[(i - 1) * 2, 0, 0])
mesh("chain", "box", [-0.05, 1.1, 0], [0.03, 0.05, 2.6], [0.45, 0.45, 0.45], parent="barricade", static=False)
mesh("padlock", "box", [-0.08, 1.05, 0], [0.06, 0.14, 0.1], [0.55, 0.5, 0.3], parent="barricade", static=False,
     name="Padlock")
ending()
# Coming up to the chained exit tells what it needs.
o("padlock_seen", layer=2, position=[12.8, 1, 0], components=[
    {"type": "BoxCollider", "isTrigger": True, "size": [2, 2, 2.8]},
    {"type": "TriggerEvents", "interactEvent": [reach(STEP["padlock"])]}])

comment("A note on the office desk.")
note("note", [1.3, 0.81, 6.4], 15, step=STEP["store"], title=("Office, night shift", "Escritório, plantão noturno", "Oficina, turno de noche"),
     text=("The patient from room 3 is walking again. We locked the east doors and chained the exit;\n"
      "the padlock key is in ward 2, and ward 2 is locked. The ward key is in the store room cabinet (room 4).\n"
      "If you hear it, hide. Under a bed, in a chest. Do not run.",
      "O paciente do quarto 3 voltou a andar. Trancamos as portas do leste e acorrentamos a saída;\n"
      "a chave do cadeado está na enfermaria 2, e a enfermaria 2 está trancada. A chave da enfermaria está no armário do almoxarifado (sala 4).\n"
      "Se o ouvir, esconda-se. Debaixo de uma cama, num baú. Não corra.",
      "El paciente de la habitación 3 camina otra vez. Cerramos las puertas del este y encadenamos la salida;\n"
      "la llave del candado está en la sala 2, y la sala 2 está cerrada. La llave de la sala está en el armario del almacén (sala 4).\n"
      "Si lo oyes, escóndete. Bajo una cama, en un baúl. No corras."))

# ---------------------------------------------------------------------------------------------
comment("Sounds of the wing: the hum, whispers in the ward, chase music, the heartbeat near its room, a creaking board.")
o("ambient", components=[{"type": "AudioSource", "clip": "sounds/ambient_hospital.ogg", "loop": True, "playOnAwake": True, "volume": 1.0}])
o("whispers", position=[-11, 1.5, -6], components=[
    {"type": "AudioSource", "clip": "sounds/whispers.wav", "loop": True, "playOnAwake": True, "volume": 0.7,
     "spatialBlend": 1, "minDistance": 1, "maxDistance": 7, "rolloff": "Linear"}])
o("chase_music", components=[{"type": "AudioSource", "clip": "music/chase.ogg", "loop": True, "playOnAwake": True, "volume": 0}])
o("ui_click", components=[{"type": "AudioSource", "clip": "sounds/ui_click.wav"}])
o("heartbeat_zone", layer=2, position=[7, 1, 0], components=[
    {"type": "BoxCollider", "isTrigger": True, "size": [8, 2, 3]},
    {"type": "AudioSource", "clip": "sounds/heartbeat.wav", "loop": True, "playOnAwake": True, "volume": 0},
    {"type": "WarnPlayerScript"}])
o("creak_board", layer=2, position=[-1, 0.5, 0], components=[
    {"type": "BoxCollider", "isTrigger": True, "size": [1.5, 1, 2.8]},
    {"type": "AudioSource", "spatialBlend": 1, "maxDistance": 10},
    {"type": "CallEnemyScript", "Squeaky": "sounds/creak.wav", "_audio": "@creak_board:AudioSource", "Enemy": "@stalker:Enemy"}])

west_wing()

# ---------------------------------------------------------------------------------------------
comment("Spawn points and the stalker's waypoints (on the floor; waypoint 0 is never chosen).")
# The player wakes at the fork of the two wings, looking down the east corridor to the exit sign; the
# stalker waits in its room at the far end (room 3) and walks between the back of it and the back of the
# storage across the corridor (room 6), their doors face to face: it crosses the corridor only there,
# from door to door, looking along its way, not down the corridor; standing at either end it faces the
# room's back wall, having walked in from the door. So the way to the exit, the office, the store room and
# ward 2 is not swept, and at the chained exit the player stands out of its sight; a bed stands by the
# corridor's wall there. Its steps carry farther than it sees.
SPAWN = [-17, 0.91, 0]
o("spawn", position=SPAWN, rotation=[0, 90, 0])
o("enemy_spawn", position=[11, 0, -6], rotation=[0, -90, 0])
# Its stops: by the back walls of the two rooms (one on the line of each door, the others along the wall),
# so wherever it stands it faces away from the doorway or along the wall.
WPS = [("wp0", [11, 0.1, -6]), ("wp1", [7, 0.1, -8.3]), ("wp2", [7, 0.1, 7.0]), ("wp3", [5.8, 0.1, -8.4]),
       ("wp4", [9.8, 0.1, 6.8]), ("wp5", [8.8, 0.1, -8.4]), ("wp6", [5.9, 0.1, 5.6])]
for id, p in WPS:
    o(id, position=p)

player(SPAWN, 90, controller={"footSteps": scene_kit.footsteps("tile")})


# ---------------------------------------------------------------------------------------------
comment("The stalker: its volumes on layer 2, agent, animator, footsteps, scream; a tall figure in a dark, worn coat.")
stalker([11, 0, -6], -90, [w for w, _ in WPS])
# Its steps are heard from farther than it sees (15 m): a player hears it coming before it can see him.
STALKER = next(d for d in objs if d.get("id") == "stalker")
next(c for c in STALKER["components"] if c["type"] == "AudioSource").update({"maxDistance": 24, "rolloff": "Linear"})
scene_kit.figure("stalker", "stalker", "stalker")
stalker_voice_and_difficulty(["creak_board"] + WEST_SQUEAKS)

# ---------------------------------------------------------------------------------------------
interface(tr("Find a way out of the east wing.\nLeft stick walks, drag the right side to look.\n"
             "Use opens doors and picks things up. If it sees you, hide under a bed or in a chest.",
             "Encontre a saída da ala leste.\nO controle esquerdo anda, arraste o lado direito para olhar.\n"
             "Usar abre portas e apanha objetos. Se ele te vir, esconda-se debaixo de uma cama ou num baú.",
             "Encuentra la salida del ala este.\nEl control izquierdo camina, arrastra el lado derecho para mirar.\n"
             "Usar abre puertas y recoge cosas. Si te ve, escóndete bajo una cama o en un baúl."),
          tr("You got out of the east wing.\nFor tonight.",
             "Você saiu da ala leste.\nPor esta noite.",
             "Saliste del ala este.\nPor esta noche."),
          tr("Get out of the east wing: the exit is chained.\n"
             "Left stick: walk. Drag right: look.\nUse: doors, keys, notes, and a bed to hide under it. Crouch: stay low.",
             "Saia da ala leste: a saída está acorrentada.\n"
             "Controle esquerdo: andar. Arraste à direita: olhar.\nUsar: portas, chaves, notas, e uma cama para se esconder debaixo dela. Agachar: ficar abaixado.",
             "Sal del ala este: la salida está encadenada.\n"
             "Control izquierdo: caminar. Arrastra a la derecha: mirar.\nUsar: puertas, llaves, notas, y una cama para esconderte debajo. Agacharse: ir agachado."),
          "ShownGoal_Game", objective=[t for _, t in OBJECTIVE],
          # The scream clip is the stalker's and, from their own places, a scare's, the spider's and
          # hers at the end: each says what it is, so "A scream" means the stalker alone.
          captions=[("sounds/scream.wav", "scare_w", tr("A woman screams", "Uma mulher grita", "Una mujer grita")),
                    ("sounds/scream.wav", "spider_trap", tr("Something shrieks over the shelves",
                                                            "Algo guincha sobre as prateleiras",
                                                            "Algo chilla sobre los estantes")),
                    ("sounds/scream.wav", "ending_trigger", tr("She screams", "Ela grita", "Ella grita"))])
OBJECTIVE_STEPS = next(c for d in objs if d.get("id") == "objective" for c in d["components"] if c["type"] == "Objective")
for line, done in UNLESS_REACHED.items():
    OBJECTIVE_STEPS["steps"][STEP[line]]["unlessReached"] = STEP[done]
# The lines that have the player take a key: a key lost at a death goes back where it was found, and
# the objective back to the line that sends him for it (the ward key 1, the padlock key 2, the morgue key 3).
for line, item in (("store", 1), ("leave", 1), ("padlock_key", 2), ("morgue_key", 3)):
    OBJECTIVE_STEPS["steps"][STEP[line]]["item"] = item
# The goal panel keeps the controls; the objective line above it says where to go. Brief, so the
# first seconds of the view are the player's.
next(c for d in objs if d.get("id") == "goal" for c in d["components"] if c["type"] == "ChapterGoal")["seconds"] = 4


west_wing_interface()


# ---------------------------------------------------------------------------------------------
game_controller("The game controller and the level manager.",
                [tr("It hears you breathe.", "Ele ouve você respirar.", "Te oye respirar."),
                 tr("Under the bed is the only place it does not look first.",
                    "Debaixo da cama é o único lugar onde ele não procura primeiro.",
                    "Debajo de la cama es el único sitio donde no busca primero."),
                 tr("Do not run where it can see you.", "Não corra onde ele pode te ver.",
                    "No corras donde pueda verte."),
                 tr("The lights lie. The dark does not.", "As luzes mentem. O escuro não.",
                    "Las luces mienten. La oscuridad no.")],
                {"level1": True},
                {"enemy": "@stalker:Enemy", "playerSpawnPoint": "@spawn", "enemySpawnPoint": "@enemy_spawn",
                 "dangerAmbient": "@chase_music:AudioSource"},
                stalker="@stalker", level=2)


comment("Door frames: a dark casing round every doorway, so a shut door reads as shut, in its frame.")
FRAME = [0.16, 0.12, 0.09]
for d in [d for d in objs if d.get("prefab") == "prefabs/door.json"]:
    x, y, z = d["position"]
    along_z = round(d.get("rotation", [0, 0, 0])[1]) % 180 == 90
    for part, (u, h, width, height) in (("l", (-(DOOR_W / 2 + 0.04), DOOR_H / 2, 0.08, DOOR_H)),
                                        ("r", (DOOR_W / 2 + 0.04, DOOR_H / 2, 0.08, DOOR_H)),
                                        ("top", (0, DOOR_H + 0.04, DOOR_W + 0.16, 0.08))):
        pos = [x, y + h, z + u] if along_z else [x + u, y + h, z]
        size = [T + 0.04, height, width] if along_z else [width, height, T + 0.04]
        box("%s_frame_%s" % (d["id"], part), [round(v, 3) for v in pos], [round(v, 3) for v in size], FRAME, solid=False)

scene_kit.reverb_zones(
    [("corridor", "Corridor", [1.5, 1.5, 0], [33, 3, 3]), ("west_corridor", "Corridor", [-25, 1.5, 0], [20, 3, 3]),
     ("morgue", "Hall", [-39, 1.5, 0], [8, 3, 8]), ("up_corridor", "Corridor", [-37, UP + 1.5, 5.5], [12, 3, 3]),
     ("up_rooms", "SmallRoom", [-37, UP + 1.5, 10], [12, 3, 6])] +
    [("room_%d_%d" % (x, z), "SmallRoom", [x, 1.5, z], [10, 3, 8]) for x in (-30, -20, -10, 0, 10) for z in (-5.5, 5.5)])
dump(os.path.join(os.path.dirname(__file__), "..", "content", "scenes", "hospital.json"), "Game",
     ["The hospital chapter (build index 2, \"Game\"): the east wing, the west wing with the morgue, the upper floor over it.",
      "Written by tools/make_hospital.py; edit that and re-run it."],
     '{"enabled": true, "color": [0.012, 0.012, 0.02], "density": 0.05, "ambient": [0.07, 0.07, 0.084]}',
     '{"agentRadius": 0.35, "agentHeight": 2.0, "agentClimb": 0.3, "cellSize": 0.15, "cellHeight": 0.1}')
