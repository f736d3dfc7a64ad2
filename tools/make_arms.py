#!/usr/bin/env python3
"""Builds the player's first-person arms, content/models/arms.hmdl, from a Reallusion figure.

    python3 tools/make_arms.py

Cuts the bent forearm and hand out of the "Holding male" figure of Debian's Reallusion
catalogue (package sweethome3d-furniture, CC BY 3.0 US), and poses it twice in the camera's
space: the left hand round the torch (content/models/flashlight.hmdl, its lens forward), the
right hand open, ready for the held item. Writes

  models/arms.hmdl             both forearms, in the space of the camera (metres; +Z forward)
  models/textures/arms_0.jpg   the figure's texture, 256 x 256
  models/catalogue.json        the "arms" entry: file, size, triangles, and where the scene puts
                               the torch, its lens and the item in the right hand
  CREDITS.md                   the arms' row (tools/make_models.py writes the rest and runs this
                               tool again after itself)

Every vertex stays within ARM_REACH of the eye: the player's capsule (radius 0.35 m round the
camera's axis) keeps walls farther than that, so the arms never show through a wall. The cut
ends of the sleeves lie outside the view (62 degrees high, on any screen up to 21:9).
"""
import json
import math
import os
import struct
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_models as mm  # noqa: E402

CATALOGUE = "Reallusion"
FIGURE = "/reallusion/holdingMale01/holdingMale01.obj"
NAME = "arms"
CAPSULE = 0.35  # the player's radius: walls stay farther than this from the eye
SWAY = 0.013  # the most the camera clips move the arms (tools/scene_kit.py, arms_sway())
ARM_REACH = CAPSULE - SWAY  # metres from the eye
FOV = 62  # the player camera's vertical field of view (tools/scene_kit.py player())
NEAR = 0.05
WIDEST = 21 / 9  # the widest screen the view is checked for

# The cut, in the figure's space (cm, +Y up, the figure facing +Z): its left forearm, bent
# forward from the elbow, the hand open as round a can.
CUT_MIN_X, CUT_MIN_Z, CUT_Y = 12.0, 8.0, (95.0, 135.0)
ELBOW = (23.1, 120.6, 8.8)   # the middle of the cut at the elbow
GRIP = (17.6, 113.5, 35.5)   # the middle of what the fingers close round (it runs up and down)

# The poses in the camera's space (m): where the grip goes, which way the thing held points
# ("axis"; "hold" is the way along the figure's grip that it takes: down, out of the little
# finger's side), and which way the forearm goes (towards the elbow). SCALE: centimetres to
# metres, the figure's hands a little smaller than its 1.85 m would have them.
SCALE = 0.0098
LEFT = {"hold": (0, -1, 0), "grip": (-0.105, -0.085, 0.205), "axis": (0.08, 0.1, 1.0), "elbow": (-0.5, -0.8, -0.3)}
RIGHT = {"hold": (0, -1, 0), "grip": (0.12, -0.095, 0.22), "axis": (-0.25, 0.0, 1.0), "elbow": (0.3, -0.9, -0.3)}
TORCH_AHEAD = 0.01  # the torch's centre ahead of the grip: the hand holds its tail half
TORCH_LENS = 0.075  # the lens ahead of the torch model's centre (flashlight.hmdl is 0.15 m long)


def sub(a, b):
    return tuple(a[k] - b[k] for k in range(3))


def dot(a, b):
    return sum(a[k] * b[k] for k in range(3))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def frame(axis, toward):
    """An orthonormal frame: `axis` first, then the part of `toward` across it, then their cross."""
    x = mm.normalise(axis)
    t = sub(toward, tuple(dot(toward, x) * c for c in x))
    y = mm.normalise(t)
    return x, y, cross(x, y)


def pose(where, flip):
    """The rigid map (and scale) taking the figure's grip, its axis and its elbow onto `where`;
    `flip` mirrors the figure first (X turned round)."""
    f = (lambda v: (-v[0], v[1], v[2])) if flip else (lambda v: v)
    grip = f(GRIP)
    src = frame(f(where["hold"]), sub(f(ELBOW), grip))
    dst = frame(where["axis"], where["elbow"])

    def rotate(v):
        c = [dot(v, s) for s in src]
        return tuple(sum(c[i] * dst[i][k] for i in range(3)) for k in range(3))

    def place(p):
        r = rotate(sub(p, grip))
        return tuple(where["grip"][k] + r[k] * SCALE for k in range(3))

    return place, rotate


def cut_figure(work):
    """The forearm's triangles: (positions, normals, uvs, indices, cut) and the texture's source
    file; `cut` marks the vertices on the edge of the cut (shared with a triangle left out)."""
    sh3f = os.path.join(mm.FURNITURE, CATALOGUE + ".sh3f")
    if not os.path.exists(sh3f):
        mm.fail(f"{sh3f} is missing: apt-get install sweethome3d-furniture")
    z = zipfile.ZipFile(sh3f)
    props = mm.properties(z.read("PluginFurnitureCatalog.properties"))
    n = mm.find_entry(props, FIGURE)
    if n is None:
        mm.fail(f"{CATALOGUE}: no figure {FIGURE}")
    path = props["model#" + n].lstrip("/")
    folder = os.path.dirname(path)
    for member in z.namelist():
        if member.startswith(folder + "/"):
            z.extract(member, work)
    full = os.path.join(work, "figure.gltf")
    mm.obj_to_gltf(os.path.join(work, path), full)
    doc, parts = mm.glb_parts(full)
    pos, nor, uv, idx, texture = [], [], [], [], None
    remap, dropped = {}, set()
    for mi, p, nrm, t, ii in parts:
        for i in range(0, len(ii), 3):
            tri = ii[i:i + 3]
            if not all(p[j][0] > CUT_MIN_X and p[j][2] > CUT_MIN_Z and CUT_Y[0] < p[j][1] < CUT_Y[1] for j in tri):
                dropped.update(welded(p[j]) for j in tri)
                continue
            mat = doc["materials"][mi]["pbrMetallicRoughness"]
            if "baseColorTexture" not in mat:
                mm.fail("the forearm is not all of one textured material")
            image = doc["images"][doc["textures"][mat["baseColorTexture"]["index"]]["source"]]["uri"]
            src = os.path.normpath(os.path.join(work, image))
            if texture not in (None, src):
                mm.fail("the forearm has more than one texture")
            texture = src
            for j in tri:
                key = (mi, j)
                if key not in remap:
                    remap[key] = len(pos)
                    pos.append(p[j])
                    nor.append(nrm[j])
                    uv.append(t[j])
                idx.append(remap[key])
    if not idx:
        mm.fail("the cut holds no triangle")
    return (pos, nor, uv, idx, [welded(q) in dropped for q in pos]), texture, props, n


def welded(p):
    """A vertex's place, the same for the copies that the texture's seams make."""
    return tuple(round(c, 4) for c in p)


def posed(arm, where, mirror):
    """The arm placed by `where`; `mirror` makes the figure's left arm a right one (X flipped,
    triangles turned round so they still wind outward)."""
    pos, nor, uv, idx, cut = arm
    if mirror:
        pos = [(-p[0], p[1], p[2]) for p in pos]
        nor = [(-v[0], v[1], v[2]) for v in nor]
        idx = [idx[i + k] for i in range(0, len(idx), 3) for k in (0, 2, 1)]
    place, rotate = pose(where, mirror)
    pos = [place(p) for p in pos]
    # What lies past the reach (the forearm towards the elbow, out of the view) goes.
    keep, trimmed = [], set()
    for i in range(0, len(idx), 3):
        tri = idx[i:i + 3]
        if all(dot(pos[j], pos[j]) <= ARM_REACH ** 2 for j in tri):
            keep.append(i)
        else:
            trimmed.update(welded(pos[j]) for j in tri)
    used = sorted({idx[i + k] for i in keep for k in range(3)})
    new = {old: i for i, old in enumerate(used)}
    return ([pos[j] for j in used], [mm.normalise(rotate(nor[j])) for j in used], [uv[j] for j in used],
            [new[idx[i + k]] for i in keep for k in range(3)], [cut[j] or welded(pos[j]) in trimmed for j in used])


def check_view(arm):
    """Every vertex within reach; no edge of the cut inside the view (an edge of one triangle only,
    both ends on the cut: the cuffs' own rims are the figure's)."""
    pos, _, _, idx, cut = arm
    far = max(math.sqrt(dot(p, p)) for p in pos)
    if far > ARM_REACH:
        mm.fail(f"the arms reach {far:.3f} m from the eye, past {ARM_REACH} m: they would go through walls")
    at = [welded(p) for p in pos]
    on_cut = {at[j] for j in range(len(pos)) if cut[j]}
    edges = {}
    for i in range(0, len(idx), 3):
        for a, b in ((0, 1), (1, 2), (2, 0)):
            e = tuple(sorted((at[idx[i + a]], at[idx[i + b]])))
            edges[e] = edges.get(e, 0) + 1
    t = math.tan(math.radians(FOV / 2))
    for (a, b), count in edges.items():
        if count != 1 or a not in on_cut or b not in on_cut:
            continue
        for p in (a, b):
            # Inside the widest view (the height is fixed, so a wider screen shows more at the sides).
            if p[2] > NEAR and abs(p[1]) < p[2] * t and abs(p[0]) < p[2] * t * WIDEST:
                mm.fail(f"a cut edge of the sleeve shows at {tuple(round(c, 3) for c in p)}")
    return far


def write_model(arms, texture):
    blob = bytearray(b"HMDL") + struct.pack("<III", 1, 1, len(arms))
    t = texture.encode()
    blob += struct.pack("<4fH", 1, 1, 1, 1, len(t)) + t
    tris = 0
    for pos, nor, uv, idx, _ in arms:
        blob += struct.pack("<III", 0, len(pos), len(idx))
        for p, v, w in zip(pos, nor, uv):
            # glTF counts v from the image's top; the game from its bottom.
            blob += struct.pack("<8f", *p, *v, w[0], 1 - w[1])
        blob += struct.pack(f"<{len(idx)}H", *idx)
        tris += len(idx) // 3
    with open(os.path.join(mm.CONTENT, "models", NAME + ".hmdl"), "wb") as f:
        f.write(bytes(blob))
    return tris


def r(v, digits=4):
    return [round(c, digits) for c in v]


def look_rotation(forward):
    """Euler angles (degrees; pitch about X, then yaw about Y) that turn +Z onto `forward`."""
    f = mm.normalise(forward)
    return [round(-math.degrees(math.asin(f[1])), 2), round(math.degrees(math.atan2(f[0], f[2])), 2), 0]


def euler(angles, v):
    """`v` turned by Euler angles as the game turns an object: yaw, then pitch, then roll."""
    x, y, z = (math.radians(a) for a in angles)
    v = (v[0] * math.cos(z) - v[1] * math.sin(z), v[0] * math.sin(z) + v[1] * math.cos(z), v[2])
    v = (v[0], v[1] * math.cos(x) - v[2] * math.sin(x), v[1] * math.sin(x) + v[2] * math.cos(x))
    return (v[0] * math.cos(y) + v[2] * math.sin(y), v[1], -v[0] * math.sin(y) + v[2] * math.cos(y))


def torch_points(torch):
    """The torch model's vertices where the scene puts it (tools/scene_kit.py player())."""
    data = open(os.path.join(mm.CONTENT, "models", "flashlight.hmdl"), "rb").read()
    _, materials, parts = struct.unpack_from("<III", data, 4)
    at = 16
    for _ in range(materials):
        at += 16
        at += 2 + struct.unpack_from("<H", data, at)[0]
    points = []
    for _ in range(parts):
        _, vertices, indices = struct.unpack_from("<III", data, at)
        at += 12
        for i in range(vertices):
            p = euler(torch["rotation"], struct.unpack_from("<3f", data, at + 32 * i))
            points.append(tuple(p[k] + torch["position"][k] for k in range(3)))
        at += 32 * vertices + 2 * indices
    return points


def credit_row(props, n):
    return mm.title_row(NAME, f"{props['name#' + n]} (forearms and hands)", CATALOGUE,
                        props.get("creator#" + n, "?"), mm.LICENCES[CATALOGUE])


def update_credits(row):
    """Puts the arms' row at the end of the models' table of CREDITS.md (in place of an older one)."""
    path = os.path.join(mm.CONTENT, "CREDITS.md")
    lines = open(path, encoding="utf-8").read().split("\n")
    lines = [ln for ln in lines if not ln.startswith(f"| {NAME} |")]
    end = lines.index("## Models")
    while not lines[end].startswith("|"):
        end += 1
    while lines[end].startswith("|"):
        end += 1
    lines.insert(end, row)
    open(path, "w", encoding="utf-8").write("\n".join(lines))


def main():
    with tempfile.TemporaryDirectory() as work:
        arm, texture_src, props, n = cut_figure(work)
        texture = f"models/textures/{NAME}_0.jpg"
        mm.convert_texture(texture_src, os.path.join(mm.CONTENT, texture))
    left = posed(arm, LEFT, mirror=True)
    right = posed(arm, RIGHT, mirror=False)
    far = max(check_view(left), check_view(right))
    tris = write_model([left, right], texture)
    pos = left[0] + right[0]
    lo = [min(p[k] for p in pos) for k in range(3)]
    hi = [max(p[k] for p in pos) for k in range(3)]
    torch_dir = mm.normalise(LEFT["axis"])
    entry = {
        "file": f"models/{NAME}.hmdl", "size": r([hi[k] - lo[k] for k in range(3)]), "triangles": tris,
        # Where the scene puts the torch (its centre) and its light (the lens), and the held item.
        "torch": {"position": r([LEFT["grip"][k] + torch_dir[k] * TORCH_AHEAD for k in range(3)]),
                  "rotation": look_rotation(torch_dir)},
        "lens": r([LEFT["grip"][k] + torch_dir[k] * (TORCH_AHEAD + TORCH_LENS) for k in range(3)]),
        "item": r(RIGHT["grip"]),
    }
    torch = max(math.sqrt(dot(p, p)) for p in torch_points(entry["torch"]))
    if torch > ARM_REACH:
        mm.fail(f"the torch reaches {torch:.3f} m from the eye, past {ARM_REACH} m: it would go through walls")
    entry["reach"] = round(max(far, torch), 3)
    path = os.path.join(mm.CONTENT, "models", "catalogue.json")
    catalogue = json.load(open(path))
    catalogue[NAME] = entry
    with open(path, "w") as f:
        json.dump(catalogue, f, indent=1, sort_keys=True)
        f.write("\n")
    update_credits(credit_row(props, n))
    print(f"{NAME}: {entry['file']} {tris} triangles; the arms {far:.3f} m and the torch {torch:.3f} m from the eye at most")


if __name__ == "__main__":
    main()
