#!/usr/bin/env python3
"""The picture behind the boot scene and the main menu: a view of the hospital
rendered by the game itself (its interface hidden), darkened towards the edges
so the menu's texts stay readable, written as content/ui/menu_background.jpg.

Run from the source tree after building (needs ImageMagick's `convert`):
    python3 tools/make_menu_picture.py [build/horror]
Then commit the picture. Its credit is in content/CREDITS.md (tools/make_models.py).
"""
import json
import os
import subprocess
import sys
import tempfile

import scene_kit

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "content")
OUT = os.path.join(CONTENT, "ui", "menu_background.jpg")
# Where the player stands and looks (degrees about Y), and when the frame is taken (s).
VIEW = {"position": [-13, 0.91, 0], "rotation": [0, 90, 0]}
AT = 10
SIZE = "1280x720"


def main():
    horror = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "horror")
    scene = scene_kit.read_scene(os.path.join(CONTENT, "scenes", "hospital.json"))
    for obj in scene["objects"]:
        if any(c.get("type") == "Canvas" for c in obj.get("components", [])):
            obj["active"] = False  # the touch controls and the goal stay out of the picture
        if obj.get("id") in ("player", "spawn"):  # the respawn at 3 s puts the player at the spawn
            obj.update(VIEW)
        if obj.get("id") in ("arms", "torch"):  # the player's arms and torch: the light stays
            obj["components"] = [c for c in obj.get("components", []) if c.get("type") != "MeshRenderer"]
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, XDG_DATA_HOME=tmp)  # a fresh preference store: default settings
        scene_file = os.path.join(tmp, "menu_view.json")
        with open(scene_file, "w", encoding="utf-8") as f:
            json.dump(scene, f)
        shot = os.path.join(tmp, "shot.png")
        subprocess.run([horror, "--scene", scene_file, "--size", SIZE, "--seed", "1",
                        "--screenshot", shot, "--at", str(AT)], check=True, env=env)
        os.makedirs(os.path.dirname(OUT), exist_ok=True)
        # Darker overall, darker still towards the edges; 960 wide is plenty behind text.
        subprocess.run(["convert", shot, "-resize", "960x540", "-modulate", "60,80",
                        "(", "+clone", "-fill", "white", "-colorize", "100", "-background", "black",
                        "-vignette", "0x160+0+0", ")", "-compose", "multiply", "-composite",
                        "-strip", "-quality", "82", OUT], check=True)
    print(f"{os.path.relpath(OUT, ROOT)}: {os.path.getsize(OUT) // 1024} KB")


if __name__ == "__main__":
    main()
