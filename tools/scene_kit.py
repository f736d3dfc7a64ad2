"""Shared pieces of the chapter generators (tools/make_hospital.py, tools/make_woods.py).

A generator adds objects with o() and the helpers below, in the order they are to appear in the
scene file, then calls dump() to write one object per line.
"""
import json
import math
import os

objs = []

# The models and textures tools/make_models.py built: file, size (m), a texture's tile size (m).
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "models", "catalogue.json")) as _f:
    CATALOGUE = json.load(_f)


def o(id, **kw):
    d = {"id": id}
    d.update(kw)
    objs.append(d)
    return d


def comment(text):
    objs.append({"//": text})


def surface(name, tiling=None):
    """MeshRenderer fields for a tiled texture of the catalogue: its file and metres per repeat."""
    e = CATALOGUE[name]
    return {"texture": e["file"], "tiling": tiling if tiling is not None else e["tile"]}


def box(id, pos, scale, color, rot=None, solid=True, static=True, parent=None, emission=None, layer=None,
        material=None, visible=True):
    """A box drawn and (when solid) collided; `material` adds MeshRenderer fields (surface());
    an invisible box is a collider only, where a model stands for the thing (prop())."""
    comps = [{"type": "MeshRenderer", "primitive": "box", "color": color, "isStatic": static}]
    if emission:
        comps[0]["emission"] = emission
    if material:
        comps[0].update(material)
    if not visible:
        comps = []
    if solid:
        comps.append({"type": "BoxCollider", "size": [1, 1, 1]})
    d = o(id, position=pos, scale=scale, components=comps)
    if rot:
        d["rotation"] = rot
    if parent:
        d["parent"] = parent
    if layer is not None:
        d["layer"] = layer
    return d


def mesh(id, prim, pos, scale, color, rot=None, parent=None, static=True, emission=None, name=None):
    c = {"type": "MeshRenderer", "primitive": prim, "color": color, "isStatic": static}
    if emission:
        c["emission"] = emission
    d = o(id, position=pos, scale=scale, components=[c])
    if rot:
        d["rotation"] = rot
    if parent:
        d["parent"] = parent
    if name:
        d["name"] = name
    return d


def prop(id, name, pos, size=None, rot=None, static=True, parent=None, color=None, emission=None):
    """A model of the catalogue drawn at `pos` (its centre, as for a box) and stretched to `size`
    (default: its catalogue size). It has no collider: the box that stood for the thing keeps
    that part (box(..., visible=False)), so the scene plays as before."""
    e = CATALOGUE[name]
    size = size or e["size"]
    c = {"type": "MeshRenderer", "model": e["file"], "isStatic": static}
    if color:
        c["color"] = color
    if emission:
        c["emission"] = emission
    d = o(id, position=pos, scale=[round(size[k] / e["size"][k], 4) for k in range(3)], components=[c])
    if rot:
        d["rotation"] = rot
    if parent:
        d["parent"] = parent
    return d


def dressed(id, name, pos, size, color, rot=None, model_size=None, lift=0.0, **kw):
    """The box `id` as a collider only, with the model `name` in its place (`id`_model): the
    model fills the box, or stands on the box's floor at `model_size`, raised by `lift`."""
    d = box(id, pos, size, color, rot=rot, visible=False, **kw)
    at = list(pos)
    if model_size:
        at[1] = round(pos[1] - size[1] / 2 + model_size[1] / 2 + lift, 4)
    prop(id + "_model", name, at, model_size or size, rot=rot)
    return d


def ui(id, parent, rect, *comps, active=None, name=None):
    r = {"type": "UIRect"}
    r.update(rect)
    d = o(id, parent=parent, components=[r] + list(comps))
    if active is not None:
        d["active"] = active
    if name:
        d["name"] = name
    return d


FULL = {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}


def at(ax, ay, px, py, w, h, pivot=None):
    r = {"anchorMin": [ax, ay], "anchorMax": [ax, ay], "anchoredPosition": [px, py], "sizeDelta": [w, h]}
    if pivot:
        r["pivot"] = pivot
    return r


def tr(en, pt, es):
    """A text the player reads, in English, Portuguese and Spanish."""
    return (en, pt, es)


def texts(text):
    """The label fields of a text: a plain string (no words to translate) or a tr() triple."""
    if isinstance(text, tuple):
        return {"text": text[0], "text_pt": text[1], "text_es": text[2]}
    return {"text": text}


# The controls as the touch screen's texts name them, and the same words for a keyboard and mouse or a
# pad: the game fills in the current bindings' names ("{Move}" is "W A S D" or the left stick, "{Look}"
# the mouse or the right stick, "{Interact}" the first key or the pad button of that action; DeviceText).
DEVICE_PHRASES = [
    [("Left stick walks, drag the right side to look.", "{Move}: walk. {Look}: look."),
     ("Left stick: walk. Drag right: look.", "{Move}: walk. {Look}: look."),
     ("Use opens", "{Interact} opens"), ("Use: ", "{Interact}: "),
     ("Crouch: stay low", "{Crouch}: stay low")],
    [("O controle esquerdo anda, arraste o lado direito para olhar.", "{Move}: andar. {Look}: olhar."),
     ("Controle esquerdo: andar. Arraste à direita: olhar.", "{Move}: andar. {Look}: olhar."),
     ("Usar abre", "{Interact} abre"), ("Usar: ", "{Interact}: "),
     ("Agachar: ficar abaixado", "{Crouch}: ficar abaixado")],
    [("El control izquierdo camina, arrastra el lado derecho para mirar.", "{Move}: caminar. {Look}: mirar."),
     ("Control izquierdo: caminar. Arrastra a la derecha: mirar.", "{Move}: caminar. {Look}: mirar."),
     ("Usar abre", "{Interact} abre"), ("Usar: ", "{Interact}: "),
     ("Agacharse: ir agachado", "{Crouch}: ir agachado")],
]


def by_device(touch, keys=None, pad=None):
    """A text that teaches the controls, for the device the player uses last: `touch` (a tr() triple), `keys`
    (a keyboard and mouse) and `pad`, tr() triples naming bindings as "{Interact}", "{Move}", "{Look}"...
    By default both are the touch text with the phrases of DEVICE_PHRASES swapped; a text in which some
    language names no control that way is refused (write its variants out)."""
    if isinstance(touch, dict):
        return touch
    if keys is None:
        swapped = []
        for lang, text in enumerate(touch):
            out = text
            for old, new in DEVICE_PHRASES[lang]:
                out = out.replace(old, new)
            if out == text:
                raise ValueError("by_device: no control phrase to swap in %r" % text)
            swapped.append(out)
        keys = tuple(swapped)
    return {"touch": touch, "keys": keys, "pad": pad or keys}


def device_text(text):
    """The DeviceText beside a label whose own text is by_device(text)["touch"]."""
    d = by_device(text)
    return {"type": "DeviceText", "keys": d["keys"][0], "keys_pt": d["keys"][1], "keys_es": d["keys"][2],
            "pad": d["pad"][0], "pad_pt": d["pad"][1], "pad_es": d["pad"][2]}


def label(text, size=36, align=1, color=[0.88, 0.86, 0.8, 1]):
    d = {"type": "Label"}
    d.update(texts(text))
    d.update({"fontSize": size, "alignment": align, "color": color})
    return d


def button(id, parent, rect, text, calls, size=34, cancel=False):
    """A button; a `cancel` one is what Escape and the pad's B press while its panel has the focus."""
    b = {"type": "Button", "onClick": [{"target": "@ui_click:AudioSource", "call": "Play"}] + calls}
    if cancel:
        b["cancel"] = True
    ui(id, parent, rect, {"type": "Image", "color": [0.16, 0.05, 0.05, 0.9]}, b)
    ui(id + "_label", id, FULL, label(text, size))


# The touch controls' look: a dark, half-seen disc with a bone-coloured ring.
TOUCH_DISC = {"type": "Image", "shape": 1, "color": [0.07, 0.02, 0.02, 0.5],
              "outlineColor": [0.8, 0.74, 0.64, 0.55], "outlineWidth": 5}
TOUCH_TEXT = [0.88, 0.84, 0.76, 0.85]


def touch_button(id, parent, rect, name, text, size=30, active=None):
    ui(id, parent, rect, dict(TOUCH_DISC),
       {"type": "InputButton", "buttonName": name}, active=active)
    ui(id + "_label", id, FULL, label(text, size, color=TOUCH_TEXT))


# What the lives screen says of an item held at a death ("{item}": its name, first letter in lower case).
LOST_ITEM = tr("You dropped the {item}. It is back where you found it.",
               "Você deixou cair: {item}. Voltou para onde estava.",
               "Se te cayó: {item}. Ha vuelto a donde estaba.")


# What killed the player, as the game controller tells it under "DeathCause" at a game over
# (src/common/game_screen.h), with the line the game-over scene says for it.
DEATH_CAUSES = [
    ("stalker", tr("The stalker caught you.", "O perseguidor te pegou.", "El acosador te atrapó.")),
    ("chainsaw", tr("The man with the chainsaw cut you down.", "O homem da motosserra te abateu.",
                    "El hombre de la motosierra acabó contigo.")),
    ("entity", tr("The entity took you.", "A entidade te levou.", "La entidad te llevó.")),
    ("ghost", tr("The ghost in the library took you.", "O fantasma da biblioteca te levou.",
                 "El fantasma de la biblioteca te llevó.")),
    ("trap", tr("A trap killed you.", "Uma armadilha te matou.", "Una trampa te mató.")),
    ("fall", tr("The fall killed you.", "A queda te matou.", "La caída te mató.")),
    ("death", tr("You died.", "Você morreu.", "Has muerto.")),
]


def death_cause_text(label_id, tail=None, lines=None):
    """The component that shows on `label_id` the line of the death that ended the game (read
    from "DeathCause"), each cause's line followed by `tail` (a tr() triple) when given; without a
    cause (an ending chosen, not a death) the label keeps its own text. `lines` maps a cause to a
    chapter's own line for it (a tr() triple: the prison's stalker is "the warden")."""
    rows = []
    for cause, line in DEATH_CAUSES:
        line = (lines or {}).get(cause, line)
        text = tuple(a + " " + b for a, b in zip(line, tail)) if tail else line
        rows.append(dict({"cause": cause}, **texts(text)))
    return {"type": "DeathCauseText", "label": "@%s:Label" % label_id, "causes": rows}


# The player's footsteps by floor (PlayerController.footSteps; entry 0 is never played): a chapter
# passes footsteps("wood") in player()'s `controller`; concrete is the default.
def footsteps(floor="concrete"):
    names = ["step%d" % i for i in range(1, 5)] if floor == "concrete" else ["step_%s%d" % (floor, i) for i in range(1, 5)]
    return [""] + ["sounds/%s.wav" % n for n in names]


# Rooms that ring: ReverbZone boxes (docs/audio.md), placed at the end of a chapter's objects.
# Each zone is (name, preset, centre [x, y, z], size [x, y, z]) with an optional yaw in degrees;
# where zones overlap the smallest holds. Presets: Corridor, SmallRoom, Hall, Stairwell, Outdoors.
def reverb_zones(zones):
    comment("Rooms that ring (ReverbZone): the listener hears the smallest zone he stands in.")
    for z in zones:
        name, preset, pos, size = z[:4]
        yaw = z[4] if len(z) > 4 else 0
        o("reverb_" + name, name="Reverb " + name, position=pos, rotation=[0, yaw, 0],
          components=[{"type": "ReverbZone", "preset": preset, "size": size}])


# The sounds worth a caption, with what a player who cannot hear them should read.
CAPTIONED_SOUNDS = [
    ("sounds/stalker_step1.wav", tr("Heavy footsteps", "Passos pesados", "Pasos pesados")),
    ("sounds/stalker_step2.wav", tr("Heavy footsteps", "Passos pesados", "Pasos pesados")),
    ("sounds/scream.wav", tr("A scream", "Um grito", "Un grito")),
    ("music/chase.ogg", tr("It is chasing you", "Ele está te perseguindo", "Te está persiguiendo")),
    ("sounds/chainsaw_idle.wav", tr("A chainsaw idles", "Uma motosserra em marcha lenta", "Una motosierra al ralentí")),
    ("sounds/chainsaw_rev.wav", tr("A chainsaw revs", "Uma motosserra acelera", "Una motosierra acelera")),
    ("sounds/chainsaw_run.wav", tr("A chainsaw roars", "Uma motosserra ruge", "Una motosierra ruge")),
    ("sounds/chainsaw_stop.wav", tr("The chainsaw stops", "A motosserra para", "La motosierra se detiene")),
    ("sounds/chainsaw_cut.wav", tr("The chainsaw bites", "A motosserra corta", "La motosierra corta")),
    ("sounds/whispers.wav", tr("Whispers", "Sussurros", "Susurros")),
    ("sounds/whisper1.wav", tr("Whispers", "Sussurros", "Susurros")),
    ("sounds/whisper2.wav", tr("Whispers", "Sussurros", "Susurros")),
    ("sounds/emf.wav", tr("A meter crackles: it is coming", "Um medidor chia: está vindo",
                          "Un medidor chisporrotea: se acerca")),
    ("sounds/door_open.wav", tr("A door opens", "Uma porta se abre", "Se abre una puerta")),
]


def alpha(keys):
    return {"path": "", "property": "alpha", "keys": keys}



# The player's arms with the torch (the object "ArmsAndFlash" under the camera, which the
# flashlight option switches) and the paths the camera clips give them and the light.
ARMS = "Camera/ArmsAndFlash"
FLASHLIGHT = ARMS + "/Flashlight"
# The right hand's item anchors (Inventory.handsPos, chosen by the item table's handPosID), one
# place turned two ways: 0 a quarter left for keys and small things (a key's bit points ahead,
# its ring in the fist), 1 half round and tipped for long tools (a shovel's blade ahead and
# down, its handle back and up along the forearm).
HANDS = [("hand0", [0, -90, 0]), ("hand1", [58, 180, 0])]
# The held size of an item (the item table's handScale: a share of its size in the world). The
# hand is a forearm's length from the eye, where things the world shows large enough to find
# would fill the view; the hand keeps every item inside the capsule, so no wall cuts it
# (tests/content/arms_test.cpp).
HAND_SMALL = 0.45  # keys, salt, a lighter
HAND_LONG = 0.19   # a shovel


def arms_sway(keys, path_keys=None):
    """Tracks that turn the arms and the held item alike: `keys` rotation keys, `path_keys`
    position keys (offsets in the camera's space from where they rest: the arms at its origin,
    the hands at their anchor, turned as HANDS has them)."""
    hand = CATALOGUE["arms"]["item"]
    tracks = []
    for path, rest, turn in [(ARMS, [0, 0, 0], [0, 0, 0])] + [("Camera/" + h, hand, r) for h, r in HANDS]:
        tracks.append({"path": path, "property": "rotation",
                       "keys": [[t, [round(turn[k] + v[k], 3) for k in range(3)]] for t, v in keys]})
        if path_keys:
            tracks.append({"path": path, "property": "position",
                           "keys": [[t, [round(rest[k] + v[k], 4) for k in range(3)]] for t, v in path_keys]})
    return tracks


# A catch: the arms drop out of the view, turning down and out.
ARMS_DROP = arms_sway([[0, [0, 0, 0]], [0.3, [12, 0, -8]], [1.0, [40, 0, -20]]],
                      [[0, [0, 0, 0]], [0.3, [0, -0.04, 0]], [1.0, [0, -0.3, -0.05]]])


def player(spawn_pos, spawn_yaw, extra_clips=(), controller={}, far_clip=40):
    """The player: capsule, footsteps, inventory, camera clips; the camera with its listener and
    interaction ray, the arms with the torch and its light, the hand the items are held in.
    `extra_clips` are the chapter's catch clips: those without tracks of their own for the arms
    drop them (ARMS_DROP)."""
    extra_clips = [dict(c, tracks=c["tracks"] + ARMS_DROP) if not any(t["path"] == ARMS for t in c["tracks"]) else c
                   for c in extra_clips]
    arms = CATALOGUE["arms"]
    comment("The player: capsule, footsteps, inventory; the camera with its arms, flashlight, listener and interaction ray.")
    o("player", tag="Player", layer=9, position=spawn_pos, rotation=[0, spawn_yaw, 0], components=[
        {"type": "CharacterMover", "height": 1.8, "radius": 0.35, "center": [0, 0, 0], "stepOffset": 0.3},
        {"type": "AudioSource", "volume": 0.6},
        {"type": "Inventory", "handsPos": ["@" + h for h, _ in HANDS], "database": "@items:ItemsDatabase", "itemCameraLayerID": 11,
         "itemLayerID": 8, "DropButton": "@btn_drop", "dropPoint": "@drop_point",
         # An item held at a death goes back where it was found; the lives screen tells it, the message line after.
         "lostLabel": "@lives_item:Label", "lostMessage": "@message:Label", **{k: v for k, v in zip(("lostText", "lostText_pt", "lostText_es"), LOST_ITEM)}},
        {"type": "ClipPlayer", "clips": [
            {"name": "Idle", "length": 3.0, "loop": True, "tracks": [
                {"path": FLASHLIGHT, "property": "rotation", "keys": [[0, [0, 0, 0]], [1.5, [0.8, 0.6, 0]], [3, [0, 0, 0]]]},
                # The catch clips dim the flashlight and drop the arms; idling and walking give them back after a respawn.
                {"path": FLASHLIGHT, "property": "intensity", "keys": [[0, 3.2], [3, 3.2]]}] +
                arms_sway([[0, [0, 0, 0]], [1.5, [0.6, 0.4, 0.3]], [3, [0, 0, 0]]],
                          [[0, [0, 0, 0]], [1.5, [0, -0.004, 0]], [3, [0, 0, 0]]])},
            {"name": "Walk", "length": 1.0, "loop": True, "tracks": [
                {"path": FLASHLIGHT, "property": "rotation",
                 "keys": [[0, [0, 0, 0]], [0.25, [1.5, 1.2, 0]], [0.5, [0, 0, 0]], [0.75, [1.5, -1.2, 0]], [1, [0, 0, 0]]]},
                {"path": FLASHLIGHT, "property": "intensity", "keys": [[0, 3.2], [1, 3.2]]}] +
                # The arms bob twice a cycle, down with each step, and swing a little from side to side.
                arms_sway([[0, [0, 0, 0]], [0.25, [1.2, 0.8, 0.6]], [0.5, [0, 0, 0]], [0.75, [1.2, -0.8, -0.6]], [1, [0, 0, 0]]],
                          [[0, [0, 0, 0]], [0.25, [0.004, -0.012, 0]], [0.5, [0, 0, 0]], [0.75, [-0.004, -0.012, 0]],
                           [1, [0, 0, 0]]]),
             "events": [{"time": 0.25, "call": "FootStepPlay"}, {"time": 0.75, "call": "FootStepPlay"}]},
            {"name": "Hit", "length": 2.0, "tracks": [
                {"path": FLASHLIGHT, "property": "rotation", "keys": [[0, [0, 0, 0]], [0.2, [35, -40, 20]], [2, [60, -30, 40]]]},
                {"path": FLASHLIGHT, "property": "intensity", "keys": [[0, 3.2], [0.3, 0.4], [0.5, 2.5], [2, 0]]}] + ARMS_DROP},
            {"name": "BedGrab", "length": 2.0, "tracks": [
                {"path": FLASHLIGHT, "property": "rotation", "keys": [[0, [0, 0, 0]], [0.3, [-30, 20, 0]], [2, [-50, 40, 30]]]},
                {"path": FLASHLIGHT, "property": "intensity", "keys": [[0, 3.2], [1.5, 1], [2, 0]]}] + ARMS_DROP},
            {"name": "ChestGrab", "length": 2.0, "tracks": [
                {"path": FLASHLIGHT, "property": "rotation", "keys": [[0, [0, 0, 0]], [0.3, [-45, 0, 0]], [2, [-60, 10, 25]]]},
                {"path": FLASHLIGHT, "property": "intensity", "keys": [[0, 3.2], [1.5, 1], [2, 0]]}] + ARMS_DROP}] + extra_clips},
        {"type": "PlayerController", "gameControll": "@gc:GameControll", "walkSpeed": 2.6, "crouchSpeed": 1.3,
         "cameraTransform": "@camera", "cameraAnimation": "@player:ClipPlayer",
         "cameraHitAnimName": "Hit", "cameraIdleAnimName": "Idle", "cameraMoveAnimName": "Walk",
         "normalHeight": 1.8, "crouchHeight": 1.0, "cameraNormalOffset": 0.7, "cameraCrouchOffset": 0.25,
         "obstacleLayers": 1, "clampXaxis": [-80, 80], "legsFixTime": 2,
         "imageStand": "@icon_stand", "imageCrouch": "@icon_crouch",
         "imageExitHidePlace": "@btn_unhide", "touchfield": "@look_field:FixedTouchField",
         "footSteps": ["", "sounds/step1.wav", "sounds/step2.wav", "sounds/step3.wav", "sounds/step4.wav"],
         "legBreakSound": "sounds/hit.wav", "_concrete": True, **controller}])
    o("camera", name="Camera", tag="Viewpoint", parent="player", layer=9, position=[0, 0.7, 0], components=[
        {"type": "Camera", "fieldOfView": 62, "nearClipPlane": 0.05, "farClipPlane": far_clip, "backgroundColor": [0.01, 0.01, 0.015, 1]},
        {"type": "AudioListener"},
        {"type": "Interact", "rayDistance": 2.6, "interactLayers": 4353, "interactTag": "Interact",
         "inventory": "@player:Inventory", "interactButton": "@btn_interact", "Item_Description": "@message:Label"}])
    # The arms, posed in the camera's space by tools/make_arms.py, all within the capsule's
    # radius of the eye (a wall never cuts them); the torch in the left hand, its light at the lens.
    o("arms", name="ArmsAndFlash", parent="camera", layer=9, components=[
        {"type": "MeshRenderer", "model": arms["file"]}])
    o("torch", name="Torch", parent="arms", layer=9, position=arms["torch"]["position"],
      rotation=arms["torch"]["rotation"], components=[{"type": "MeshRenderer", "model": CATALOGUE["flashlight"]["file"]}])
    o("flashlight", name="Flashlight", parent="arms", position=arms["lens"], components=[
        {"type": "Light", "lightType": "Spot", "color": [1, 0.93, 0.8], "intensity": 3.2, "range": 16, "spotAngle": 46},
        {"type": "FlashlightScript"}])
    # The torch key and button: the arms come up with the torch lit whatever the menu's option was.
    o("torch_switch", parent="player", components=[
        {"type": "TorchSwitch", "arms": "@arms", "flashlight": "@flashlight:FlashlightScript",
         "player": "@player:PlayerController"}])
    # The held item sits in the right hand (it sways with the arms, and stays when they are off);
    # a dropped one is let go ahead, clear of the capsule.
    for h, turn in HANDS:
        o(h, parent="camera", position=arms["item"], rotation=turn)
    o("drop_point", parent="camera", position=[0.3, -0.28, 0.45])


def interface(tips_text, win_text, goal_text=None, goal_key=None, objective=None, captions=()):
    """The canvas: touch controls, messages, note reader, tips, pause, win, loading cover,
    blood, fade and lives screens, all wired to the game controller "gc". The tips and the goal teach
    the controls of the device in use (a tr() triple in the touch screen's words, or a by_device()).
    `objective` is the
    chapter's list of tr() lines, the next thing to do in order; the chapter's events move it on
    with reach(n)."""
    comment("The interface: touch controls, messages, note reader, tips, pause, win, loading cover, blood, fade, lives.")
    o("canvas", components=[{"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5}])
    ui("hud", "canvas", FULL, {"type": "TouchControls", "buttons": "@touch_buttons", "player": "@player:PlayerController",
                               "controls": ["@joystick:UIRect", "@btn_interact:UIRect", "@btn_crouch:UIRect",
                                            "@btn_drop:UIRect", "@btn_unhide:UIRect", "@btn_pause:UIRect", "@btn_torch:UIRect",
                                            "@btn_tips:UIRect"],
                               "touchOnly": ["@joystick", "@touch_actions"]})
    ui("look_field", "hud", {"anchorMin": [0.4, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"type": "Panel", "color": [0, 0, 0, 0]}, {"type": "FixedTouchField"})
    ui("joystick", "hud", at(0, 0, 90, 90, 300, 300, pivot=[0, 0]),
       {"type": "Image", "shape": 1, "color": [0.07, 0.02, 0.02, 0.3], "outlineColor": [0.8, 0.74, 0.64, 0.35],
        "outlineWidth": 5},
       {"type": "JoystickControll", "horizontalAxisName": "Horizontal", "verticalAxisName": "Vertical"})
    ui("joystick_knob", "joystick", {"sizeDelta": [120, 120]},
       {"type": "Image", "shape": 1, "color": [0.8, 0.74, 0.64, 0.3], "raycastTarget": False})
    # The buttons, switched off together while the player is locked (a catch, the lives screen).
    ui("touch_buttons", "hud", FULL)
    # The stick and the action buttons are a finger's: keys and a pad have their own (pause and help stay).
    ui("touch_actions", "touch_buttons", FULL)
    touch_button("btn_interact", "touch_actions", at(1, 0, -110, 150, 190, 190, pivot=[1, 0]), "Interact",
                 tr("Use", "Usar", "Usar"), 40, active=False)
    touch_button("btn_crouch", "touch_actions", at(1, 0, -340, 70, 140, 140, pivot=[1, 0]), "Crouch", "", 26)
    # Sized to stay inside the round button in every language ("Levantarse").
    ui("icon_stand", "btn_crouch", FULL, label(tr("Crouch", "Agachar", "Agacharse"), 21, color=TOUCH_TEXT))
    ui("icon_crouch", "btn_crouch", FULL, label(tr("Stand", "Levantar", "Levantarse"), 21, color=TOUCH_TEXT), active=False)
    touch_button("btn_drop", "touch_actions", at(1, 0, -340, 240, 120, 120, pivot=[1, 0]), "Drop",
                 tr("Drop", "Largar", "Soltar"), 26, active=False)
    touch_button("btn_unhide", "touch_actions", at(1, 0, -110, 380, 160, 160, pivot=[1, 0]), "Unhide",
                 tr("Leave", "Sair", "Salir"), 30, active=False)
    touch_button("btn_torch", "touch_actions", at(1, 1, -260, -40, 90, 90, pivot=[1, 1]), "Torch",
                 tr("Torch", "Lanterna", "Linterna"), 17)
    touch_button("btn_pause", "touch_buttons", at(1, 1, -40, -40, 90, 90, pivot=[1, 1]), "Pause", "II", 44)
    ui("btn_tips", "touch_buttons", at(1, 1, -150, -40, 90, 90, pivot=[1, 1]), dict(TOUCH_DISC),
       {"type": "Button", "onClick": [{"target": "@ui_click:AudioSource", "call": "Play"},
                                      {"target": "@gc:GameControll", "call": "OpenTips"}]})
    ui("btn_tips_label", "btn_tips", FULL, label("?", 44, color=TOUCH_TEXT))
    ui("message", "hud", at(0.5, 0, 0, 60, 1100, 80, pivot=[0.5, 0]), label("", 36))
    if goal_text:
        # The first-minute goal: top left, beside the view rather than over it, once per chapter.
        ui("goal", "hud", FULL, {"type": "ChapterGoal", "key": goal_key, "panel": "@goal_panel",
                                 "player": "@player:PlayerController", "seconds": 8})
        ui("goal_panel", "goal", at(0, 1, 40, -210 if objective else -40, 720, 290, pivot=[0, 1]),
           {"type": "Panel", "color": [0, 0, 0, 0.55], "raycastTarget": False}, active=False)
        ui("goal_text", "goal_panel", {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, -30]},
           label(by_device(goal_text)["touch"], 30, align=0, color=[0.92, 0.9, 0.84, 1]), device_text(goal_text))

    if objective:
        # The objective: top left, under the pause and help buttons' row, after every spawn and each step.
        ui("objective", "hud", FULL, {"type": "Objective", "label": "@objective_text:Label",
                                      "panel": "@objective_panel", "seconds": 7, "covers": ["@fade", "@lives"],
                                      "labels": ["@pause_objective:Label", "@tips_objective:Label"],
                                      "steps": [dict(texts(s)) for s in objective]})
        ui("objective_panel", "objective", at(0, 1, 40, -40, 760, 150, pivot=[0, 1]),
           {"type": "Panel", "color": [0, 0, 0, 0.55], "raycastTarget": False}, active=False)
        ui("objective_text", "objective_panel", {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, -20]},
           label("", 30, align=0, color=[0.95, 0.88, 0.62, 1]))

    # Captions of the sounds that matter, large and backed for a phone, at the bottom of the view above
    # the message line, as subtitles are: clear of the objective and the goal in the top left corner.
    ui("captions", "canvas", FULL, {"type": "Captions", "label": "@captions_text:Label", "panel": "@captions_panel",
                                    "listener": "@camera", "watched": ["@chase_music:AudioSource"],
                                    # A chapter's own rows (a clip from one object: a scare's scream) first.
                                    "sounds": [{"sound": s, "text": t[0], "text_pt": t[1], "text_es": t[2], "from": "@" + f}
                                               for s, f, t in captions] +
                                              [{"sound": s, "text": t[0], "text_pt": t[1], "text_es": t[2]}
                                               for s, t in CAPTIONED_SOUNDS]})
    ui("captions_panel", "captions", at(0.5, 0, 0, 150, 900, 170, pivot=[0.5, 0]),
       {"type": "Panel", "color": [0, 0, 0, 0.62], "raycastTarget": False}, active=False)
    ui("captions_text", "captions_panel", {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, -20]},
       label("", 42, color=[0.96, 0.94, 0.88, 1]))

    ui("note_system", "canvas", FULL, {"type": "Panel", "color": [0, 0, 0, 0.75]}, active=False)
    ui("note_paper", "note_system", at(0.5, 0.5, 0, 0, 1000, 800), {"type": "Panel", "color": [0.82, 0.78, 0.66, 1]})
    ui("note_title", "note_paper", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "anchoredPosition": [0, -30], "sizeDelta": [-80, 80]},
       label("", 44, color=[0.15, 0.08, 0.05, 1]))
    # The text starts under the title, however short it is.
    ui("note_text", "note_paper", {"anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, -20], "sizeDelta": [-100, -260]},
       dict(label("", 32, align=0, color=[0.15, 0.1, 0.08, 1]), verticalAlignment=1))
    button("note_close", "note_paper", at(0.5, 0, 0, 40, 260, 80, pivot=[0.5, 0]), tr("Close", "Fechar", "Cerrar"), [{"target": "@gc:GameControll", "call": "HideNote"}])

    ui("tips", "canvas", FULL, {"type": "Panel", "color": [0, 0, 0, 0.8]}, active=False)
    ui("tips_text", "tips", at(0.5, 0.5, 0, 60, 1300, 600),
       label(by_device(tips_text)["touch"], 36), device_text(tips_text))
    button("tips_close", "tips", at(0.5, 0.5, 0, -330, 260, 80), tr("Close", "Fechar", "Cerrar"), [{"target": "@gc:GameControll", "call": "CloseTips"}])

    # The pause menu lies over every other panel of the canvas (the note, the help, the captions,
    # a chapter's keypads, the death's fade and blood), wherever they are declared; only the
    # loading cover lies over it.
    ui("pause_panel", "canvas", dict(FULL, drawOrder=10), {"type": "Panel", "color": [0, 0, 0, 0.9]}, active=False)
    ui("pause_title", "pause_panel", at(0.5, 0.5, 0, 300, 900, 100), label(tr("Paused", "Pausado", "En pausa"), 72, color=[0.75, 0.08, 0.06, 1]))
    # The sliders apply as they move (the game controller) and show their values; the menu's
    # settings have the same ones.
    ui("volume_label", "pause_panel", at(0.5, 0.5, -380, 215, 300, 60), label(tr("Volume", "Volume", "Volumen"), 36, align=2))
    ui("volume_value", "pause_panel", at(0.5, 0.5, 565, 215, 140, 60), label("", 32, align=0))
    ui("volume_slider", "pause_panel", at(0.5, 0.5, 150, 215, 600, 50),
       {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 1,
        "onValueChanged": [{"target": "@volume_slider:PreferenceSlider", "call": "Apply"},
                           {"target": "@gc:GameControll", "call": "ConfigureApply"}]},
       {"type": "PreferenceSlider", "slider": "@volume_slider:Slider", "key": "Volume", "defaultValue": 1,
        "valueLabel": "@volume_value:Label", "displayScale": 100, "valueSuffix": " %"})
    ui("sens_label", "pause_panel", at(0.5, 0.5, -380, 135, 300, 60), label(tr("Sensitivity", "Sensibilidade", "Sensibilidad"), 36, align=2))
    ui("sens_value", "pause_panel", at(0.5, 0.5, 565, 135, 140, 60), label("", 32, align=0))
    ui("sens_slider", "pause_panel", at(0.5, 0.5, 150, 135, 600, 50),
       {"type": "Slider", "minValue": 10, "maxValue": 150, "value": 50, "wholeNumbers": True,
        "onValueChanged": [{"target": "@sens_slider:PreferenceSlider", "call": "Apply"},
                           {"target": "@gc:GameControll", "call": "ConfigureApply"}]},
       {"type": "PreferenceSlider", "slider": "@sens_slider:Slider", "key": "Sensitivity", "defaultValue": 50,
        "valueLabel": "@sens_value:Label", "storeFloat": True})
    # Captions: an option of its own, also in the main menu's settings.
    ui("btn_captions", "pause_panel", at(0.5, 0.5, 0, 45, 420, 80), {"type": "Image", "color": [0.16, 0.05, 0.05, 0.9]},
       {"type": "Button", "onClick": [{"target": "@ui_click:AudioSource", "call": "Play"},
                                      {"target": "@btn_captions:PrefToggle", "call": "Toggle"}]},
       {"type": "PrefToggle", "key": "Captions", "defaultValue": 1,
        "OFF_ON": ["@captions_off", "@captions_on"]})
    ui("btn_captions_label", "btn_captions", at(0.5, 0.5, -40, 0, 320, 80), label(tr("Captions", "Legendas", "Subtítulos"), 34))
    ui("captions_off", "btn_captions", at(1, 0.5, -60, 0, 100, 60), label(tr("OFF", "NÃO", "NO"), 30))
    ui("captions_on", "btn_captions", at(1, 0.5, -60, 0, 100, 60), label(tr("ON", "SIM", "SÍ"), 30, color=[0.85, 0.1, 0.08, 1]),
       active=False)
    # Headphones: 3-D sound (HRTF) on, plain stereo panning for speakers off (the audio follows the key).
    ui("btn_headphones", "pause_panel", at(0.5, 0.5, 460, 45, 420, 80), {"type": "Image", "color": [0.16, 0.05, 0.05, 0.9]},
       {"type": "Button", "onClick": [{"target": "@ui_click:AudioSource", "call": "Play"},
                                      {"target": "@btn_headphones:PrefToggle", "call": "Toggle"}]},
       {"type": "PrefToggle", "key": "Headphones", "defaultValue": 1,
        "OFF_ON": ["@headphones_off", "@headphones_on"]})
    ui("btn_headphones_label", "btn_headphones", at(0.5, 0.5, -40, 0, 320, 80), label(tr("Headphones", "Fones de ouvido", "Auriculares"), 34))
    ui("headphones_off", "btn_headphones", at(1, 0.5, -60, 0, 100, 60), label(tr("OFF", "NÃO", "NO"), 30))
    ui("headphones_on", "btn_headphones", at(1, 0.5, -60, 0, 100, 60), label(tr("ON", "SIM", "SÍ"), 30, color=[0.85, 0.1, 0.08, 1]),
       active=False)
    # Every setting applies as it changes: no Apply. Look inversion in its place.
    ui("btn_invert", "pause_panel", at(0.5, 0.5, 0, -50, 420, 80), {"type": "Image", "color": [0.16, 0.05, 0.05, 0.9]},
       {"type": "Button", "onClick": [{"target": "@ui_click:AudioSource", "call": "Play"},
                                      {"target": "@btn_invert:PrefToggle", "call": "Toggle"}]},
       {"type": "PrefToggle", "key": "InvertLook", "defaultValue": 0,
        "OFF_ON": ["@invert_off", "@invert_on"]})
    ui("btn_invert_label", "btn_invert", at(0.5, 0.5, -40, 0, 320, 80), label(tr("Invert look", "Inverter olhar", "Invertir vista"), 34))
    ui("invert_off", "btn_invert", at(1, 0.5, -60, 0, 100, 60), label(tr("OFF", "NÃO", "NO"), 30))
    ui("invert_on", "btn_invert", at(1, 0.5, -60, 0, 100, 60), label(tr("ON", "SIM", "SÍ"), 30, color=[0.85, 0.1, 0.08, 1]),
       active=False)
    button("btn_resume", "pause_panel", at(0.5, 0.5, 0, -145, 420, 90), tr("Resume", "Continuar", "Continuar"), [{"target": "@gc:GameControll", "call": "PauseGame"}],
           cancel=True)
    button("btn_menu", "pause_panel", at(0.5, 0.5, 0, -240, 420, 90), tr("Save and quit", "Salvar e sair", "Guardar y salir"),
           [{"target": "@gc:GameControll", "call": "PauseGame"}, {"target": "@gc:SaveGameManager", "call": "Save"}])
    # The help (what the view's own "?" opens): with the pointer held (a mouse, a pad) the pause menu
    # is the way to it. It leaves the pause for the help, which holds the time itself (opened first, so
    # time and the pointer stay held across the change).
    button("btn_help", "pause_panel", at(0.5, 0.5, 0, -335, 420, 90), tr("Help", "Ajuda", "Ayuda"),
           [{"target": "@gc:GameControll", "call": "OpenTips"}, {"target": "@gc:GameControll", "call": "PauseGame"}])

    if objective:
        # The objective on demand: the current line at the top of the pause menu and of the help.
        for panel in ("pause", "tips"):
            parent = "pause_panel" if panel == "pause" else "tips"
            ui(panel + "_objective_title", parent, at(0.5, 1, 0, -24, 1500, 44, pivot=[0.5, 1]),
               label(tr("Objective", "Objetivo", "Objetivo"), 26, color=[0.7, 0.66, 0.58, 1]))
            # Two lines: the longer objectives wrap.
            ui(panel + "_objective", parent, at(0.5, 1, 0, -66, 1500, 76, pivot=[0.5, 1]),
               label("", 28, color=[0.95, 0.88, 0.62, 1]))

    ui("win_panel", "canvas", FULL, {"type": "Panel", "color": [0, 0, 0, 1]}, active=False)
    ui("win_text", "win_panel", at(0.5, 0.5, 0, 80, 1400, 200), label(win_text, 56))
    button("win_menu", "win_panel", at(0.5, 0.5, 0, -200, 420, 90), tr("Main menu", "Menu principal", "Menú principal"), [{"target": "@gc:GameControll", "call": "MainMenuExit", "arg": 0}])

    ui("cover", "canvas", dict(FULL, drawOrder=20), {"type": "Panel", "color": [0, 0, 0, 1]}, active=False)
    ui("cover_slider", "cover", at(0.5, 0.2, 0, 0, 900, 30), {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0, "interactable": False})
    ui("cover_value", "cover", at(0.5, 0.2, 0, 60, 300, 60), label("0%", 36))

    ui("blood", "canvas", FULL, {"type": "Panel", "color": [0.45, 0, 0, 0], "raycastTarget": False},
       {"type": "ClipPlayer", "clips": [
           {"name": "BloodPulse", "length": 1.2, "loop": True, "tracks": [alpha([[0, 0.15], [0.6, 0.45], [1.2, 0.15]])]},
           {"name": "BloodFade", "length": 1.5, "tracks": [alpha([[0, 0.45], [1.5, 0]])]}]})
    ui("fade", "canvas", FULL, {"type": "Panel", "color": [0, 0, 0, 1], "raycastTarget": False},
       {"type": "ClipPlayer", "clips": [
           {"name": "Fade", "length": 2.0, "tracks": [alpha([[0, 1], [2, 0]])]},
           {"name": "FadeIn", "length": 1.5, "tracks": [alpha([[0, 0], [1.5, 1]])]},
           {"name": "FadeOut", "length": 0.8, "tracks": [alpha([[0, 1], [0.8, 0]])]},
           {"name": "FadeInOut", "length": 2.0, "tracks": [alpha([[0, 0], [1, 1], [2, 0]])]}]})
    ui("lives", "canvas", FULL, {"type": "Panel", "color": [0, 0, 0, 1], "raycastTarget": False},
       {"type": "ClipPlayer", "clips": [
           {"name": "LifesCount", "length": 3.0, "tracks": [alpha([[0, 1], [2.6, 1], [3, 0]]),
            {"path": "Count", "property": "scale", "keys": [[0, [1.3, 1.3, 1]], [0.6, [1, 1, 1]]]}]}]},
       active=False)
    ui("lives_count", "lives", at(0.5, 0.5, 0, 80, 400, 200), label("3", 140, color=[0.75, 0.06, 0.05, 1]), name="Count")
    ui("quote", "lives", at(0.5, 0.5, 0, -120, 1400, 160), label("", 40, color=[0.8, 0.78, 0.72, 1]))
    ui("lives_item", "lives", at(0.5, 0.5, 0, -300, 1400, 60), label("", 32, color=[0.85, 0.8, 0.62, 1]))
    # After a lost run that goes on here: what ended it, under the line that says so.
    ui("lives_cause", "lives", at(0.5, 0.5, 0, -235, 1400, 60), label("", 34, color=[0.75, 0.12, 0.08, 1]))
    o("death_cause", components=[death_cause_text("lives_cause")])


def game_controller(text, quotes, kind, threat, stalker=None, level=None):
    """The game controller "gc": its level manager, `GameControll` wired to the player and the
    interface, the save manager. `quotes` are tr() triples. `kind` holds the chapter flags (level1, level2, ...), `threat`
    the fields naming the stalker and the spawn points, in the order they are written."""
    comment(text)
    lm = {"type": "LevelManagerScript"}
    if stalker:
        lm["Enemy"] = stalker
    lm.update({"CoverPanel": "@cover", "slider": "@cover_slider:Slider", "loading_value": "@cover_value:Label"})
    if level is not None:
        lm["level"] = level
    gc = {"type": "GameControll", "lifeCount": 3, "player": "@player:PlayerController", "inventory": "@player:Inventory"}
    gc.update(threat)
    gc.update({
        "hideCursor": True,
        "fadeScreen": "@fade:ClipPlayer", "bloodScreen": "@blood:ClipPlayer", "lifesCountScreen": "@lives:ClipPlayer",
        "bloodPulsingAnimName": "BloodPulse", "bloodFadeAnimName": "BloodFade", "fadeOutAnimName": "FadeOut",
        "fadeInAnimName": "FadeIn", "FadeInAndOutAnim": "FadeInOut",
        "gameControllPanel": "@hud", "pausePanel": "@pause_panel", "gameWinPanel": "@win_panel",
        "Note_System": "@note_system", "TipsPanel": "@tips",
        "volumeSlider": "@volume_slider:Slider", "sensitivitySlider": "@sens_slider:Slider",
        "Note_Title": "@note_title:Label", "Note_Text": "@note_text:Label", "Quotes_Text": "@quote:Label",
        "quotes": [q[0] for q in quotes], "quotes_pt": [q[1] for q in quotes], "quotes_es": [q[2] for q in quotes],
        "LM": "@gc:LevelManagerScript"})
    if any(d.get("id") == "objective" for d in objs):
        gc["objective"] = "@objective:Objective"
    gc.update(kind)
    o("gc", name="GameController", components=[lm, gc, {"type": "SaveGameManager"}, {"type": "FPSScript"}])


SCENE_FORMAT = 1  # the "format" of the files written here (the game's loader checks it)


def layout(value, indent=0):
    """A value in the one layout of scene files, as `horror fmt` writes it: one property or list element
    per line, two spaces deeper per level; empty containers and lists of plain values on one line."""
    pad = " " * (indent + 2)
    if isinstance(value, dict):
        if not value:
            return "{}"
        return ("{\n" + ",\n".join(pad + json.dumps(k, ensure_ascii=False) + ": " + layout(v, indent + 2)
                                    for k, v in value.items()) + "\n" + " " * indent + "}")
    if isinstance(value, list):
        if not value:
            return "[]"
        if all(not isinstance(v, (dict, list)) for v in value):
            return "[" + ", ".join(json.dumps(v, ensure_ascii=False) for v in value) + "]"
        return "[\n" + ",\n".join(pad + layout(v, indent + 2) for v in value) + "\n" + " " * indent + "]"
    return json.dumps(value, ensure_ascii=False)


def reach(n):
    """The event call that moves the chapter's objective on to line n."""
    return {"target": "@objective:Objective", "call": "Reach", "arg": n}


def read_scene(path):
    """A scene file as dump() and `horror fmt` write it (JSON with whole-line // comments), parsed."""
    with open(path, encoding="utf-8") as f:
        return json.loads("".join(line for line in f if not line.lstrip().startswith("//")))


def dump(path, name, header, fog, navigation):
    lines = [*("// " + h for h in header),
             "{",
             '  "format": ' + str(SCENE_FORMAT) + ',',
             '  "name": ' + json.dumps(name) + ',',
             '  "fog": ' + layout(json.loads(fog), 2) + ',',
             '  "navigation": ' + layout(json.loads(navigation), 2) + ',',
             '  "objects": [']
    # {"//": text} entries are comments on lines of their own before the object that follows.
    entries = [d for d in objs if "//" not in d]
    pending = []
    n = 0
    for d in objs:
        if "//" in d:
            pending.append("    // " + d["//"])
            continue
        lines += pending
        pending = []
        n += 1
        lines.append("    " + layout(d, 4) + ("," if n < len(entries) else ""))
    lines += pending
    lines += ["  ]", "}"]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def stalker(pos, yaw, waypoints, look_radius=15):
    """The stalker "stalker" (tag "Enemy", layer 2): capsule, agent, the stalker animator, its
    footsteps, `Enemy` walking `waypoints` (ids), `IKControl`. The caller adds its body (children
    of "stalker"), then calls stalker_voice_and_difficulty()."""
    o("stalker", tag="Enemy", layer=2, position=pos, rotation=[0, yaw, 0], components=[
        {"type": "CapsuleCollider", "radius": 0.35, "height": 2.0, "center": [0, 1, 0]},
        {"type": "RigidBody", "isKinematic": True},
        {"type": "NavAgent", "speed": 1.2, "stoppingDistance": 0.3, "acceleration": 20, "angularSpeed": 360, "radius": 0.35, "height": 2.0},
        {"type": "Animator", "controller": "anim/stalker_animator.json"},
        {"type": "AudioSource", "spatialBlend": 1, "minDistance": 1, "maxDistance": 14},
        {"type": "Enemy", "player": "@player:PlayerController", "head": "@stalker_head", "Scream": "@stalker_scream:AudioSource",
         "doorsLayer": 4096, "seeDistance": look_radius, "enemyFOV": [0, 55], "closeDistance": 3, "lostTime": 4, "patrolTime": 3,
         "walkSpeed": 1.2, "footSteps": ["", "sounds/stalker_step1.wav", "sounds/stalker_step2.wav"],
         "catchSound": "sounds/catch.wav", "hitSound": "sounds/hit.wav",
         "wayPoints": ["@" + w for w in waypoints], "wayPointWaitTime": 3, "playerLookSpeed": 240, "catchDistance": 1.3,
         "Dificuldade": "@difficulty:DifficultyScript"},
        {"type": "IKControl"}])


def stalker_breath(parent="stalker"):
    """The stalker's breathing, heard only close by (it stops while the stalker is switched off)."""
    o(parent + "_breath", parent=parent, position=[0, 1.6, 0], components=[
        {"type": "AudioSource", "clip": "sounds/stalker_breath.wav", "loop": True, "playOnAwake": True, "volume": 0.7,
         "spatialBlend": 1, "minDistance": 1, "maxDistance": 7, "rolloff": "Linear"}])


def stalker_voice_and_difficulty(squeaks):
    """The stalker's look point and scream, and the "difficulty" object (`DifficultyScript`) that
    sets its speeds and switches the squeaky floors `squeaks` (ids)."""
    o("stalker_head", parent="stalker", layer=2, position=[0, 1.7, 0])
    o("stalker_scream", parent="stalker", components=[
        {"type": "AudioSource", "clip": "sounds/scream.wav", "spatialBlend": 1, "minDistance": 2, "maxDistance": 25}])
    stalker_breath()
    o("difficulty", components=[
        {"type": "DifficultyScript", "enemy_script": "@stalker:Enemy", "Enemy_object": "@stalker",
         "normal_velocity": 1.2, "normal_chase_vel": 3.0, "hard_velocity": 1.6, "hard_chase_vel": 3.6,
         "Squeaks": ["@" + s for s in squeaks], "ArmsAndFlash": "@arms"}])


def note(id, pos, yaw, title, text, glow=(0.1, 0.1, 0.08)):
    """A sheet of paper the player reads in the note reader: `title` and `text` are tr() triples."""
    return o(id, tag="Interact", layer=8, position=pos, rotation=[0, yaw, 0], scale=[0.3, 0.01, 0.4], components=[
        {"type": "MeshRenderer", "primitive": "box", "color": [0.85, 0.82, 0.7], "emission": list(glow),
         "isStatic": True},
        {"type": "BoxCollider", "size": [1, 20, 1]},
        {"type": "AudioSource"},
        {"type": "NoteScript", "_audio": "@%s:AudioSource" % id, "_opennote": "sounds/paper.wav", "_game": "@gc:GameControll",
         "Note_Title": title[0], "Note_Title_pt": title[1], "Note_Title_es": title[2],
         "Note_Text": text[0], "Note_Text_pt": text[1], "Note_Text_es": text[2]}])


def key(id, pos, item, names, save_id, color):
    """A key to pick up: its collider and `Item` (names a tr() triple), saved under `save_id`, with a
    bit and a ring that catch the flashlight."""
    o(id, tag="Interact", layer=8, position=pos, components=[
        {"type": "BoxCollider", "size": [0.3, 0.12, 0.3]}, {"type": "RigidBody", "mass": 0.2, "isKinematic": True},
        {"type": "Item", "itemID": item, "itemName": names[0], "itemName_pt": names[1], "itemName_es": names[2],
         "pickupSound": "sounds/key_pickup.wav"},
        {"type": "ObjectSaveID", "objectID": save_id, "objectType": "item"}])
    glow = [round(c * 0.15, 3) for c in color]
    mesh(id + "_bit", "box", [0, 0, 0], [0.18, 0.03, 0.05], color, parent=id, static=False, emission=glow)
    mesh(id + "_ring", "cylinder", [-0.1, 0, 0], [0.07, 0.015, 0.07], color, parent=id, static=False, emission=glow)


# The threats' figures (tools/make_figures.py): each one's height, joints and eyes in its own space.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "models", "figures",
                       "skeletons.json")) as _f:
    SKELETONS = json.load(_f)

# The bones under "Body", each under its parent (docs/animation.md: the paths the clips address).
from make_figures import BONES as FIGURE_BONES  # noqa: E402

# Eyes that catch the flashlight (colour, emission), or the dark holes of a mask; none: no "Eyes".
FIGURE_EYES = {
    "stalker": ([1, 1, 1], [1, 0.9, 0.85]),
    "chainsaw": ([0.02, 0.02, 0.02], None),
    "entity": ([0, 0, 0], None),
}


def figure(id_prefix, figure, parent, color=None, emission=None, opacity=None):
    """The figure `figure` (content/models/figures/<figure>.hmdl) under `parent`: "Body" at the feet with
    its SkinnedMeshRenderer (id `id_prefix`_body), the bones at their joints (ids `id_prefix`_bone_hips, ...), "Eyes" under "Head"
    where the figure has them; all on layer 2. `opacity` below 1 makes it see-through (a ghost).
    Returns the ids by bone name ("Body" too)."""
    skel = SKELETONS[figure]
    joints = skel["joints"]
    renderer = {"type": "SkinnedMeshRenderer", "model": "models/figures/%s.hmdl" % figure}
    if color:
        renderer["color"] = color
    if emission:
        renderer["emission"] = emission
    if opacity is not None:
        renderer["opacity"] = opacity
    ids = {"Body": id_prefix + "_body"}
    o(ids["Body"], name="Body", parent=parent, layer=2, position=[0, 0, 0], components=[renderer])
    for bone, up in FIGURE_BONES:
        at = joints[bone]
        base = joints[up] if up else [0, 0, 0]
        ids[bone] = "%s_bone_%s" % (id_prefix, bone.lower())
        o(ids[bone], name=bone, parent=ids[up or "Body"], layer=2,
          position=[round(at[k] - base[k], 4) for k in range(3)])
    if figure in FIGURE_EYES and "eyes" in skel:
        eye_color, glow = FIGURE_EYES[figure]
        eyes = skel["eyes"]
        head = joints["Head"]
        ids["Eyes"] = id_prefix + "_eyes"
        o(ids["Eyes"], name="Eyes", parent=ids["Head"], layer=2,
          position=[round(eyes["at"][k] - head[k], 4) for k in range(3)], rotation=[0, eyes["yaw"], 0])
        size = round(0.017 * skel["height"], 4)
        for side, sx in (("l", -eyes["apart"]), ("r", eyes["apart"])):
            mesh("%s_eye_%s" % (id_prefix, side), "sphere", [round(sx, 4), 0, 0], [size, round(size * 0.6, 4), round(size * 0.5, 4)],
                 eye_color, parent=ids["Eyes"], static=False, emission=glow)
    return ids


# Signs: letters and arrows drawn as glowing strokes on a dark plate, so they read in the dark
# without a texture. A glyph is strokes on a 4 x 6 grid (x right, y up).
GLYPHS = {
    "0": [(0, 0, 4, 0), (4, 0, 4, 6), (4, 6, 0, 6), (0, 6, 0, 0)],
    "1": [(2, 0, 2, 6), (2, 6, 0.8, 4.8), (0.8, 0, 3.2, 0)],
    "2": [(0, 6, 4, 6), (4, 6, 4, 3), (4, 3, 0, 3), (0, 3, 0, 0), (0, 0, 4, 0)],
    "3": [(0, 6, 4, 6), (4, 6, 4, 0), (4, 0, 0, 0), (1, 3, 4, 3)],
    "4": [(0, 6, 0, 3), (0, 3, 4, 3), (4, 6, 4, 0)],
    "5": [(4, 6, 0, 6), (0, 6, 0, 3), (0, 3, 4, 3), (4, 3, 4, 0), (4, 0, 0, 0)],
    "6": [(4, 6, 0, 6), (0, 6, 0, 0), (0, 0, 4, 0), (4, 0, 4, 3), (4, 3, 0, 3)],
    "7": [(0, 6, 4, 6), (4, 6, 1.5, 0)],
    "8": [(0, 0, 4, 0), (4, 0, 4, 6), (4, 6, 0, 6), (0, 6, 0, 0), (0, 3, 4, 3)],
    "9": [(4, 3, 0, 3), (0, 3, 0, 6), (0, 6, 4, 6), (4, 6, 4, 0), (4, 0, 0, 0)],
    "A": [(0, 0, 2, 6), (2, 6, 4, 0), (1, 3, 3, 3)],
    "D": [(0, 0, 0, 6), (0, 6, 2.5, 6), (2.5, 6, 4, 4.5), (4, 4.5, 4, 1.5), (4, 1.5, 2.5, 0), (2.5, 0, 0, 0)],
    "E": [(4, 6, 0, 6), (0, 6, 0, 0), (0, 0, 4, 0), (0, 3, 3, 3)],
    "F": [(4, 6, 0, 6), (0, 6, 0, 0), (0, 3, 3, 3)],
    "G": [(4, 6, 0, 6), (0, 6, 0, 0), (0, 0, 4, 0), (4, 0, 4, 3), (4, 3, 2, 3)],
    "H": [(0, 0, 0, 6), (4, 0, 4, 6), (0, 3, 4, 3)],
    "I": [(2, 0, 2, 6), (1, 0, 3, 0), (1, 6, 3, 6)],
    "L": [(0, 6, 0, 0), (0, 0, 4, 0)],
    "M": [(0, 0, 0, 6), (0, 6, 2, 3), (2, 3, 4, 6), (4, 6, 4, 0)],
    "N": [(0, 0, 0, 6), (0, 6, 4, 0), (4, 0, 4, 6)],
    "O": [(0, 0, 4, 0), (4, 0, 4, 6), (4, 6, 0, 6), (0, 6, 0, 0)],
    "R": [(0, 0, 0, 6), (0, 6, 4, 6), (4, 6, 4, 3), (4, 3, 0, 3), (1.5, 3, 4, 0)],
    "S": [(4, 6, 0, 6), (0, 6, 0, 3), (0, 3, 4, 3), (4, 3, 4, 0), (4, 0, 0, 0)],
    "T": [(0, 6, 4, 6), (2, 6, 2, 0)],
    "U": [(0, 6, 0, 0), (0, 0, 4, 0), (4, 0, 4, 6)],
    "V": [(0, 6, 2, 0), (2, 0, 4, 6)],
    "W": [(0, 6, 0, 0), (0, 0, 2, 3), (2, 3, 4, 0), (4, 0, 4, 6)],
    "X": [(0, 0, 4, 6), (0, 6, 4, 0)],
    ">": [(0, 3, 4, 3), (4, 3, 2, 5), (4, 3, 2, 1)],
    "<": [(0, 3, 4, 3), (0, 3, 2, 5), (0, 3, 2, 1)],
    "^": [(2, 0, 2, 6), (2, 6, 0, 4), (2, 6, 4, 4)],
    " ": [],
}
GLYPHS.update({
    "B": [(0, 0, 0, 6), (0, 6, 3, 6), (3, 6, 4, 4.5), (4, 4.5, 3, 3), (0, 3, 3, 3), (3, 3, 4, 1.5), (4, 1.5, 3, 0),
          (3, 0, 0, 0)],
    "C": [(4, 6, 0, 6), (0, 6, 0, 0), (0, 0, 4, 0)],
    "K": [(0, 0, 0, 6), (0, 3, 4, 6), (0, 3, 4, 0)],
    "P": [(0, 0, 0, 6), (0, 6, 4, 6), (4, 6, 4, 3), (4, 3, 0, 3)],
    "Q": GLYPHS["O"] + [(2.5, 1.5, 4.6, -0.6)],
    "Y": [(0, 6, 2, 3), (4, 6, 2, 3), (2, 3, 2, 0)],
    "Z": [(0, 6, 4, 6), (4, 6, 0, 0), (0, 0, 4, 0)],
})
# Accented capitals: the letter with its mark above (or the cedilla below).
_ACUTE = [(1.6, 6.9, 2.8, 7.9)]
_TILDE = [(0.8, 7.1, 1.6, 7.7), (1.6, 7.7, 2.4, 7.1), (2.4, 7.1, 3.2, 7.7)]
_CIRCUMFLEX = [(1, 6.9, 2, 7.8), (2, 7.8, 3, 6.9)]
for _ch, _base, _mark in (("Á", "A", _ACUTE), ("Ã", "A", _TILDE), ("Â", "A", _CIRCUMFLEX), ("É", "E", _ACUTE),
                          ("Ê", "E", _CIRCUMFLEX), ("Í", "I", _ACUTE), ("Ó", "O", _ACUTE), ("Ñ", "N", _TILDE),
                          ("Ç", "C", [(2, 0, 2, -0.7), (2, -0.7, 1.2, -1.1)])):
    GLYPHS[_ch] = GLYPHS[_base] + _mark


def sign(id, text, pos, yaw, height=0.18, color=(0.3, 1.0, 0.4), plate=(0.02, 0.03, 0.025), glow=1.0):
    """A sign on a dark plate: `text` in glowing strokes `height` tall, read by a player who looks
    along `yaw` (the plate's back is at `pos`, its face toward him)."""
    u = height / 6.0
    width = (len(text) * 5 - 1) * u
    pad = 1.4 * u
    o(id, position=pos, rotation=[0, yaw, 0])
    box(id + "_plate", [0, 0, -0.012], [round(width + 2 * pad, 3), round(height + 2 * pad, 3), 0.02], list(plate),
        parent=id, solid=False)
    emission = [round(c * glow, 3) for c in color]
    k = 0
    for i, ch in enumerate(text):
        x0 = -width / 2 + i * 5 * u
        for (ax, ay, bx, by) in GLYPHS[ch]:
            dx, dy = (bx - ax) * u, (by - ay) * u
            length = (dx * dx + dy * dy) ** 0.5 + 0.7 * u
            angle = math.degrees(math.atan2(dy, dx))
            k += 1
            box("%s_s%d" % (id, k), [round(x0 + (ax + bx) / 2 * u, 4), round((ay + by) / 2 * u - height / 2, 4), -0.025],
                [round(length, 4), round(0.7 * u, 4), 0.006], list(color), rot=[0, 0, round(angle, 2)], parent=id,
                solid=False, emission=emission)
