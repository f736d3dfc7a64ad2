#!/usr/bin/env python3
"""Writes the woods' two ending scenes: content/scenes/chapter2_ending.json (build index 7,
"Chapter2Ending", after the right grave) and chapter2_bad_ending.json (6, "Chapter2BadEnding",
after the wrong grave, and the woods' game over).

Each is a small staged place seen by a camera that drifts slowly through it, with its lights, its
sound and a title and a line in the player's language over it; a "MENU" button leads back to the
main menu, and the scene goes there by itself once it has been seen (as the cards do).

    python3 tools/make_woods_endings.py
"""
import json
import os
import random

import scene_kit
from scene_kit import o, box, mesh, prop, dressed, surface, ui, label, at, tr
from make_cards import way_out, CARD_SECONDS

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(HERE, "..", "content", "scenes")

# How long each ending stays before it goes back to the menu by itself (seconds): as a card.
ENDING_SECONDS = CARD_SECONDS
BARK = {"texture": "models/textures/cypress_1.jpg", "tiling": 1.2}
PALE = [0.72, 0.7, 0.66]


def ground(color, tiling=1.5):
    o("ground", layer=10, scale=[40, 1, 40], components=[
        dict({"type": "MeshRenderer", "primitive": "plane", "color": color, "isStatic": True}, **surface("grass", tiling))])


def trees(rng, centre, keep_clear, n=40, color=(0.45, 0.4, 0.34)):
    """Trunks scattered about `centre`, none within `keep_clear` metres of it."""
    k = 0
    while k < n:
        x, z = rng.uniform(-16, 16), rng.uniform(-16, 16)
        if (x - centre[0]) ** 2 + (z - centre[1]) ** 2 < keep_clear ** 2:
            continue
        k += 1
        r, h = rng.uniform(0.2, 0.45), rng.uniform(7, 11)
        o("tree%d" % k, position=[round(x, 2), h / 2, round(z, 2)], scale=[r * 2, h / 2, r * 2], components=[
            dict({"type": "MeshRenderer", "primitive": "cylinder", "color": list(color), "isStatic": True}, **BARK)])


def camera(start, end, pitch, background):
    """The view: a camera drifting from `start` to `end` over the scene's time, the listener on it."""
    o("camera", position=start, rotation=[pitch, 0, 0], components=[
        {"type": "Camera", "fieldOfView": 55, "nearClipPlane": 0.05, "farClipPlane": 40, "backgroundColor": background},
        {"type": "AudioListener"},
        {"type": "ClipPlayer", "playAutomatically": "Drift", "clips": [{"name": "Drift", "length": ENDING_SECONDS, "tracks": [
            {"path": "", "property": "position", "keys": [[0, start], [ENDING_SECONDS, end]]}]}]}])


def texts(title, line, title_color, cause_tail=None):
    o("canvas", components=[{"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5,
                             "navigation": True}])
    ui("shade", "canvas", at(0.5, 0, 0, 0, 1920, 420, pivot=[0.5, 0]),
       {"type": "Panel", "color": [0, 0, 0, 0.55], "raycastTarget": False})
    ui("title", "canvas", at(0.5, 0, 0, 300, 1600, 120), label(title, 76, color=title_color))
    ui("line", "canvas", at(0.5, 0, 0, 190, 1500, 110), label(line, 36))
    if cause_tail:
        # The game over comes here too: then the line says what killed the player.
        o("death_cause", components=[scene_kit.death_cause_text("line", cause_tail)])
    way_out(at(0.5, 0, 0, 80, 420, 100), ENDING_SECONDS)
    # The scene fades in from black.
    ui("fade", "canvas", scene_kit.FULL, {"type": "Panel", "color": [0, 0, 0, 1], "raycastTarget": False},
       {"type": "ClipPlayer", "playAutomatically": "FadeOut", "clips": [
           {"name": "FadeOut", "length": 2.5, "tracks": [scene_kit.alpha([[0, 1], [2.5, 0]])]}]})


def finish(file, name, header, fog, view, title, line, title_color, writer="tools/make_woods_endings.py",
           cause_tail=None):
    """The scene's view (camera start, end, pitch, background), its texts and way out, and the file.
    With `cause_tail` the scene is also a game over: the line names the killer, then says the tail."""
    camera(*view)
    texts(title, line, title_color, cause_tail)
    # No navigation: nothing walks here.
    doc = {"format": scene_kit.SCENE_FORMAT, "name": name, "fog": json.loads(fog), "objects": scene_kit.objs}
    with open(os.path.join(SCENES, file), "w", encoding="utf-8") as f:
        f.write("\n".join("// " + h for h in header + ["Written by %s; edit that and re-run it." % writer])
                + "\n" + scene_kit.layout(doc) + "\n")
    scene_kit.objs.clear()


def normal_ending():
    """Dawn at the edge of the woods: the track out, the open gate behind, a hut with a lamp lit."""
    rng = random.Random(11)
    # Dawn at the edge of the woods: pale sky, white mist, the track running on to a hut with its lamp lit.
    ground([0.5, 0.55, 0.4])
    box("track", [0, 0.004, 2], [2.6, 0.005, 26], [0.55, 0.5, 0.42], solid=False, material=surface("pebbles", 1.2))
    trees(rng, (0, 4), 9.0, color=(0.55, 0.5, 0.44))
    for i, x in enumerate([-1.35, 1.35]):
        box("gate_post%d" % i, [x, 1.3, -8], [0.22, 2.6, 0.22], [0.2, 0.17, 0.14])
    prop("gate", "fence", [-1.2, 0.9, -7.2], [2.4, 1.8, 0.08], rot=[0, -105, 0], color=[0.5, 0.48, 0.45])
    for i, x in enumerate([-6, -3.6, 3.6, 6]):
        prop("fence%d" % i, "fence", [x, 0.9, -8], [2.4, 1.8, 0.08], color=[0.5, 0.48, 0.45])
    prop("hut", "hut", [3.5, 1.5, 9], rot=[0, -20, 0])
    prop("logs", "logs", [1.6, 0.16, 6.5], rot=[0, 60, 0])
    o("hut_lamp", position=[2.6, 1.6, 7.6], components=[
        {"type": "Light", "lightType": "Point", "color": [1, 0.75, 0.45], "intensity": 1.4, "range": 6},
        {"type": "LightFlickerScript"}])
    prop("hut_lamp_glass", "lantern", [0, 0, 0], parent="hut_lamp", emission=[0.6, 0.4, 0.2])
    o("sun", rotation=[12, 20, 0], components=[
        {"type": "Light", "lightType": "Directional", "color": [1, 0.85, 0.7], "intensity": 0.9}])
    o("sky_glow", position=[0, 6, 14], components=[
        {"type": "Light", "lightType": "Point", "color": [1, 0.8, 0.6], "intensity": 1.0, "range": 18}])
    o("music", components=[{"type": "AudioSource", "clip": "music/ending_good.ogg", "playOnAwake": True, "volume": 0.8}])
    finish("chapter2_ending.json", "Chapter2Ending",
           ["The woods' normal ending (build index 7): dawn at the edge of the woods, then the menu."],
           '{"enabled": true, "color": [0.72, 0.74, 0.76], "density": 0.06, "ambient": [0.35, 0.36, 0.38]}',
           ([0, 1.7, -10], [0, 1.7, -2], 4, [0.7, 0.72, 0.75, 1]),
           tr("OUT OF THE WOODS", "FORA DO BOSQUE", "FUERA DEL BOSQUE"),
           tr("She rests now, and the trees let you go. The mist is white, and the saw is silent.",
              "Ela descansa agora, e as árvores deixam você ir. A névoa é branca, e a serra se calou.",
              "Ella descansa ahora y los árboles te dejan ir. La niebla es blanca y la sierra calla."),
           [0.95, 0.9, 0.8, 1])


def bad_ending():
    """The graveyard at night: the nameless grave open, a red glow from it, a pale shape crawling out."""
    rng = random.Random(13)
    # The graveyard at night: the open grave under the nameless stone, its red glow, what crawls out of it.
    ground([0.3, 0.3, 0.22])
    trees(rng, (0, 0), 6.0, color=(0.38, 0.32, 0.26))
    box("pit", [0, 0.006, 0], [1.0, 0.01, 1.9], [0.03, 0.02, 0.02], solid=False)
    mesh("spoil", "sphere", [0.9, 0.12, 0.1], [0.7, 0.3, 1.4], [0.3, 0.22, 0.15])
    dressed("stone", "rock", [0, 0.55, 1.3], [0.8, 1.1, 0.25], [0.35, 0.35, 0.36])
    mesh("cross_post", "box", [-3, 0.6, 1.3], [0.1, 1.2, 0.1], [0.4, 0.3, 0.2], rot=[0, 0, 12])
    mesh("cross_arm", "box", [-3, 0.9, 1.3], [0.6, 0.09, 0.09], [0.4, 0.3, 0.2], rot=[0, 0, 12])
    # The crawler comes on, slowly, toward the view.
    o("crawler", position=[0.3, 0, -1.3], rotation=[0, 190, 0], components=[
        {"type": "ClipPlayer", "playAutomatically": "Crawl", "clips": [{"name": "Crawl", "length": ENDING_SECONDS, "tracks": [
            {"path": "", "property": "position", "keys": [[0, [0.3, 0, -1.3]], [ENDING_SECONDS, [0.3, 0, -1.8]]]}]}]}])
    mesh("crawler_body", "capsule", [0, 0.22, 0], [0.35, 0.6, 0.3], PALE, rot=[90, 0, 0], parent="crawler", static=False)
    mesh("crawler_head", "sphere", [0, 0.3, 0.7], [0.26, 0.26, 0.26], PALE, parent="crawler", static=False)
    mesh("crawler_hair", "sphere", [0, 0.36, 0.66], [0.3, 0.22, 0.3], [0.04, 0.03, 0.03], parent="crawler", static=False)
    for side, x in (("l", -0.22), ("r", 0.22)):
        mesh("crawler_arm_" + side, "capsule", [x, 0.12, 0.75], [0.09, 0.3, 0.09], PALE, rot=[80, 0, 0],
             parent="crawler", static=False)
    o("grave_glow", position=[0, 0.4, 0], components=[
        {"type": "Light", "lightType": "Point", "color": [1, 0.12, 0.08], "intensity": 1.6, "range": 6},
        {"type": "LightFlickerScript"}])
    o("moon", rotation=[55, -30, 0], components=[
        {"type": "Light", "lightType": "Directional", "color": [0.5, 0.56, 0.85], "intensity": 0.25}])
    o("saw", position=[-6, 1, 6], components=[
        {"type": "AudioSource", "clip": "sounds/chainsaw_idle.wav", "loop": True, "playOnAwake": True, "volume": 0.6,
         "spatialBlend": 1, "minDistance": 2, "maxDistance": 20}])
    o("whispers", position=[0, 0.5, 0], components=[
        {"type": "AudioSource", "clip": "sounds/whispers.wav", "loop": True, "playOnAwake": True, "volume": 0.8,
         "spatialBlend": 1, "minDistance": 1, "maxDistance": 10}])
    o("music", components=[{"type": "AudioSource", "clip": "music/ending_bad.ogg", "playOnAwake": True, "volume": 0.8}])
    finish("chapter2_bad_ending.json", "Chapter2BadEnding",
           ["The woods' bad ending and game over (build index 6): the open wrong grave at night, then the menu."],
           '{"enabled": true, "color": [0.02, 0.015, 0.02], "density": 0.09, "ambient": [0.05, 0.04, 0.05]}',
           ([0, 1.6, -6], [0, 1.1, -3.8], 14, [0.01, 0.01, 0.015, 1]),
           tr("THE WOODS KEEP YOU", "O BOSQUE FICA COM VOCÊ", "EL BOSQUE SE QUEDA CONTIGO"),
           tr("The wrong grave was opened, and what lay there was hungry. Nobody leaves these woods.",
              "A cova errada foi aberta, e o que jazia ali tinha fome. Ninguém sai deste bosque.",
              "Se abrió la tumba equivocada, y lo que yacía allí tenía hambre. Nadie sale de este bosque."),
           [0.8, 0.06, 0.05, 1],
           cause_tail=tr("Nobody leaves these woods.", "Ninguém sai deste bosque.", "Nadie sale de este bosque."))


if __name__ == "__main__":
    normal_ending()
    bad_ending()
