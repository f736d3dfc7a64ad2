#!/usr/bin/env python3
"""Writes the crew's building's two ending scenes: content/scenes/chapter3_ending.json (build index 9,
"Chapter3Ending", after the book is burned) and chapter3_bad_ending.json (8, "Chapter3BadEnding",
after leaving by the front door with the book unburned).

Staged as the woods' endings are (tools/make_woods_endings.py): a small place seen by a drifting
camera, its lights and sound, a title and a line in the player's language, a "MENU" button, and the
menu by itself once the scene has been seen.

    python3 tools/make_crew_endings.py
"""
import scene_kit
from scene_kit import o, box, mesh, prop, surface, tr
from make_woods_endings import finish

WRITER = "tools/make_crew_endings.py"


def room(floor_color, wall_color):
    """A room of the house, 8 x 6 m: plaster walls, an old wooden floor, a ceiling."""
    box("floor", [0, -0.05, 0], [8, 0.1, 6], floor_color, material=surface("floor_old_wood", 1.2))
    box("ceiling", [0, 3.05, 0], [8, 0.1, 6], [0.3, 0.28, 0.26])
    for id, pos, size in [("wall_n", [0, 1.5, 3], [8, 3, 0.2]), ("wall_s", [0, 1.5, -3], [8, 3, 0.2]),
                          ("wall_w", [-4, 1.5, 0], [0.2, 3, 6]), ("wall_e", [4, 1.5, 0], [0.2, 3, 6])]:
        box(id, pos, size, wall_color, material=surface("wall_plaster", 1.5))


def normal_ending():
    """The library at first light: the book burned to ash on the desk, the candles out, quiet."""
    room([0.45, 0.36, 0.27], [0.55, 0.5, 0.44])
    for i, x in enumerate([-2.6, -1.0, 0.6, 2.2]):
        prop("bookcase%d" % i, "bookcase", [x, 1.0, 2.6], rot=[0, 180, 0])
    prop("desk", "desk", [0.5, 0.38, 0.2], rot=[0, 10, 0])
    prop("chair", "chair", [0.3, 0.45, -0.7], rot=[0, 200, 0])
    box("ashes", [0.55, 0.78, 0.25], [0.4, 0.02, 0.3], [0.08, 0.07, 0.07], solid=False)
    for i, x in enumerate([-0.1, 1.1]):
        prop("candle%d" % i, "candle", [x, 0.86, 0.35])
    # Daylight through the east window, warm; the house is still.
    o("dawn", rotation=[20, -70, 0], components=[
        {"type": "Light", "lightType": "Directional", "color": [1, 0.86, 0.7], "intensity": 0.8}])
    o("window_glow", position=[3.6, 2.0, 0], components=[
        {"type": "Light", "lightType": "Point", "color": [1, 0.85, 0.65], "intensity": 1.3, "range": 8}])
    o("music", components=[{"type": "AudioSource", "clip": "music/ending_good.ogg", "playOnAwake": True, "volume": 0.8}])
    finish("chapter3_ending.json", "Chapter3Ending",
           ["The crew's building's normal ending (build index 9): the library at first light, then the menu."],
           '{"enabled": true, "color": [0.5, 0.46, 0.4], "density": 0.04, "ambient": [0.3, 0.28, 0.26]}',
           ([-2.5, 1.6, -2.4], [-1.2, 1.5, -1.6], 12, [0.5, 0.46, 0.4, 1]),
           tr("THE LAST PAGE", "A ÚLTIMA PÁGINA", "LA ÚLTIMA PÁGINA"),
           tr("The book is ash, and the house falls silent at last. The crew can rest.",
              "O livro virou cinza, e a casa enfim se cala. A equipe pode descansar.",
              "El libro es ceniza y la casa por fin calla. El equipo puede descansar."),
           [0.95, 0.9, 0.8, 1], writer=WRITER)


def bad_ending():
    """The porch at night: the front door left open behind the player, a pale figure in it."""
    box("porch", [0, -0.05, 0], [8, 0.1, 5], [0.3, 0.27, 0.24], material=surface("floor_wood", 1.2))
    box("house_wall", [0, 2.0, 2.5], [8, 4, 0.3], [0.35, 0.32, 0.3], material=surface("wall_bricks", 1.5))
    prop("front_door", "door", [-0.55, 1.1, 2.2], [1.2, 2.2, 0.08], rot=[0, 70, 0], color=[0.4, 0.33, 0.26])
    box("doorway", [0, 1.1, 2.45], [1.2, 2.2, 0.35], [0.01, 0.01, 0.01], solid=False)
    # What the crew found stands in the doorway, still.
    o("figure", position=[0.1, 0, 2.2], rotation=[0, 180, 0])
    scene_kit.figure("figure", "entity", "figure", emission=[0.08, 0.08, 0.09])
    o("porch_lamp", position=[1.6, 2.5, 2.1], components=[
        {"type": "Light", "lightType": "Point", "color": [1, 0.7, 0.4], "intensity": 1.1, "range": 6},
        {"type": "LightFlickerScript"}])
    prop("porch_lamp_glass", "lantern", [0, 0, 0], parent="porch_lamp", emission=[0.5, 0.35, 0.2])
    o("moon", rotation=[50, 160, 0], components=[
        {"type": "Light", "lightType": "Directional", "color": [0.5, 0.56, 0.85], "intensity": 0.2}])
    o("whispers", position=[0, 1.5, 2.4], components=[
        {"type": "AudioSource", "clip": "sounds/whispers.wav", "loop": True, "playOnAwake": True, "volume": 0.8,
         "spatialBlend": 1, "minDistance": 1, "maxDistance": 12}])
    o("music", components=[{"type": "AudioSource", "clip": "music/ending_bad.ogg", "playOnAwake": True, "volume": 0.8}])
    finish("chapter3_bad_ending.json", "Chapter3BadEnding",
           ["The crew's building's bad ending (build index 8): the porch at night, then the menu."],
           '{"enabled": true, "color": [0.02, 0.02, 0.03], "density": 0.08, "ambient": [0.05, 0.05, 0.06]}',
           ([0, 1.6, -2.2], [0, 1.6, -0.6], 4, [0.01, 0.01, 0.015, 1]),
           tr("THE CREW IS NOT ALONE", "A EQUIPE NÃO ESTÁ SOZINHA", "EL EQUIPO NO ESTÁ SOLO"),
           tr("You left the book unburned. Something in the house still answers to the crew's names.",
              "Você deixou o livro sem queimar. Algo na casa ainda atende pelos nomes da equipe.",
              "Dejaste el libro sin quemar. Algo en la casa aún responde a los nombres del equipo."),
           [0.8, 0.06, 0.05, 1], writer=WRITER,
           # A game over led here says what killed the player instead of the book.
           cause_tail=tr("Something in the house still answers to the crew's names.",
                         "Algo na casa ainda atende pelos nomes da equipe.",
                         "Algo en la casa aún responde a los nombres del equipo."))


if __name__ == "__main__":
    normal_ending()
    bad_ending()
