#!/usr/bin/env python3
"""Writes content/scenes/hospital.json, the hospital chapter (build index 2, "Game").

The wing is laid out here in numbers (walls with their door openings, rooms, lamps, props) and
written as one object per line, so the scene file stays readable and diffs stay small. Edit this
file and re-run it rather than editing the scene by hand.

Plan (metres; Y up, +X east, +Z north): a corridor x -15..15, z -1.5..1.5; three rooms north
(N1 store, N2 office, N3 storage) and three south (S1 ward, S2 locked ward, S3 the stalker's
room), each 10 x 8; an exit vestibule east of x 15. Height 3 m.
Layers: 0 walls and ceiling, 2 the stalker's own volumes, 8 interactables, 9 the player,
10 floors, 12 door sides.
"""
import os

from scene_kit import (objs, o, comment, box, mesh, player, interface, game_controller, dump, tr, surface, prop, dressed,
                       stalker, stalker_voice_and_difficulty)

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


def wall_x(z, x0, x1, openings, color=WALL):
    """A wall along X at z from x0 to x1 with door openings centred at the given x."""
    edges = [x0]
    for c in sorted(openings):
        edges += [c - DOOR_W / 2, c + DOOR_W / 2]
    edges.append(x1)
    for i in range(0, len(edges), 2):
        if edges[i + 1] - edges[i] > 0.01:
            wall(edges[i], edges[i + 1], z - T / 2, z + T / 2, color=color)
    for c in openings:
        wall(c - DOOR_W / 2, c + DOOR_W / 2, z - T / 2, z + T / 2, DOOR_H, H, color=color)


def wall_z(x, z0, z1, openings, color=WALL):
    edges = [z0]
    for c in sorted(openings):
        edges += [c - DOOR_W / 2, c + DOOR_W / 2]
    edges.append(z1)
    for i in range(0, len(edges), 2):
        if edges[i + 1] - edges[i] > 0.01:
            wall(x - T / 2, x + T / 2, edges[i], edges[i + 1], color=color)
    for c in openings:
        wall(x - T / 2, x + T / 2, c - DOOR_W / 2, c + DOOR_W / 2, DOOR_H, H, color=color)


def tint(color, k=1.6):
    """A surface colour as the tint of a light texture: brighter, so the texture keeps its shade."""
    return [round(min(1.0, c * k), 3) for c in color]


def floor(id, x0, x1, z0, z1, color, material=surface("floor_tiles", 0.63)):
    """A floor plane (cut into the renderer's cells) over its own collider slab."""
    o(id, layer=10, position=[(x0 + x1) / 2, 0, (z0 + z1) / 2], scale=[x1 - x0, 1, z1 - z0],
      components=[dict({"type": "MeshRenderer", "primitive": "plane", "color": tint(color), "isStatic": True}, **material)])


def ceiling(id, x0, x1, z0, z1, color=[0.2, 0.2, 0.19]):
    o(id, position=[(x0 + x1) / 2, H, (z0 + z1) / 2], rotation=[180, 0, 0], scale=[x1 - x0, 1, z1 - z0],
      components=[dict({"type": "MeshRenderer", "primitive": "plane", "color": tint(color), "isStatic": True},
                       **surface("wall_plaster", 1.5))])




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
wall_z(-15, -9.4, 9.4, [])                       # outer west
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
# The corridor's west end: the lift's closed doors, over a collider along the wall.
box("elevator", [-14.79, 1.225, 0], [0.215, 2.45, 1.86], [0.4, 0.4, 0.4], visible=False)
prop("elevator_model", "elevator_door", [-14.79, 1.225, 0], [1.86, 2.45, 0.215], rot=[0, 90, 0])

# ---------------------------------------------------------------------------------------------
comment("Items: the ward key (1) in the store room, the padlock key (2) in the locked ward.")
o("items", components=[{"type": "ItemsDatabase", "Items": [
    {"name": "WardKey", "id": 1, "handPosID": 0}, {"name": "PadlockKey", "id": 2, "handPosID": 0}]}])
for n, (id, pos, iid, name, pt, es, color) in enumerate([
        ("key_ward", [-6, 1.05, 4.5], 1, "Ward key", "Chave da enfermaria", "Llave de la sala", [0.75, 0.6, 0.25]),
        ("key_padlock", [0.2, 0.75, -7.8], 2, "Padlock key", "Chave do cadeado", "Llave del candado", [0.6, 0.62, 0.66])]):
    o(id, tag="Interact", layer=8, position=pos, components=[
        {"type": "BoxCollider", "size": [0.3, 0.12, 0.3]}, {"type": "RigidBody", "mass": 0.2, "isKinematic": True},
        {"type": "Item", "itemID": iid, "itemName": name, "itemName_pt": pt, "itemName_es": es,
         "pickupSound": "sounds/key_pickup.wav"},
        {"type": "ObjectSaveID", "objectID": 11 + n, "objectType": "item"}])
    mesh(id + "_bit", "box", [0, 0, 0], [0.18, 0.03, 0.05], color, parent=id, static=False, emission=[c * 0.15 for c in color])
    mesh(id + "_ring", "cylinder", [-0.1, 0, 0], [0.07, 0.015, 0.07], color, parent=id, static=False, emission=[c * 0.15 for c in color])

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
o("exit_trigger", layer=2, position=[17, 1, 0], components=[
    {"type": "BoxCollider", "isTrigger": True, "size": [1.5, 2, 2.8]},
    {"type": "TriggerEvents", "interactEvent": [{"target": "@gc:GameControll", "call": "GameWin"}]},
    {"type": "ObjectSaveID", "objectID": 31, "objectType": "triggerEvent"}])

comment("A note on the office desk.")
o("note", tag="Interact", layer=8, position=[1.3, 0.81, 6.4], rotation=[0, 15, 0], scale=[0.3, 0.01, 0.4], components=[
    {"type": "MeshRenderer", "primitive": "box", "color": [0.85, 0.82, 0.7], "emission": [0.08, 0.08, 0.06], "isStatic": True},
    {"type": "BoxCollider", "size": [1, 20, 1]},
    {"type": "AudioSource"},
    {"type": "NoteScript", "_audio": "@note:AudioSource", "_opennote": "sounds/paper.wav", "_game": "@gc:GameControll",
     "Note_Title": "Night shift, ward C", "Note_Title_pt": "Plantão noturno, ala C", "Note_Title_es": "Turno de noche, sala C",
     "Note_Text": "The patient from room 3 is walking again. We locked the east doors and chained the exit.\n"
                  "The ward key is in the store room cabinet. If you hear it, hide. Under a bed, in a chest. Do not run.",
     "Note_Text_pt": "O paciente do quarto 3 voltou a andar. Trancamos as portas e acorrentamos a saída.\n"
                     "A chave da enfermaria está no armário do almoxarifado. Se o ouvir, esconda-se. Não corra.",
     "Note_Text_es": "El paciente de la habitación 3 camina otra vez. Cerramos las puertas y encadenamos la salida.\n"
                     "La llave de la sala está en el armario del almacén. Si lo oyes, escóndete. No corras."}])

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
comment("The stalker: its volumes on layer 2, agent, animator, footsteps, scream; a tall thin figure.")
stalker([11, 0, -6], -90, [w for w, _ in WPS])
o("stalker_body", name="Body", parent="stalker", layer=2, position=[0, 0, 0])
mesh("stalker_torso", "capsule", [0, 1.17, 0], [0.42, 0.47, 0.3], [0.07, 0.065, 0.06], parent="stalker_body", static=False)
o("stalker_headbone", name="Head", parent="stalker_body", layer=2, position=[0, 1.78, 0])
mesh("stalker_skull", "sphere", [0, 0, 0], [0.3, 0.36, 0.3], [0.11, 0.1, 0.09], parent="stalker_headbone", static=False)
mesh("stalker_eye_l", "sphere", [-0.07, 0.03, 0.14], [0.04, 0.025, 0.02], [1, 1, 1], parent="stalker_headbone", static=False, emission=[1, 0.9, 0.85])
mesh("stalker_eye_r", "sphere", [0.07, 0.03, 0.14], [0.04, 0.025, 0.02], [1, 1, 1], parent="stalker_headbone", static=False, emission=[1, 0.9, 0.85])
for side, x in (("L", -0.1), ("R", 0.1)):
    mesh("stalker_leg" + side, "capsule", [x, 0.45, 0], [0.12, 0.45, 0.12], [0.07, 0.065, 0.06], parent="stalker_body", static=False)
for side, x in (("L", -0.27), ("R", 0.27)):
    o("stalker_arm" + side, name="Arm" + side, parent="stalker_body", layer=2, position=[x, 1.5, 0])
    mesh("stalker_arm%s_mesh" % side, "capsule", [0, -0.45, 0], [0.1, 0.45, 0.1], [0.08, 0.07, 0.065],
         parent="stalker_arm" + side, static=False)
stalker_voice_and_difficulty(["creak_board"])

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
     ["The hospital chapter (build index 2, \"Game\"): a corridor and six rooms of the east wing.",
      "Written by tools/make_hospital.py; edit that and re-run it."],
     '{"enabled": true, "color": [0.012, 0.012, 0.02], "density": 0.085, "ambient": [0.03, 0.03, 0.038]}',
     '{"agentRadius": 0.35, "agentHeight": 2.0, "agentClimb": 0.3, "cellSize": 0.15, "cellHeight": 0.1}')
