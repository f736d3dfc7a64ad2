#!/usr/bin/env python3
"""Writes the hospital with its stalker set down four metres ahead of the player's spawn, for the
README's picture of the stalker (and for timing frames with the stalker in view).

    python3 tools/make_stalker_shot.py OUT.json
    build/horror --scene OUT.json --script docs/images/stalker_shot.json --size 960x540 \\
        --screenshot docs/images/stalker.png --at 4

The stalker wakes at the player's first respawn (3 s in) at the enemy's spawn point, sees the player
at once, screams and runs at him. Only the two points move; the rest is the shipped chapter.
"""
import json
import os
import sys

import scene_kit

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENE = os.path.join(ROOT, "content", "scenes", "hospital.json")
STALKER_AT = [-13, 0, 0.3]  # the player spawns at (-17, 0.91, 0) looking along +X, through the fork


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    scene = scene_kit.read_scene(SCENE)
    moved = 0
    for obj in scene["objects"]:
        if obj.get("id") in ("stalker", "enemy_spawn"):
            obj["position"] = STALKER_AT
            moved += 1
    if moved != 2:
        sys.exit("make_stalker_shot: %s has no stalker or no enemy_spawn" % SCENE)
    with open(sys.argv[1], "w", encoding="utf-8") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
