"""Writes the short scenes that stand between the chapters: the chapters still being built, the
ending scenes not yet staged (the woods' are, by tools/make_woods_endings.py) and the loading scene
of the alternative menu flow.

Each card says where the player is, in the player's language, and always leads on: a button back
to the main menu (touch, mouse) and, after a while, the menu by itself, so no card is a dead end.
The loading scene loads whatever "SceneName" names behind a bar that fills (the menu when that
names nothing the build has).

    python3 tools/make_cards.py
"""
import os

import scene_kit
from scene_kit import o, ui, label, button, at, FULL, tr

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(HERE, "..", "content", "scenes")

# How long a card stays before it goes back to the menu by itself (seconds).
CARD_SECONDS = 12.0

# Each card: its file, scene name, title, line, and the chapter's own lines for causes of death
# (the threat by its name in that chapter).
CARDS = [
    ("prison_bad_ending.json", "The count is right",
     tr("CAUGHT", "PEGO", "ATRAPADO"),
     tr("Your run is over. The warden ticks a name off his list: the count is right.",
        "Sua jornada terminou. O diretor risca um nome da lista: a contagem está certa.",
        "Tu partida ha terminado. El alcaide tacha un nombre de su lista: el recuento cuadra."),
     {"stalker": tr("The warden caught you.", "O diretor te pegou.", "El alcaide te atrapó.")}),
]

MENU = tr("MENU", "MENU", "MENÚ")


def canvas():
    o("canvas", components=[{"type": "Canvas", "referenceResolution": [1920, 1080], "navigation": True}])
    ui("background", "canvas", FULL, {"type": "Panel", "color": [0.02, 0.01, 0.01, 1], "raycastTarget": False})


def write(path, name, header):
    lines = ["// " + h for h in header]
    doc = {"format": scene_kit.SCENE_FORMAT, "name": name, "objects": scene_kit.objs}
    lines.append(scene_kit.layout(doc))
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    scene_kit.objs.clear()


def way_out(rect, seconds=CARD_SECONDS):
    """The way back to the main menu: a button at `rect`, and the same by itself after `seconds`; the
    stored frame rate with it (the scene comes after the menu)."""
    o("ui_click", components=[{"type": "AudioSource", "clip": "sounds/ui_click.wav"}])
    o("menu", components=[{"type": "LevelManagerScript"}, {"type": "FPSScript"},
                          {"type": "ClipPlayer", "playAutomatically": "Stay",
                           "clips": [{"name": "Stay", "length": seconds,
                                      "events": [{"time": seconds, "call": "GoMenu"}]}]}])
    button("menuButton", "canvas", rect, MENU, [{"target": "@menu:LevelManagerScript", "call": "GoMenu"}], size=40)


def card(file, name, title, line, cause_lines=None):
    canvas()
    ui("title", "canvas", at(0.5, 0.5, 0, 140, 1600, 160), label(title, 84, color=[0.75, 0.05, 0.05, 1]))
    ui("line", "canvas", at(0.5, 0.5, 0, -10, 1400, 140), label(line, 36))
    # A card a game over leads to says what ended the game (empty when none did).
    ui("cause", "canvas", at(0.5, 0.5, 0, -120, 1400, 56), label("", 34, color=[0.8, 0.3, 0.25, 1]))
    o("death_cause", components=[scene_kit.death_cause_text("cause", lines=cause_lines)])
    way_out(at(0.5, 0.5, 0, -220, 420, 110))
    write(os.path.join(SCENES, file), name,
          ["Written by tools/make_cards.py: a card that leads back to the main menu."])


def loading_scene():
    canvas()
    ui("title", "canvas", at(0.5, 0.5, 0, 80, 1200, 120),
       label(tr("LOADING", "CARREGANDO", "CARGANDO"), 64, color=[0.75, 0.05, 0.05, 1]))
    ui("barBack", "canvas", at(0.5, 0.5, 0, -60, 900, 36), {"type": "Image", "color": [0.12, 0.04, 0.04, 1]})
    ui("bar", "barBack", FULL, {"type": "Image", "color": [0.7, 0.08, 0.06, 1], "fillAmount": 0, "fillMethod": 0})
    o("loader", components=[{"type": "SceneLoader", "isStartScene": False, "mainMenuSceneName": "MainMenu",
                             "loadingBar": "@bar:Image"}, {"type": "FPSScript"}])
    write(os.path.join(SCENES, "load_scene.json"), "Loading",
          ["Written by tools/make_cards.py: the loading scene of the alternative menu flow; it loads",
           "the scene named under \"SceneName\" behind a bar that fills."])


if __name__ == "__main__":
    for c in CARDS:
        card(*c)
    loading_scene()
