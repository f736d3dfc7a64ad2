#!/usr/bin/env python3
"""Re-runs the content generators that need nothing outside the tree on a copy of tools/ and
content/ under the build tree, and fails when what they write differs from the committed files:
a generator edited without its scene being regenerated, or a scene edited by hand.

    check_generated.py SOURCE_DIR WORK_DIR

The generators that read Debian packages (models, figures, arms) or run the game (walks,
pictures) are not re-run here."""
import filecmp
import os
import shutil
import subprocess
import sys

GENERATORS = ["make_hospital.py", "make_woods.py", "make_crew.py", "make_prison.py",
              "make_cards.py", "make_woods_endings.py", "make_crew_endings.py",
              "make_clips.py", "make_scare_images.py"]


def differing(a, b, rel=""):
    """Paths (relative) that differ, are missing or are new between trees a and b."""
    out = []
    cmp = filecmp.dircmp(a, b)
    out += [os.path.join(rel, n) + " (missing after the run)" for n in cmp.left_only]
    out += [os.path.join(rel, n) + " (new after the run)" for n in cmp.right_only]
    for n in cmp.common_files:
        if not filecmp.cmp(os.path.join(a, n), os.path.join(b, n), shallow=False):
            out.append(os.path.join(rel, n))
    for d in cmp.common_dirs:
        out += differing(os.path.join(a, d), os.path.join(b, d), os.path.join(rel, d))
    return out


def main():
    source, work = sys.argv[1], sys.argv[2]
    root = os.path.join(work, "generator-check")
    shutil.rmtree(root, ignore_errors=True)
    shutil.copytree(os.path.join(source, "tools"), os.path.join(root, "tools"))
    shutil.copytree(os.path.join(source, "content"), os.path.join(root, "content"))
    failed = []
    for g in GENERATORS:
        r = subprocess.run([sys.executable, os.path.join(root, "tools", g)], cwd=root,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if r.returncode != 0:
            failed.append(f"tools/{g} exited {r.returncode}: {r.stderr.strip()[-400:]}")
    diff = differing(os.path.join(source, "content"), os.path.join(root, "content"))
    for f in failed:
        print(f)
    for d in diff:
        print(f"content/{d}: differs from what the generators write (re-run them and commit)")
    if not failed and not diff:
        shutil.rmtree(root)
    return 1 if failed or diff else 0


if __name__ == "__main__":
    sys.exit(main())
