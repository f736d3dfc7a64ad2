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
import os

import scene_kit
from scene_kit import (objs, o, comment, box, mesh, player, interface, game_controller, dump, tr, surface, prop, dressed,
                       stalker, stalker_voice_and_difficulty, ui, at, label, button, FULL)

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
    d["components"] = [dict({"type": "MeshRenderer", "color": tint(color)}, **(WARD_SURFACE if color == WALL_WARD else WALL_SURFACE))]
    if layer is not None:
        d["layer"] = layer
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
LIFT_X = -40          # the lift off the morgue's north wall
UP = 4.0              # the upper floor's level
WEST_SQUEAKS = ["squeak_w1", "squeak_w2"]
SCARE_SPRITES = ["textures/scare_face.jpg", "textures/scare_static.jpg"]


def key_item(id, pos, iid, names, color, save_id):
    """A key to pick up (the scene kit's key)."""
    scene_kit.key(id, pos, iid, names, save_id, color)


def note(id, pos, yaw, title, text):
    """A sheet of paper to read: its title and text in the three languages."""
    return scene_kit.note(id, pos, yaw, title, text, glow=(0.08, 0.08, 0.06))


def west_door(id, x, z, yaw, save_id, locked=False):
    d = o(id, prefab="prefabs/door.json", position=[x, 0, z], rotation=[0, yaw, 0],
          components=[{"type": "ObjectSaveID", "objectID": save_id, "objectType": "door"}])
    if locked:  # no key fits: the keypad or the blackout opens it
        d["components"].insert(0, {"type": "Door", "locked": True, "keyID": 99})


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
    west_door("door_n5", -30, 1.5, 0, 42, locked=True)
    west_door("door_s4", -20, -1.5, 180, 43)
    west_door("door_s5", -30, -1.5, 180, 44)
    west_door("door_morgue", -35, 0, 90, 45, locked=True)

    comment("The west wing's lamps; the blackout puts out the white ones and lights the red ones.")
    west_lamp("lamp_w1", [-19, 2.75, 0], 1.0)
    west_lamp("lamp_w2", [-31, 2.75, 0], 0.9, flicker=True)
    west_lamp("lamp_n4", [-20, 2.75, 5.5], 1.0)
    west_lamp("lamp_s5", [-30, 2.75, -5.5], 0.9)
    west_lamp("lamp_red_w", [-25, 2.75, 0], 0.9, color=[1, 0.12, 0.08], active=False)
    west_lamp("lamp_red_m", [-39, 2.75, 0], 1.0, color=[1, 0.12, 0.08], active=False)
    west_lamp("lamp_morgue", [-41, 2.75, 2], 0.8)


def west_rooms():
    comment("The west wing's rooms: the records office, the archive, the linen room, the generator room, the morgue.")
    # N4, the records office: a desk with the keypad note, filing cabinets, a chest to hide in.
    dressed("desk_n4", "desk", [-21.5, 0.4, 6.5], [2.0, 0.8, 1.0], [0.32, 0.23, 0.15], rot=[0, 180, 0])
    dressed("files_n4a", "filing_cabinet", [-15.6, 0.7, 8.0], [0.6, 1.4, 0.6], [0.38, 0.4, 0.4], rot=[0, -90, 0])
    dressed("files_n4b", "filing_cabinet", [-15.6, 0.7, 7.2], [0.6, 1.4, 0.6], [0.38, 0.4, 0.4], rot=[0, -90, 0])
    o("chest_n4", prefab="prefabs/chest.json", position=[-24, 0, 8.5])
    note("note_code", [-21.3, 0.81, 6.4], -10,
         tr("Records, for the night staff", "Arquivo, para o plantão noturno", "Archivo, para el turno de noche"),
         tr("The archive is on a keypad now. The code is the ward's old number: %s.\n"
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
             [0.5, 0.55, 0.6], 13)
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
    note("note_morgue", [-27.6, 0.81, -5.2], 0,
         tr("Generator room", "Sala do gerador", "Sala del generador"),
         tr("When the power goes, the morgue door lets go with it.\n"
            "The lift in the morgue runs on the battery. Her room is upstairs; she wrote down where she wants to lie.",
            "Quando a energia cai, a porta do necrotério se solta com ela.\n"
            "O elevador do necrotério funciona com a bateria. O quarto dela fica lá em cima; ela escreveu onde quer descansar.",
            "Cuando se va la luz, la puerta de la morgue se suelta con ella.\n"
            "El ascensor de la morgue funciona con la batería. Su habitación está arriba; escribió dónde quiere descansar."))
    dressed("table_s5", "bedside_table", [-27.6, 0.4, -5.2], [0.6, 0.8, 0.5], [0.35, 0.3, 0.24])
    # W, the morgue: a wall of drawers, a slab.
    box("morgue_drawers", [-42.6, 1.2, 0], [0.6, 2.4, 6.0], [0.5, 0.52, 0.54])
    box("morgue_slab", [-38.5, 0.45, 2.6], [2.0, 0.9, 0.9], [0.55, 0.56, 0.57])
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
         "_game": "@gc:GameControll", "ESCOLHER_CODIGO": WEST_CODE, "_Num_To_Char": "0123456789", "safe_door": False}])

    o("blackout", components=[
        {"type": "AudioSource"},
        {"type": "TurnOffLightsScript", "_lights_off": "sounds/lamp_click.wav",
         "Lights": ["@lamp_w1", "@lamp_w2", "@lamp_n4", "@lamp_s5", "@lamp_morgue", "@lamp_c1"],
         "Presence_Lights": ["@lamp_red_w", "@lamp_red_m"], "Door_To_Unlock": "@door_morgue:Door"}])
    # A game saved after the blackout loads in the dark, the morgue free.
    BLACKOUT = [{"target": "@blackout:TurnOffLightsScript", "call": "TurnOff"},
                {"target": "@blackout:TurnOffLightsScript", "call": "UnlockDoor"}]
    o("blackout_trigger", layer=2, position=[-30, 1, -4.2], components=[
        {"type": "BoxCollider", "isTrigger": True, "size": [4, 2, 2]},
        {"type": "TriggerEvents", "interactEvent": BLACKOUT, "OnSaveEvent": BLACKOUT},
        {"type": "ObjectSaveID", "objectID": 32, "objectType": "triggerEvent"}])

    # The drawers take the morgue key; the left one (seen from the door) is hers and makes the ending the good one.
    for n, (id, z, right) in enumerate([("drawer_left", -1.5, True), ("drawer_right", 1.5, False)]):
        lock = {"type": "Lock", "needItem": 3, "is_grave": True, "removeAfterOpen": True, "No_Rigidbody": True,
                "Control_Ending": "@ending_trigger:TurnJillScript", "Grave_ParticleSystem": "@%s_open" % id,
                "unlockSound": "sounds/unlock.wav", "needItemName": "A morgue drawer, locked.",
                "needItemName_pt": "Uma gaveta do necrotério, trancada.", "needItemName_es": "Un cajón de la morgue, cerrado."}
        if right:
            lock["is_right_grave"] = True
        o(id, tag="Interact", layer=8, position=[-42.2, 1.0, z], components=[
            {"type": "MeshRenderer", "primitive": "box", "color": [0.62, 0.64, 0.66], "isStatic": True},
            {"type": "BoxCollider", "size": [1, 1, 1]}, lock,
            {"type": "ObjectSaveID", "objectID": 22 + n, "objectType": "locks"}])
        objs[-1]["scale"] = [0.2, 0.6, 0.9]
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


def lift_button(id, pos, to):
    """The lift's call button: using it rides the player to the other floor's point."""
    o(id, tag="Interact", layer=8, position=pos, scale=[0.14, 0.22, 0.14], components=[
        {"type": "MeshRenderer", "primitive": "box", "color": [0.5, 0.45, 0.3], "emission": [0.25, 0.18, 0.05], "isStatic": True},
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
    west_door("door_u2", -34, 7, 0, 47)
    for d in objs[-2:]:
        d["position"][1] = UP
    lift_button("lift_down", [-42.85, UP + 1.3, 5.5], "lift_bottom")
    o("lift_top", position=[-41.8, UP + 0.91, 5.5])
    west_lamp("lamp_up_c", [-37, UP + 2.75, 5.5], 0.7, flicker=True)
    west_lamp("lamp_u2", [-34, UP + 2.75, 10], 0.8)
    # U1, isolation: a padded cell with a bed to hide under and a drip stand.
    o("bed_u1", prefab="prefabs/bed.json", position=[-41, UP, 11], rotation=[0, 90, 0])
    prop("wheelchair_u1", "wheelchair", [-38, UP + 0.455, 12.2], rot=[0, 200, 0])
    # U2, her room: a bed, a chair, her diary on the table.
    dressed("table_u2", "bedside_table", [-34, UP + 0.4, 10.6], [0.6, 0.8, 0.5], [0.35, 0.3, 0.24])
    dressed("chair_u2", "office_chair", [-32.2, UP + 0.25, 9.4], [0.5, 0.5, 0.5], [0.15, 0.15, 0.16], rot=[0, 120, 0],
            model_size=[0.6, 0.9, 0.6])
    o("bed_u2", prefab="prefabs/bed.json", position=[-35.5, UP, 12], rotation=[0, 90, 0])
    note("note_diary", [-34, UP + 0.81, 10.6], 10,
         tr("Her diary", "O diário dela", "Su diario"),
         tr("They keep me up here where the lift is the only way. When I go, put me in the left drawer,\n"
            "the one by the window. Not the right one. If they open the right one I will not rest.",
            "Eles me mantêm aqui em cima, onde o elevador é o único caminho. Quando eu partir, ponham-me na gaveta\n"
            "da esquerda, a da janela. Não na da direita. Se abrirem a da direita, não vou descansar.",
            "Me tienen aquí arriba, donde el ascensor es el único camino. Cuando me vaya, ponedme en el cajón\n"
            "de la izquierda, el de la ventana. No en el de la derecha. Si abren el de la derecha no descansaré."))


def west_wing():
    west_building()
    west_rooms()
    west_puzzles()
    west_scares()
    upper_floor()
    for d in objs:
        if d.get("id") == "items":
            d["components"][0]["Items"].append({"name": "MorgueKey", "id": 3, "handPosID": 0})


def ending():
    """The staged ending in the exit vestibule: the player stops; she stands at the green door. With the
    right drawer opened she is at peace (the hum dies, the doors open); else she turns her head."""
    comment("The ending, staged in the vestibule; the exit trigger (off until then) ends the chapter.")
    o("ending_trigger", layer=2, position=[15.9, 1, 0], components=[
        {"type": "BoxCollider", "isTrigger": True, "size": [0.6, 2, 2.8]},
        {"type": "AudioSource", "clip": "sounds/heartbeat.wav"},
        {"type": "ClipPlayer", "clips": [{"name": "TurnHeadJill", "length": 1.0, "tracks": [
            {"path": "Jill/Head", "property": "rotation", "keys": [[0, [0, 0, 0]], [1.0, [10, 170, 0]]]}]}]},
        {"type": "TurnJillScript", "_audio": "@ending_trigger:AudioSource", "Jill": "@jill", "Win": "@exit_trigger",
         "Win_bad": "@win_bad", "Win_good": "@win_good", "BlackPanel": "@ending_black", "PickUp": "sounds/door_open.wav",
         "Alarm_audioSource": "@ambient:AudioSource", "LevelManager": "@gc:LevelManagerScript",
         "ToPlayOneShots": ["sounds/scream.wav"]}])
    figure("jill", [1.5, -1, 0], 90, parent="ending_trigger", active=True)["name"] = "Jill"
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

    ui("lift_black", "canvas", FULL, {"type": "Panel", "color": [0, 0, 0, 1]}, active=False)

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

ROOM_DOORS = [-10, 0, 10]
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
# Skirting along the corridor, for depth in the flashlight.
box("skirt_n", [0, 0.08, 1.38], [30, 0.16, 0.04], [0.12, 0.12, 0.11], solid=False)
box("skirt_s", [0, 0.08, -1.38], [30, 0.16, 0.04], [0.12, 0.12, 0.11], solid=False)
box("rail_n", [0, 0.95, 1.36], [30, 0.08, 0.06], [0.3, 0.26, 0.2], solid=False)
box("rail_s", [0, 0.95, -1.36], [30, 0.08, 0.06], [0.3, 0.26, 0.2], solid=False)

# ---------------------------------------------------------------------------------------------
comment("Doors: one per room; the second ward (S2) is locked and opens with the ward key (id 1).")
DOORS = [("door_n1", -10, 1.5, 0), ("door_n2", 0, 1.5, 0), ("door_n3", 10, 1.5, 0),
         ("door_s1", -10, -1.5, 180), ("door_s2", 0, -1.5, 180), ("door_s3", 10, -1.5, 180)]
# Saved objects carry ObjectSaveID numbers: doors 1-7, items 11-12, the padlock 21, the exit 31.
for n, (id, x, z, yaw) in enumerate(DOORS):
    d = o(id, prefab="prefabs/door.json", position=[x, 0, z], rotation=[0, yaw, 0],
          components=[{"type": "ObjectSaveID", "objectID": n + 1, "objectType": "door"}])
    if id == "door_s2":
        d["components"].insert(0, {"type": "Door", "locked": True, "keyID": 1})
o("door_exit", prefab="prefabs/door.json", position=[15, 0, 0], rotation=[0, 90, 0],
  components=[{"type": "ObjectSaveID", "objectID": 7, "objectType": "door"}])

# ---------------------------------------------------------------------------------------------
comment("Lamps: dim corridor lamps (one flickers, one is dead), the office lamp, the ward's flickering one.")
LAMPS = [("lamp_c1", [-11, 2.75, 0], 1.1, None), ("lamp_c2", [-3, 2.75, 0], 0.0, None),
         ("lamp_c3", [4, 2.75, 0], 1.0, "flicker"), ("lamp_c4", [12, 2.75, 0], 0.8, None),
         ("lamp_n1", [-10, 2.75, 5.5], 0.9, None), ("lamp_n2", [0, 2.75, 5.5], 1.0, None),
         ("lamp_s1", [-10, 2.75, -5.5], 1.0, "flicker"), ("lamp_exit", [16.5, 2.75, 0], 1.2, "green")]
for id, pos, inten, kind in LAMPS:
    light = {"type": "Light", "intensity": inten}
    if kind == "green":
        light["color"] = [0.35, 1, 0.45]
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
for i, z in enumerate((-7.1, -5.9)):
    prop("curtain%d" % i, "curtain", [-10.2, 1.3, z], [1.2, 2.2, 0.05], rot=[0, 90, 0], color=[0.55, 0.65, 0.62])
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
dressed("chair_n2", "office_chair", [2.6, 0.25, 5.7], [0.5, 0.5, 0.5], [0.15, 0.15, 0.16], rot=[0, 200, 0],
        model_size=[0.6, 0.9, 0.6])
dressed("files_n2a", "filing_cabinet", [-4.4, 0.7, 8.0], [0.6, 1.4, 0.6], [0.38, 0.4, 0.4], rot=[0, 90, 0])
dressed("files_n2b", "filing_cabinet", [-4.4, 0.7, 7.2], [0.6, 1.4, 0.6], [0.38, 0.4, 0.4], rot=[0, 90, 0])
prop("bookcase_n2", "bookcase", [4.6, 1.1, 3.5], [0.9, 2.2, 0.35], rot=[0, -90, 0])
prop("candle_n2", "candle", [0.6, 0.8 + 0.218, 6.8])
# N3, storage: the chest and boxes.
o("chest_n3", prefab="prefabs/chest.json", position=[12, 0, 8.5])
dressed("crate_n3a", "crate", [7, 0.4, 8.6], [0.8, 0.8, 0.8], [0.36, 0.27, 0.17])
dressed("crate_n3b", "crate", [6.2, 0.4, 6.8], [0.8, 0.8, 0.8], [0.33, 0.25, 0.16], rot=[0, 30, 0])
prop("barrel_n3", "barrel", [8.3, 0.45, 8.7])
prop("locker_n3", "wardrobe", [14.5, 1.0, 5.0], [0.9, 2.0, 0.65], rot=[0, -90, 0], color=[0.55, 0.6, 0.62])
# S3, where it waits: an overturned bed frame and a dark stain.
dressed("frame_s3", "iron_bed", [12.5, 0.3, -7], [1.0, 0.6, 2.1], [0.25, 0.25, 0.26], rot=[0, 70, 0])
box("stain_s3", [9, 0.004, -5], [2.0, 0.005, 1.2], [0.2, 0.01, 0.01], rot=[0, -15, 0], solid=False)
# The corridor: a gurney and a wheelchair.
box("gurney", [-6.5, 0.45, -0.8], [1.9, 0.15, 0.6], [0.55, 0.55, 0.52], visible=False)
prop("gurney_model", "hospital_bed", [-6.5, 0.45, -0.8], [0.62, 0.9, 1.9], rot=[0, 90, 0])
prop("wheelchair", "wheelchair", [7.3, 0.455, 0.9], rot=[0, 145, 0])
prop("extinguisher_c", "extinguisher", [-1.5, 0.5, 1.3], rot=[0, 180, 0])
prop("radiator_c", "radiator", [2.5, 0.5, -1.3])
box("stain_c", [1.5, 0.004, 0.3], [1.1, 0.005, 0.6], [0.22, 0.02, 0.02], rot=[0, 20, 0], solid=False)
prop("sign_exit", "exit_sign", [14.85, 2.5, 0], [0.7, 0.25, 0.04], rot=[0, -90, 0], emission=[0.1, 0.7, 0.2])

# ---------------------------------------------------------------------------------------------
comment("Items: the ward key (1) in the store room, the padlock key (2) in the locked ward.")
o("items", components=[{"type": "ItemsDatabase", "Items": [
    {"name": "WardKey", "id": 1, "handPosID": 0}, {"name": "PadlockKey", "id": 2, "handPosID": 0}]}])
key_item("key_ward", [-6, 1.05, 4.5], 1, ("Ward key", "Chave da enfermaria", "Llave de la sala"), [0.75, 0.6, 0.25], 11)
key_item("key_padlock", [0.2, 0.75, -7.8], 2, ("Padlock key", "Chave do cadeado", "Llave del candado"), [0.6, 0.62, 0.66], 12)

comment("The exit is chained: the padlock key opens the padlock and the chained boards fall.")
o("barricade", tag="Interact", layer=8, position=[14.3, 0, 0], components=[
    {"type": "BoxCollider", "center": [0, 1.1, 0], "size": [0.15, 2.2, 2.9]},
    {"type": "ClipPlayer", "clips": [{"name": "Fall", "length": 0.8, "tracks": [
        {"path": "", "property": "rotation", "keys": [[0, [0, 0, 0]], [0.8, [0, 0, -86]]]},
        {"path": "Padlock", "property": "active", "keys": [[0, 1], [0.1, 0]]}]}]},
    {"type": "Lock", "needItem": 2, "removeAfterOpen": True, "unlockAnim": "Fall", "No_Rigidbody": True,
     "unlockSound": "sounds/unlock.wav", "needItemName": "Padlocked. I need its key.",
     "needItemName_pt": "Um cadeado. Preciso da chave.", "needItemName_es": "Un candado. Necesito la llave."},
    {"type": "ObjectSaveID", "objectID": 21, "objectType": "locks"}])
for i, y in enumerate([0.5, 1.1, 1.7]):
    mesh("board%d" % i, "box", [0, y, 0], [0.06, 0.25, 2.9], [0.3, 0.22, 0.14], parent="barricade", static=False,
         rot=[(i - 1) * 4, 0, 0])
mesh("chain", "box", [-0.05, 1.1, 0], [0.03, 0.05, 2.6], [0.45, 0.45, 0.45], parent="barricade", static=False)
mesh("padlock", "box", [-0.08, 1.05, 0], [0.06, 0.14, 0.1], [0.55, 0.5, 0.3], parent="barricade", static=False,
     name="Padlock")
ending()

comment("A note on the office desk.")
note("note", [1.3, 0.81, 6.4], 15, ("Night shift, ward C", "Plantão noturno, ala C", "Turno de noche, sala C"),
     ("The patient from room 3 is walking again. We locked the east doors and chained the exit.\n"
      "The ward key is in the store room cabinet. If you hear it, hide. Under a bed, in a chest. Do not run.",
      "O paciente do quarto 3 voltou a andar. Trancamos as portas do leste e acorrentamos a saída.\n"
      "A chave da enfermaria está no armário do almoxarifado. Se o ouvir, esconda-se. Debaixo de uma cama, num baú. Não corra.",
      "El paciente de la habitación 3 camina otra vez. Cerramos las puertas del este y encadenamos la salida.\n"
      "La llave de la sala está en el armario del almacén. Si lo oyes, escóndete. Bajo una cama, en un baúl. No corras."))

# ---------------------------------------------------------------------------------------------
comment("Sounds of the wing: the hum, whispers in the ward, chase music, the heartbeat near its room, a creaking board.")
o("ambient", components=[{"type": "AudioSource", "clip": "sounds/ambient_hum.wav", "loop": True, "playOnAwake": True, "volume": 0.5}])
o("whispers", position=[-11, 1.5, -6], components=[
    {"type": "AudioSource", "clip": "sounds/whispers.wav", "loop": True, "playOnAwake": True, "volume": 0.7,
     "spatialBlend": 1, "minDistance": 1, "maxDistance": 7, "rolloff": "Linear"}])
o("chase_music", components=[{"type": "AudioSource", "clip": "sounds/chase_loop.wav", "loop": True, "playOnAwake": True, "volume": 0}])
o("ui_click", components=[{"type": "AudioSource", "clip": "sounds/ui_click.wav"}])
o("heartbeat_zone", layer=2, position=[10, 1, 0], components=[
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
o("spawn", position=[-13, 0.91, 0], rotation=[0, 90, 0])
o("enemy_spawn", position=[11, 0, -6], rotation=[0, -90, 0])
WPS = [("wp0", [11, 0.1, -6]), ("wp1", [-11, 0.1, 0]), ("wp2", [8, 0.1, 0]), ("wp3", [0, 0.1, 4.5]),
       ("wp4", [-10, 0.1, -4]), ("wp5", [10, 0.1, 5]), ("wp6", [-2, 0.1, 0])]
for id, p in WPS:
    o(id, position=p)

player([-13, 0.91, 0], 90)


# ---------------------------------------------------------------------------------------------
comment("The stalker: its volumes on layer 2, agent, animator, footsteps, scream; a tall figure in a dark, worn coat.")
stalker([11, 0, -6], -90, [w for w, _ in WPS])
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
             "Left stick: walk. Drag right: look.\nUse: doors, keys, notes. Crouch, or hide under a bed.",
             "Saia da ala leste: a saída está acorrentada.\n"
             "Controle esquerdo: andar. Arraste à direita: olhar.\nUsar: portas, chaves, notas. Agache ou esconda-se debaixo de uma cama.",
             "Sal del ala este: la salida está encadenada.\n"
             "Control izquierdo: caminar. Arrastra a la derecha: mirar.\nUsar: puertas, llaves, notas. Agáchate o escóndete bajo una cama."),
          "ShownGoal_Game")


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


dump(os.path.join(os.path.dirname(__file__), "..", "content", "scenes", "hospital.json"), "Game",
     ["The hospital chapter (build index 2, \"Game\"): the east wing, the west wing with the morgue, the upper floor over it.",
      "Written by tools/make_hospital.py; edit that and re-run it."],
     '{"enabled": true, "color": [0.012, 0.012, 0.02], "density": 0.085, "ambient": [0.03, 0.03, 0.038]}',
     '{"agentRadius": 0.35, "agentHeight": 2.0, "agentClimb": 0.3, "cellSize": 0.15, "cellHeight": 0.1}')
