#!/usr/bin/env python3
"""Writes content/scenes/woods.json, the cursed woods (build index 3, "Woods").

Plan (metres; Y up, +X east, +Z north): a 60 x 60 m patch of forest, x -30..30, z -30..30, closed
by a ring of trunks and invisible walls. The player starts at the south edge; a path runs north to
the central clearing, west to the hunter's clearing where the gate key lies on a stump, and back
north-east to the locked gate in the north fence. Behind the gate a short track leads out of the
woods to the win trigger. Trunks (cylinders) and rocks are scattered everywhere off the paths, by
a seeded generator, so the layout is the same on every run.
Layers: 0 trunks, rocks, fence and walls (the chainsaw stalker's sight is blocked by them),
2 the stalker's kill volume and trigger regions, 8 interactables, 9 the player, 10 the ground.
"""
import json
import math
import os
import random

import scene_kit
from scene_kit import o, comment, box, mesh, player, interface, game_controller, dump, tr, surface, prop, dressed

rng = random.Random(7)
HALF = 30.0
GATE_Z = 27.0
PLAYER_SPAWN = [0, 0.91, -26]
KEY_AT = [-19, 0, 9]

# The paths the player walks (polylines); trees and rocks keep off them.
PATHS = [[(0, -28), (0, -14), (0, 0)],                  # south edge to the clearing
         [(0, 0), (-9, 3), (-19, 9)],                   # to the hunter's clearing
         [(-19, 9), (-12, 17), (-4, 22), (0, GATE_Z)],  # on to the gate
         [(0, 0), (12, 8), (16, 20)],                   # a dead end east
         [(0, 0), (14, -10), (20, -20)]]                # and one south-east
CLEARINGS = [((0, 0), 9.0), ((-19, 9), 5.0), ((0, -26), 3.5), ((0, GATE_Z), 3.5)]
PATH_HALF_WIDTH = 2.2
# The night: moonlight, and the mist and ambient light the trunks stand out against.
MOONLIGHT = 0.55
FOG = '{"enabled": true, "color": [0.075, 0.085, 0.11], "density": 0.075, "ambient": [0.08, 0.085, 0.1]}'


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


def tree(x, z, r, h=9.0, lean=None):
    n_tree[0] += 1
    shade = rng.uniform(0.75, 1.2)
    c = [round(v * shade, 3) for v in BARK]
    d = o("tree%d" % n_tree[0], position=[round(x, 2), h / 2, round(z, 2)], scale=[r * 2, h / 2, r * 2], components=[
        dict({"type": "MeshRenderer", "primitive": "cylinder", "color": lighter(c), "isStatic": True}, **BARK_SURFACE),
        {"type": "CapsuleCollider", "radius": 0.5, "height": 2}])
    if lean:
        d["rotation"] = lean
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
# Leaf litter and dead grass patches: flat boxes for some texture in the flashlight.
for i in range(40):
    x, z = rng.uniform(-28, 28), rng.uniform(-28, GATE_Z)
    c = rng.choice([[0.26, 0.19, 0.1], [0.2, 0.22, 0.11], [0.14, 0.15, 0.1]])
    box("litter%d" % i, [round(x, 2), 0.004, round(z, 2)], [round(rng.uniform(1, 3), 2), 0.005, round(rng.uniform(1, 3), 2)],
        lighter(c), rot=[0, rng.randrange(0, 180), 0], solid=False, material=surface("pebbles", 0.8))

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
for (x, z) in [(2.6, -20), (-2.7, -9), (-6, 5.5), (-14.5, 4.2), (-10, 14.5), (-2.3, 19.6), (8, 2.5), (10, -9.5)]:
    tree(x, z, 0.3)

comment("Rocks on the ground between the trunks.")
for i in range(26):
    for _ in range(30):
        x, z = rng.uniform(-27, 27), rng.uniform(-27, GATE_Z - 2)
        if not open_ground(x, z, 0.3):
            break
    s = rng.uniform(0.5, 1.6)
    grey = round(rng.uniform(0.2, 0.28), 3)
    dressed("rock%d" % i, "rock", [round(x, 2), round(s * 0.3, 2), round(z, 2)],
            [round(s, 2), round(s * 0.7, 2), round(s * rng.uniform(0.7, 1.2), 2)],
            [grey, grey, round(grey * 0.95, 3)], rot=[rng.randrange(-8, 8), rng.randrange(0, 90), rng.randrange(-8, 8)])

# ---------------------------------------------------------------------------------------------
comment("The hunter's clearing: a stump with the gate key on it, an old lantern, a ruined hide.")
mesh("stump", "cylinder", [KEY_AT[0], 0.35, KEY_AT[2]], [0.9, 0.35, 0.9], lighter([0.22, 0.17, 0.12]))["components"][0].update(BARK_SURFACE)
o("stump_collider", position=[KEY_AT[0], 0.35, KEY_AT[2]], components=[{"type": "BoxCollider", "size": [0.8, 0.7, 0.8]}])
WOOD = surface("floor_old_wood", 1.0)
box("hide_floor", [-23, 0.2, 11], [2.5, 0.1, 2.5], lighter([0.2, 0.15, 0.1]), rot=[0, 20, 0], material=WOOD)
for i, (dx, dz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
    mesh("hide_post%d" % i, "box", [-23 + dx, 1.0, 11 + dz], [0.12, 2.0, 0.12], [0.2, 0.15, 0.1], rot=[0, 20, 0])
# The hunter's things about the hide: a trestle table, logs, a barrel, a crate.
prop("hide_table", "trestle_table", [-22.6, 0.25 + 0.38, 11.3], rot=[0, 20, 0], color=[0.6, 0.55, 0.5])
prop("hide_logs", "logs", [-20.9, 0.16, 12.6], rot=[0, 70, 0])
prop("hide_barrel", "barrel", [-24.6, 0.45, 9.0])
prop("hide_crate", "crate", [-21.2, 0.3, 7.4], rot=[0, 35, 0])
o("lantern", position=[-20.2, 0.75, 9.3], components=[
    {"type": "Light", "lightType": "Point", "color": [1, 0.6, 0.3], "intensity": 0.9, "range": 5},
    {"type": "LightFlickerScript"}])
prop("lantern_glass", "camping_lamp", [0, 0, 0], parent="lantern", emission=[0.5, 0.3, 0.1])

o("items", components=[{"type": "ItemsDatabase", "Items": [{"name": "GateKey", "id": 1, "handPosID": 0}]}])
o("key_gate", tag="Interact", layer=8, position=[KEY_AT[0], 0.76, KEY_AT[2]], components=[
    {"type": "BoxCollider", "size": [0.3, 0.12, 0.3]}, {"type": "RigidBody", "mass": 0.2, "isKinematic": True},
    {"type": "Item", "itemID": 1, "itemName": "Gate key", "itemName_pt": "Chave do portão", "itemName_es": "Llave de la verja",
     "pickupSound": "sounds/key_pickup.wav"},
    {"type": "ObjectSaveID", "objectID": 11, "objectType": "item"}])
KEY_COLOR = [0.62, 0.5, 0.3]
mesh("key_gate_bit", "box", [0, 0, 0], [0.2, 0.03, 0.05], KEY_COLOR, parent="key_gate", static=False, emission=[0.12, 0.1, 0.06])
mesh("key_gate_ring", "cylinder", [-0.11, 0, 0], [0.08, 0.015, 0.08], KEY_COLOR, parent="key_gate", static=False,
     emission=[0.12, 0.1, 0.06])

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
# The gate's object stands at its hinge (the west post); it turns north by its clip "Open".
o("gate", tag="Interact", layer=8, position=[-1.2, 0, GATE_Z], components=[
    {"type": "BoxCollider", "center": [1.2, 1.0, 0], "size": [2.4, 2.0, 0.12]},
    {"type": "AudioSource", "spatialBlend": 1, "maxDistance": 12},
    {"type": "ClipPlayer", "clips": [{"name": "Open", "length": 1.6, "tracks": [
        {"path": "", "property": "rotation", "keys": [[0, [0, 0, 0]], [1.6, [0, -105, 0]]]},
        {"path": "Padlock", "property": "active", "keys": [[0, 1], [0.1, 0]]}]}]},
    {"type": "Lock", "needItem": 1, "removeAfterOpen": True, "unlockAnim": "Open", "No_Rigidbody": True,
     "unlockSound": "sounds/unlock.wav", "needItemName": "The gate is locked. Someone has the key.",
     "needItemName_pt": "O portão está trancado. Alguém tem a chave.",
     "needItemName_es": "La verja está cerrada. Alguien tiene la llave."},
    {"type": "ObjectSaveID", "objectID": 21, "objectType": "locks"}])
# The gate's leaf is a panel of the fence's iron railing, turning with it.
prop("gate_leaf", "fence", [1.2, 1.0, 0], [2.4, 1.9, 0.08], parent="gate", static=False, color=[0.5, 0.48, 0.45])
mesh("gate_padlock", "box", [2.25, 1.0, -0.06], [0.1, 0.14, 0.06], [0.55, 0.5, 0.3], parent="gate", static=False,
     name="Padlock", emission=[0.08, 0.07, 0.04])
comment("Beyond the gate: the track out of the woods and the trigger that ends the chapter.")
box("track", [0, 0.003, GATE_Z + 3.5], [2.6, 0.004, 7], [0.16, 0.13, 0.09], solid=False)
for i, (x, z) in enumerate([(-2.8, 29), (2.9, 30.5), (-3, 32.5), (2.7, 33.2)]):
    tree(x, z, 0.35)
o("exit_light", position=[0, 2.5, GATE_Z + 6], components=[
    {"type": "Light", "lightType": "Point", "color": [0.55, 0.65, 1], "intensity": 0.8, "range": 7}])
o("exit_trigger", layer=2, position=[0, 1, GATE_Z + 4], components=[
    {"type": "BoxCollider", "isTrigger": True, "size": [6, 2, 1.5]},
    {"type": "TriggerEvents", "interactEvent": [{"target": "@gc:GameControll", "call": "GameWin"}]},
    {"type": "ObjectSaveID", "objectID": 31, "objectType": "triggerEvent"}])

# ---------------------------------------------------------------------------------------------
comment("Sounds of the woods: whispers among the trees, the chase music the stalker raises.")
o("ambient", components=[{"type": "AudioSource", "clip": "sounds/ambient_hum.wav", "loop": True, "playOnAwake": True, "volume": 0.2}])
for i, p in enumerate([[-15, 1.5, -12], [14, 1.5, 14], [-8, 1.5, 22]]):
    o("whispers%d" % i, position=p, components=[
        {"type": "AudioSource", "clip": "sounds/whispers.wav", "loop": True, "playOnAwake": True, "volume": 0.6,
         "spatialBlend": 1, "minDistance": 1, "maxDistance": 9, "rolloff": "Linear"}])
o("chase_music", components=[{"type": "AudioSource", "clip": "sounds/chase_loop.wav", "loop": True, "playOnAwake": True, "volume": 0}])
o("ui_click", components=[{"type": "AudioSource", "clip": "sounds/ui_click.wav"}])

# ---------------------------------------------------------------------------------------------
comment("Spawn points and the stalker's waypoints: normal walks the first four, hard the first nine.")
o("spawn", position=PLAYER_SPAWN, rotation=[0, 0, 0])
o("enemy_spawn", position=[14, 0, -10], rotation=[0, -60, 0])
WPS = [[14, 0, -10], [-2, 0, -6], [-16, 0, 7], [6, 0, 4], [-6, 0, 20], [15, 0, 18], [19, 0, -19],
       [0, 0, -20], [-9, 0, 3], [-12, 0, 17]]
for i, p in enumerate(WPS):
    o("wp%d" % i, position=p)

player(PLAYER_SPAWN, 0, far_clip=30, extra_clips=[
    {"name": "CutHead", "length": 2.0, "tracks": [
        {"path": "Camera/Flashlight", "property": "rotation", "keys": [[0, [0, 0, 0]], [0.2, [50, 30, 60]], [2, [80, 40, 90]]]},
        {"path": "Camera/Flashlight", "property": "intensity", "keys": [[0, 3.2], [0.4, 0.6], [0.6, 2.8], [2, 0]]}]}],
       controller={"ChainsawCutHead": "CutHead"})

# ---------------------------------------------------------------------------------------------
comment("The chainsaw stalker: agent, kill volume on layer 2, engine sound, animator; a hulk with a saw.")
o("chainsaw", tag="Enemy", layer=2, position=[14, 0, -10], rotation=[0, -60, 0], components=[
    {"type": "NavAgent", "speed": 2.5, "radius": 0.45, "height": 2.0, "acceleration": 30, "angularSpeed": 540,
     "stoppingDistance": 0.3},
    {"type": "BoxCollider", "isTrigger": True, "size": [1.4, 2.0, 1.6], "center": [0, 1, 0.2]},
    {"type": "AudioSource", "loop": True, "spatialBlend": 1, "minDistance": 2, "maxDistance": 30},
    {"type": "Animator", "controller": "anim/chainsaw_animator.json"},
    {"type": "ChainsawManScript", "Player_Mask": 513, "Spawn_Point": "@enemy_spawn", "Model": "@chainsaw_model",
     "Walk_Speed": 2.5, "Sprint_Speed": 6, "View_Radius": 22, "View_Angle": 100,
     "Rest_timer_duration": 4, "Sprinting_duration": 6,
     "Player": "@player", "Player_controller": "@player:PlayerController", "GC": "@gc:GameControll",
     "_AudioSource": "@chainsaw:AudioSource",
     "_Audioclips": ["sounds/chainsaw_idle.wav", "sounds/chainsaw_rev.wav", "sounds/chainsaw_run.wav",
                     "sounds/chainsaw_stop.wav", "sounds/chainsaw_cut.wav", "sounds/hit.wav"],
     "_anim": "@chainsaw:Animator", "Waypoints": ["@wp%d" % i for i in range(len(WPS))],
     "dangerAmbient": "@chase_music:AudioSource"}])
o("chainsaw_model", name="Model", parent="chainsaw", layer=2, position=[0, 0, 0])
o("chainsaw_body", name="Body", parent="chainsaw_model", layer=2, position=[0, 0.95, 0])
DENIM = [0.08, 0.09, 0.11]
mesh("chainsaw_torso", "capsule", [0, 0.35, 0], [0.62, 0.5, 0.42], [0.14, 0.12, 0.09], parent="chainsaw_body", static=False)
mesh("chainsaw_apron", "box", [0, 0.2, 0.2], [0.55, 0.8, 0.04], [0.2, 0.06, 0.05], parent="chainsaw_body", static=False)
mesh("chainsaw_sack", "sphere", [0, 1.02, 0], [0.36, 0.42, 0.36], [0.3, 0.26, 0.19], parent="chainsaw_body", static=False)
for side, x in (("l", -0.07), ("r", 0.07)):
    mesh("chainsaw_eye_" + side, "sphere", [x, 1.06, 0.17], [0.05, 0.03, 0.02], [0.02, 0.02, 0.02], parent="chainsaw_body",
         static=False)
for side, x in (("l", -0.14), ("r", 0.14)):
    mesh("chainsaw_leg_" + side, "capsule", [x, 0.48, 0], [0.17, 0.48, 0.17], DENIM, parent="chainsaw_model", static=False)
for side, x in (("L", -0.38), ("R", 0.38)):
    o("chainsaw_arm" + side, name="Arm" + side, parent="chainsaw_body", layer=2, position=[x, 0.6, 0])
    mesh("chainsaw_arm%s_mesh" % side, "capsule", [0, -0.35, 0], [0.13, 0.36, 0.13], [0.14, 0.12, 0.09],
         parent="chainsaw_arm" + side, static=False)
# The saw in the right hand, its bar pointing ahead when the arm is raised.
mesh("saw_engine", "box", [0, -0.72, 0.05], [0.2, 0.24, 0.34], [0.45, 0.22, 0.05], parent="chainsaw_armR", static=False)
mesh("saw_bar", "box", [0, -0.72, 0.6], [0.04, 0.1, 0.8], [0.5, 0.5, 0.52], parent="chainsaw_armR", static=False,
     emission=[0.05, 0.05, 0.05])

# ---------------------------------------------------------------------------------------------
comment("Worn paths: bare, stony earth a shade lighter than the forest floor, along each path the player walks.")
n_worn = 0
for path in PATHS:
    for (ax, az), (bx, bz) in zip(path, path[1:]):
        n_worn += 1
        length = math.hypot(bx - ax, bz - az)
        d = mesh("worn_path%d" % n_worn, "plane", [round((ax + bx) / 2, 2), 0.012, round((az + bz) / 2, 2)],
                 [round(PATH_HALF_WIDTH * 1.3, 2), 1, round(length + PATH_HALF_WIDTH, 2)], [0.52, 0.46, 0.34],
                 rot=[0, round(math.degrees(math.atan2(bx - ax, bz - az)), 1), 0])
        d["components"][0].update(surface("pebbles", 1.2))

# ---------------------------------------------------------------------------------------------
interface(tr("Find the way out of the woods.\nLeft stick walks, drag the right side to look.\n"
             "The gate in the north fence is locked. Listen for the saw and keep the trees between you.",
             "Encontre a saída do bosque.\nO controle esquerdo anda, arraste o lado direito para olhar.\n"
             "O portão da cerca norte está trancado. Ouça a serra e mantenha as árvores entre vocês.",
             "Encuentra la salida del bosque.\nEl control izquierdo camina, arrastra el lado derecho para mirar.\n"
             "La verja de la cerca norte está cerrada. Escucha la sierra y deja los árboles entre vosotros."),
          tr("You left the woods behind.\nThe saw is silent. For now.",
             "Você deixou o bosque para trás.\nA serra está calada. Por enquanto.",
             "Dejaste el bosque atrás.\nLa sierra calla. Por ahora."),
          tr("Find the key to the north gate and get out.\n"
             "Left stick: walk. Drag right: look.\nUse: take the key, open the gate. Listen for the saw.",
             "Encontre a chave do portão norte e saia.\n"
             "Controle esquerdo: andar. Arraste à direita: olhar.\nUsar: pegar a chave, abrir o portão. Ouça a serra.",
             "Encuentra la llave de la verja norte y sal.\n"
             "Control izquierdo: caminar. Arrastra a la derecha: mirar.\nUsar: coger la llave, abrir la verja. Escucha la sierra."),
          "ShownGoal_Woods")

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

dump(os.path.join(os.path.dirname(__file__), "..", "content", "scenes", "woods.json"), "Woods",
     ["The cursed woods (build index 3, \"Woods\"): paths between the trunks to a locked gate, the chainsaw stalker.",
      "Written by tools/make_woods.py; edit that and re-run it."],
     FOG,
     '{"agentRadius": 0.45, "agentHeight": 2.0, "agentClimb": 0.3, "cellSize": 0.2, "cellHeight": 0.1}')
