#!/usr/bin/env python3
"""Builds the game's models and textures from Debian's free furniture and texture libraries.

    python3 tools/make_models.py [content/models/assets.txt]

Reads the list of wanted assets (see content/models/assets.txt for its format), takes each
model out of its Sweet Home 3D furniture catalogue (package sweethome3d-furniture, files
/usr/share/sweethome3d/furniture/*.sh3f) and each texture out of the application's jar
(package sweethome3d), and writes under content/:

  models/<name>.hmdl          the model, scaled to its catalogue size, simplified to its budget
  models/textures/<name>*.jpg the model's textures, 256 x 256
  textures/<name>.jpg         the tileable textures, 256 x 256
  models/catalogue.json       every asset with its file, size (m), triangles, tile size
  CREDITS.md                  every asset with its source catalogue, creator and licence

Only this tool needs the source packages (and gltfpack, imagemagick): the output
is committed, so playing and testing need none of them. The model file format is described in
docs/content.md ("Models"); src/platform/model_file.cpp reads it.
"""
import json
import math
import os
import re
import shlex
import struct
import subprocess
import sys
import tempfile
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "content")
FURNITURE = "/usr/share/sweethome3d/furniture"
JAR = "/usr/share/sweethome3d/sweethome3d.jar"
TEXTURE_SIZE = 256

LICENCES = {
    "BlendSwap-CC-0": "CC0 1.0",
    "BlendSwap-CC-BY": "CC BY 3.0",
    "KatorLegaz": "CC BY 3.0 US",
    "Reallusion": "CC BY 3.0 US",
    "Scopia": "CC BY 3.0",
    "sweethome3d": "GPL-2+",
}
OWNERS = {
    "BlendSwap-CC-0": "Emmanuel Puybaret (eTeks) and the BlendSwap contributors",
    "BlendSwap-CC-BY": "the BlendSwap contributors",
    "KatorLegaz": "Andrew Kator & Jennifer Legaz",
    "Reallusion": "Reallusion",
    "Scopia": "Scopia Visual Interfaces Systems, s.l.",
    "sweethome3d": "Emmanuel Puybaret, eTeks",
}

# Limits the game's reader enforces (src/platform/model_file.h): stay inside them.
MAX_MATERIALS = 16
MAX_PARTS = 16
MAX_PART_VERTICES = 65535


def fail(msg):
    sys.exit("make_models: " + msg)


def properties(data):
    """A Java properties file: key=value lines, \\uXXXX escapes, # comments."""
    out = {}
    text = data.decode("latin-1")
    lines = text.replace("\\\r\n", "").replace("\\\n", "").splitlines()
    for line in lines:
        line = line.strip()
        if not line or line[0] in "#!":
            continue
        m = re.match(r"([^=:]+?)\s*[=:]\s*(.*)", line)
        if not m:
            continue
        value = re.sub(r"\\u([0-9a-fA-F]{4})", lambda u: chr(int(u.group(1), 16)), m.group(2))
        out[m.group(1).strip()] = value.replace("\\:", ":").replace("\\=", "=").replace("\\\\", "\\")
    return out


def find_entry(props, wanted):
    """The catalogue index of a model by name ("Hospital bed"), "#N" or model path."""
    if wanted.startswith("#"):
        n = wanted[1:]
        if "name#" + n not in props:
            return None
        return n
    hits = []
    for key, value in props.items():
        if key.startswith("name#") and value == wanted:
            hits.append(key[5:])
        if key.startswith("model#") and value.lstrip("/") == wanted.lstrip("/"):
            hits.append(key[6:])
    if len(hits) > 1:
        fail(f'"{wanted}" names {len(hits)} models ({", ".join("#" + h for h in hits)}): pick one with #N')
    return hits[0] if hits else None


def run(cmd):
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        fail(" ".join(cmd) + " failed:\n" + r.stdout + r.stderr)
    return r.stdout


# ---- glTF binary reading (what gltfpack writes with -noq: float attributes) ----

def read_glb(path):
    if path.endswith(".gltf"):
        doc = json.load(open(path))
        uri = doc["buffers"][0]["uri"]
        return doc, open(os.path.join(os.path.dirname(path), uri), "rb").read()
    data = open(path, "rb").read()
    magic, _, length = struct.unpack_from("<4sII", data, 0)
    if magic != b"glTF":
        fail(path + ": not a binary glTF file")
    off, doc, binary = 12, None, b""
    while off < length:
        clen, ctype = struct.unpack_from("<II", data, off)
        chunk = data[off + 8: off + 8 + clen]
        if ctype == 0x4E4F534A:
            doc = json.loads(chunk)
        elif ctype == 0x004E4942:
            binary = chunk
        off += 8 + clen
    return doc, binary


def accessor(doc, binary, index):
    a = doc["accessors"][index]
    view = doc["bufferViews"][a["bufferView"]]
    comps = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4}[a["type"]]
    fmt = {5126: "f", 5125: "I", 5123: "H", 5121: "B"}[a["componentType"]]
    size = struct.calcsize(fmt)
    stride = view.get("byteStride", size * comps)
    base = view.get("byteOffset", 0) + a.get("byteOffset", 0)
    out = []
    for i in range(a["count"]):
        vals = struct.unpack_from("<" + fmt * comps, binary, base + i * stride)
        out.append(vals if comps > 1 else vals[0])
    return out


def mat_mul(a, b):
    return [sum(a[r + k * 4] * b[k + c * 4] for k in range(4)) for c in range(4) for r in range(4)]


def node_matrix(node):
    if "matrix" in node:
        return node["matrix"]
    t = node.get("translation", [0, 0, 0])
    x, y, z, w = node.get("rotation", [0, 0, 0, 1])
    s = node.get("scale", [1, 1, 1])
    r = [1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w),
         2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
         2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)]
    return [r[0] * s[0], r[1] * s[0], r[2] * s[0], 0, r[3] * s[1], r[4] * s[1], r[5] * s[1], 0,
            r[6] * s[2], r[7] * s[2], r[8] * s[2], 0, t[0], t[1], t[2], 1]


def glb_parts(path):
    """[(material index, positions, normals, uvs, indices)] in the file's scene space, and materials."""
    doc, binary = read_glb(path)
    parts = []
    ident = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]

    def visit(ni, parent):
        node = doc["nodes"][ni]
        m = mat_mul(parent, node_matrix(node))
        if "mesh" in node:
            for prim in doc["meshes"][node["mesh"]]["primitives"]:
                if prim.get("mode", 4) != 4:
                    continue
                at = prim["attributes"]
                pos = accessor(doc, binary, at["POSITION"])
                nor = accessor(doc, binary, at["NORMAL"]) if "NORMAL" in at else None
                uv = accessor(doc, binary, at["TEXCOORD_0"]) if "TEXCOORD_0" in at else [(0, 0)] * len(pos)
                idx = accessor(doc, binary, prim["indices"]) if "indices" in prim else list(range(len(pos)))
                pos = [tuple(m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r] for r in range(3)) for p in pos]
                if nor is None:
                    nor = face_normals(pos, idx)
                else:
                    nor = [normalise(tuple(m[r] * n[0] + m[4 + r] * n[1] + m[8 + r] * n[2] for r in range(3))) for n in nor]
                parts.append((prim.get("material", -1), pos, nor, uv, idx))
        for c in node.get("children", []):
            visit(c, m)

    scene = doc.get("scenes", [{"nodes": list(range(len(doc.get("nodes", []))))}])[doc.get("scene", 0)]
    for ni in scene["nodes"]:
        visit(ni, ident)
    return doc, parts


def normalise(v):
    length = math.sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])
    return (0.0, 1.0, 0.0) if length < 1e-12 else (v[0] / length, v[1] / length, v[2] / length)


def face_normals(pos, idx):
    acc = [[0.0, 0.0, 0.0] for _ in pos]
    for i in range(0, len(idx) - 2, 3):
        a, b, c = pos[idx[i]], pos[idx[i + 1]], pos[idx[i + 2]]
        u = [b[k] - a[k] for k in range(3)]
        v = [c[k] - a[k] for k in range(3)]
        n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
        for j in idx[i:i + 3]:
            for k in range(3):
                acc[j][k] += n[k]
    return [normalise(n) for n in acc]


# ---- OBJ reading, written out as glTF for gltfpack ----

def read_mtl(path):
    mats, cur = {}, None
    if not os.path.exists(path):
        return mats
    for line in open(path, encoding="latin-1"):
        f = line.split()
        if not f:
            continue
        if f[0] == "newmtl":
            cur = mats.setdefault(" ".join(f[1:]), {"Kd": [0.8, 0.8, 0.8], "map": None})
        elif cur is not None and f[0] == "Kd" and len(f) >= 4:
            cur["Kd"] = [float(x) for x in f[1:4]]
        elif cur is not None and f[0] == "map_Kd" and len(f) >= 2:
            cur["map"] = f[-1]
    return mats


def obj_to_gltf(obj, dst):
    """Reads an OBJ with its MTL and writes a glTF file (one primitive per material)."""
    folder = os.path.dirname(obj)
    vs, vts, vns, mats = [], [], [], {}
    groups = {}  # material -> (vertices, indices, vertex map)
    current = ""
    for line in open(obj, encoding="latin-1"):
        f = line.split()
        if not f:
            continue
        if f[0] == "v":
            vs.append(tuple(float(x) for x in f[1:4]))
        elif f[0] == "vt":
            vts.append((float(f[1]), float(f[2]) if len(f) > 2 else 0.0))
        elif f[0] == "vn":
            vns.append(tuple(float(x) for x in f[1:4]))
        elif f[0] == "usemtl":
            current = " ".join(f[1:])
        elif f[0] == "mtllib":
            mats.update(read_mtl(os.path.join(folder, " ".join(f[1:]))))
        elif f[0] == "f" and len(f) >= 4:
            verts, indices, seen = groups.setdefault(current, ([], [], {}))
            corners = []
            for c in f[1:]:
                k = c.split("/")
                vi = int(k[0])
                ti = int(k[1]) if len(k) > 1 and k[1] else 0
                ni = int(k[2]) if len(k) > 2 and k[2] else 0
                key = (vi if vi > 0 else len(vs) + vi + 1, ti if ti >= 0 else len(vts) + ti + 1,
                       ni if ni >= 0 else len(vns) + ni + 1)
                if key not in seen:
                    seen[key] = len(verts)
                    verts.append(key)
                corners.append(seen[key])
            for i in range(1, len(corners) - 1):
                indices += [corners[0], corners[i], corners[i + 1]]
    doc = {"asset": {"version": "2.0"}, "buffers": [], "bufferViews": [], "accessors": [], "materials": [],
           "meshes": [{"primitives": []}], "nodes": [{"mesh": 0}], "scenes": [{"nodes": [0]}], "scene": 0,
           "images": [], "textures": []}
    blob = bytearray()

    def view(data, count, kind, ctype, target):
        doc["bufferViews"].append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(data), "target": target})
        acc = {"bufferView": len(doc["bufferViews"]) - 1, "componentType": ctype, "count": count, "type": kind}
        blob.extend(data)
        doc["accessors"].append(acc)
        return len(doc["accessors"]) - 1, acc

    for name, (verts, indices, _) in groups.items():
        if not indices:
            continue
        pos = [vs[v[0] - 1] for v in verts]
        flat = [vns[v[2] - 1] if v[2] else None for v in verts]
        if any(n is None for n in flat):
            fn = face_normals(pos, indices)
            flat = [n if n is not None else fn[i] for i, n in enumerate(flat)]
        uvs = [vts[v[1] - 1] if v[1] else (0.0, 0.0) for v in verts]
        pi, pacc = view(struct.pack(f"<{3 * len(pos)}f", *[c for p in pos for c in p]), len(pos), "VEC3", 5126, 34962)
        pacc["min"] = [min(p[k] for p in pos) for k in range(3)]
        pacc["max"] = [max(p[k] for p in pos) for k in range(3)]
        ni, _ = view(struct.pack(f"<{3 * len(pos)}f", *[c for n in flat for c in normalise(n)]), len(pos), "VEC3", 5126, 34962)
        # glTF counts v from the top of the image, OBJ from the bottom.
        ti, _ = view(struct.pack(f"<{2 * len(pos)}f", *[c for t in uvs for c in (t[0], 1 - t[1])]), len(pos), "VEC2", 5126, 34962)
        ii, _ = view(struct.pack(f"<{len(indices)}I", *indices), len(indices), "SCALAR", 5125, 34963)
        m = mats.get(name, {"Kd": [0.8, 0.8, 0.8], "map": None})
        mat = {"name": name or "default", "pbrMetallicRoughness": {"baseColorFactor": m["Kd"] + [1], "metallicFactor": 0}}
        if m["map"] and os.path.exists(os.path.join(folder, m["map"])):
            doc["images"].append({"uri": os.path.relpath(os.path.join(folder, m["map"]), os.path.dirname(dst))})
            doc["textures"].append({"source": len(doc["images"]) - 1})
            mat["pbrMetallicRoughness"]["baseColorTexture"] = {"index": len(doc["textures"]) - 1}
        doc["materials"].append(mat)
        doc["meshes"][0]["primitives"].append({"attributes": {"POSITION": pi, "NORMAL": ni, "TEXCOORD_0": ti},
                                               "indices": ii, "material": len(doc["materials"]) - 1})
    bin_name = os.path.basename(dst) + ".bin"
    open(os.path.join(os.path.dirname(dst), bin_name), "wb").write(bytes(blob))
    doc["buffers"] = [{"byteLength": len(blob), "uri": bin_name}]
    for key in ("images", "textures"):
        if not doc[key]:
            del doc[key]
    json.dump(doc, open(dst, "w"))


# ---- one model ----

class Model:
    def __init__(self, catalogue, wanted, budget, name):
        self.catalogue, self.wanted, self.budget, self.name = catalogue, wanted, budget, name


def convert_texture(src, dst, look=()):
    """The image resized to the game's texture size; `look` adds ImageMagick operations (a figure's grime)."""
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    run(["convert", src, "-resize", f"{TEXTURE_SIZE}x{TEXTURE_SIZE}!", *look, "-strip", "-quality", "85", "jpg:" + dst])


def same_texture(texture, earlier):
    """An earlier texture of the model with the same image in place of `texture` (removed then):
    each file takes a layer of the renderer's texture array."""
    data = open(os.path.join(CONTENT, texture), "rb").read()
    for other in earlier:
        if other and open(os.path.join(CONTENT, other), "rb").read() == data:
            os.remove(os.path.join(CONTENT, texture))
            return other
    return texture


def extract(catalogue, wanted, name, work, catalogues):
    """The OBJ of the catalogue's model `wanted` unpacked under `work`/`name`: (obj path, index, properties)."""
    sh3f = os.path.join(FURNITURE, catalogue + ".sh3f")
    if not os.path.exists(sh3f):
        fail(f"{sh3f} is missing: apt-get install sweethome3d-furniture")
    if sh3f not in catalogues:
        z = zipfile.ZipFile(sh3f)
        catalogues[sh3f] = (z, properties(z.read("PluginFurnitureCatalog.properties")))
    z, props = catalogues[sh3f]
    n = find_entry(props, wanted)
    if n is None:
        fail(f'{catalogue}: no model "{wanted}"')
    path = props["model#" + n].lstrip("/")
    folder = os.path.dirname(path)
    out = os.path.join(work, name)
    for member in z.namelist():
        if member.startswith(folder + "/") or member == path:
            z.extract(member, out)
    obj = os.path.join(out, path)
    if not obj.lower().endswith(".obj"):
        fail(f"{catalogue} #{n}: {path} is not an OBJ file")
    return obj, n, props


def simplify(obj, out, budget):
    """The OBJ simplified by gltfpack to about `budget` triangles: (glTF document, parts, binary, source triangles)."""
    full = os.path.join(out, "full.gltf")
    obj_to_gltf(obj, full)
    _, raw = glb_parts(full)
    triangles = sum(len(p[4]) // 3 for p in raw)
    ratio = min(1.0, budget / max(triangles, 1))
    small = os.path.join(out, "small.glb")
    cmd = ["gltfpack", "-i", full, "-o", small, "-noq"]
    if ratio < 1:
        cmd += ["-si", f"{ratio:.4f}"]
    run(cmd)
    doc, parts = glb_parts(small)
    if sum(len(p[4]) // 3 for p in parts) > budget * 1.25:
        # The careful simplifier keeps borders and seams; only past the budget is it let loose.
        run(cmd + ["-sa"])
        doc, parts = glb_parts(small)
    return doc, parts, read_glb(small)[1], triangles


def merge_parts(parts):
    """One part per material while it fits the reader's vertex bound."""
    merged = []
    for part in parts:
        into = next((m for m in merged if m[0] == part[0] and len(m[1]) + len(part[1]) <= MAX_PART_VERTICES), None)
        if into is None:
            merged.append((part[0], list(part[1]), list(part[2]), list(part[3]), list(part[4])))
            continue
        base = len(into[1])
        into[1].extend(part[1])
        into[2].extend(part[2])
        into[3].extend(part[3])
        into[4].extend(i + base for i in part[4])
    return merged


def material_image(doc, binary, mi, out, tag):
    """The source image file of material `mi`'s diffuse texture (written out of the buffer if embedded), or None."""
    mat = doc["materials"][mi] if 0 <= mi < len(doc.get("materials", [])) else {}
    pbr = mat.get("pbrMetallicRoughness", {})
    if "baseColorTexture" not in pbr:
        return None
    image = doc["images"][doc["textures"][pbr["baseColorTexture"]["index"]]["source"]]
    src = None
    if "bufferView" in image:
        v = doc["bufferViews"][image["bufferView"]]
        src = os.path.join(out, f"image{tag}")
        open(src, "wb").write(binary[v.get("byteOffset", 0): v.get("byteOffset", 0) + v["byteLength"]])
    elif "uri" in image:
        src = image["uri"]
        if not os.path.isabs(src):
            src = os.path.join(out, src)
    return src if src and os.path.exists(src) else None


def material_color(doc, mi):
    """Material `mi`'s base colour in display space, as the scene files give theirs."""
    mat = doc["materials"][mi] if 0 <= mi < len(doc.get("materials", [])) else {}
    color = list(mat.get("pbrMetallicRoughness", {}).get("baseColorFactor", [1, 1, 1, 1]))
    return [min(1.0, max(0.0, c)) ** (1 / 2.2) for c in color[:3]] + [1.0]


def build_model(model, work, catalogues):
    obj, n, props = extract(model.catalogue, model.wanted, model.name, work, catalogues)
    out = os.path.join(work, model.name)
    doc, parts, binary, triangles = simplify(obj, out, model.budget)

    # The catalogue's own rotation of the model (a 3 x 3 matrix, rows), then its size.
    rot = [1, 0, 0, 0, 1, 0, 0, 0, 1]
    if "modelRotation#" + n in props:
        rot = [float(v) for v in props["modelRotation#" + n].split()]

    def rotate(p):
        return tuple(rot[r * 3] * p[0] + rot[r * 3 + 1] * p[1] + rot[r * 3 + 2] * p[2] for r in range(3))

    parts = [(mi, [rotate(p) for p in pos], [normalise(rotate(v)) for v in nor], uv, idx) for mi, pos, nor, uv, idx in parts]
    parts = merge_parts(parts)
    lo = [min(p[k] for part in parts for p in part[1]) for k in range(3)]
    hi = [max(p[k] for part in parts for p in part[1]) for k in range(3)]
    size = [float(props["width#" + n]) / 100, float(props["height#" + n]) / 100, float(props["depth#" + n]) / 100]
    scale = [size[k] / max(hi[k] - lo[k], 1e-9) for k in range(3)]
    centre = [(lo[k] + hi[k]) / 2 for k in range(3)]

    # Materials: colour and diffuse texture, one part per material.
    materials, by_index = [], {}
    tex_dir = os.path.join(CONTENT, "models", "textures")
    for mi, *_ in parts:
        if mi in by_index:
            continue
        texture = ""
        src = material_image(doc, binary, mi, out, len(materials))
        if src:
            texture = f"models/textures/{model.name}_{len(materials)}.jpg"
            convert_texture(src, os.path.join(CONTENT, texture))
            texture = same_texture(texture, [t for _, t in materials])
        color = material_color(doc, mi)
        by_index[mi] = len(materials)
        materials.append((color, texture))
    if len(materials) > MAX_MATERIALS or len(parts) > MAX_PARTS:
        fail(f"{model.name}: {len(materials)} materials, {len(parts)} parts: merge them in the source")

    blob = bytearray(b"HMDL")
    blob += struct.pack("<III", 1, len(materials), len(parts))
    for color, texture in materials:
        t = texture.encode()
        blob += struct.pack("<4fH", *color, len(t)) + t
    tris = 0
    for mi, pos, nor, uv, idx in parts:
        if len(pos) > MAX_PART_VERTICES:
            fail(f"{model.name}: a part of {len(pos)} vertices: lower its budget")
        blob += struct.pack("<III", by_index[mi], len(pos), len(idx))
        for p, v, t in zip(pos, nor, uv):
            q = [(p[k] - centre[k]) * scale[k] for k in range(3)]
            # Normals go through the inverse transpose of the stretch.
            m = normalise([v[k] / scale[k] for k in range(3)])
            # glTF counts v from the image's top; the game from its bottom.
            blob += struct.pack("<8f", *q, *m, t[0], 1 - t[1])
        blob += struct.pack(f"<{len(idx)}H", *idx)
        tris += len(idx) // 3
    dst = os.path.join(CONTENT, "models", model.name + ".hmdl")
    open(dst, "wb").write(bytes(blob))
    return {
        "file": f"models/{model.name}.hmdl", "size": [round(s, 4) for s in size], "triangles": tris,
        "source": f"{model.catalogue} #{n} {props['name#' + n]}", "creator": props.get("creator#" + n, "?"),
        "licence": LICENCES.get(model.catalogue, "?"), "catalogue": model.catalogue,
        "title": props["name#" + n], "sourceTriangles": triangles,
    }


def build_texture(wanted, name, jar, jar_props):
    key = None
    for k, v in jar_props.items():
        if k.startswith("image#") and os.path.basename(v) == wanted:
            key = k[6:]
    if key is None:
        fail(f'sweethome3d: no texture "{wanted}"')
    member = jar_props["image#" + key].lstrip("/")
    with tempfile.TemporaryDirectory() as tmp:
        src = jar.extract(member, tmp)
        convert_texture(src, os.path.join(CONTENT, "textures", name + ".jpg"))
    return {
        "file": f"textures/{name}.jpg",
        # The tile's size in the world (m): scenes repeat the texture once per this many metres.
        "tile": round(float(jar_props.get("width#" + key, 100)) / 100, 3),
        "source": f"sweethome3d textures {jar_props['name#' + key]} ({wanted})",
        "creator": jar_props.get("creator#" + key, "eTeks"), "licence": LICENCES["sweethome3d"],
        "catalogue": "sweethome3d", "title": jar_props["name#" + key],
    }


# Pictures the game makes of itself (not built here): game name, (what in English, Portuguese,
# Spanish), source, creator, licence (each in the three languages).
PICTURES = [
    ("menu_background",
     ("The hospital's corridor", "O corredor do hospital", "El pasillo del hospital"),
     "The Ward", ("the game's developers", "os desenvolvedores do jogo", "los desarrolladores del juego"),
     ("that of the models and textures it shows", "a dos modelos e texturas que mostra",
      "la de los modelos y texturas que muestra")),
]

# The credits screen shows each work in the player's language (tools and the game's own names are
# not shown): Portuguese and Spanish titles by game name.
TITLES = {
    "hospital_bed": ("Cama de hospital", "Cama de hospital"),
    "iron_bed": ("Cama de ferro", "Cama de hierro"),
    "wheelchair": ("Cadeira de rodas", "Silla de ruedas"),
    "chest": ("Baú", "Cofre"),
    "trunk": ("Arca", "Baúl"),
    "camping_lamp": ("Lampião de camping", "Farol de camping"),
    "radiator": ("Radiador", "Radiador"),
    "wardrobe": ("Guarda-roupa", "Armario"),
    "locker": ("Armário trancado", "Taquilla cerrada"),
    "door": ("Porta", "Puerta"),
    "double_door": ("Porta dupla", "Puerta doble"),
    "drawers": ("Gaveteiro", "Cajonera"),
    "filing_cabinet": ("Arquivo", "Archivador"),
    "desk": ("Escrivaninha", "Escritorio"),
    "office_chair": ("Cadeira de escritório", "Silla de oficina"),
    "chair": ("Cadeira", "Silla"),
    "fluorescent": ("Lâmpada fluorescente", "Tubo fluorescente"),
    "hanging_light": ("Luminária pendente", "Lámpara colgante"),
    "flashlight": ("Lanterna", "Linterna"),
    "crate": ("Caixote", "Caja de madera"),
    "barrel": ("Barril", "Barril"),
    "fence": ("Cerca", "Valla"),
    "bookcase": ("Estante cheia", "Librería llena"),
    "candle": ("Vela", "Vela"),
    "shelves": ("Prateleiras", "Estanterías"),
    "extinguisher": ("Extintor", "Extintor"),
    "exit_sign": ("Placa de emergência", "Señal de emergencia"),
    "bedside_table": ("Mesa de cabeceira", "Mesita de noche"),
    "rock": ("Pedra", "Roca"),
    "logs": ("Toras de madeira", "Troncos de madera"),
    "cypress": ("Cipreste", "Ciprés"),
    "lantern": ("Lanterna de pedra", "Farol de piedra"),
    "trestle_table": ("Mesa de cavaletes", "Mesa de caballetes"),
    "hut": ("Casinha de jardim", "Caseta de jardín"),
    "elevator_door": ("Porta de elevador", "Puerta de ascensor"),
    "wall_switch": ("Interruptor quadrado", "Interruptor cuadrado"),
    "curtain": ("Cortina", "Cortina"),
    "arms": ("Homem segurando (antebraços e mãos)", "Hombre sosteniendo (antebrazos y manos)"),
    "chainsaw": ("Homem segurando (holdingMale01)", "Hombre sosteniendo (holdingMale01)"),
    "entity": ("Mulher (female02)", "Mujer (female02)"),
    "ghost": ("Mulher segurando (holdingFemale01)", "Mujer sosteniendo (holdingFemale01)"),
    "stalker": ("Homem (male02)", "Hombre (male02)"),
    "floor_tiles": ("Ladrilhos cinzentos", "Baldosas grises"),
    "floor_checker": ("Ladrilhos pretos e brancos", "Baldosas blancas y negras"),
    "wall_tiles": ("Azulejos bege", "Azulejos beige"),
    "wall_plaster": ("Reboco", "Revoque"),
    "wall_marble": ("Mármore", "Mármol"),
    "floor_old_wood": ("Assoalho velho", "Suelo de madera vieja"),
    "floor_wood": ("Assoalho", "Suelo de madera"),
    "wall_bricks": ("Tijolinhos brancos", "Ladrillos blancos pequeños"),
    "wall_stone": ("Pedra", "Piedra"),
    "grass": ("Grama", "Hierba"),
    "pebbles": ("Seixos", "Guijarros"),
    "paving": ("Calçamento", "Adoquines"),
    "hedge": ("Buxo", "Boj"),
}

# Sections this tool writes; any other section of CREDITS.md (the sounds and music, written by the
# sound tools) is kept, before the fonts.
OWN_SECTIONS = ("Team", "Models", "Figures", "Textures", "Pictures", "Fonts", "Software", "Catalogues", "Licences")

TEAM = [
    (("Design, code, levels and writing", "Projeto, código, fases e textos", "Diseño, código, niveles y textos"),
     ("the developers of The Ward", "os desenvolvedores de The Ward", "los desarrolladores de The Ward")),
]

FONTS = [("DejaVu Sans", "Bitstream, Inc. and the DejaVu fonts team", "Bitstream Vera")]

# The libraries the game is built on: name, author, licence.
SOFTWARE = [
    ("SDL2", "Sam Lantinga", "zlib"),
    ("Bullet Physics", "Erwin Coumans", "zlib"),
    ("Recast & Detour", "Mikko Mononen", "zlib"),
    ("OpenAL Soft", "Chris Robinson", "LGPL-2+"),
    ("libsndfile", "Erik de Castro Lopo", "LGPL-2.1+"),
    ("libepoxy", "Intel Corporation", "MIT"),
    ("pugixml", "Arseny Kapoulkine", "MIT"),
    ("JSON for Modern C++", "Niels Lohmann", "MIT"),
    ("stb", "Sean Barrett", "MIT"),
]

CATALOGUE_RIGHTS = {
    "BlendSwap-CC-0": ("© Emmanuel Puybaret (eTeks) and the BlendSwap contributors",
                       "© Emmanuel Puybaret (eTeks) e os colaboradores do BlendSwap",
                       "© Emmanuel Puybaret (eTeks) y los colaboradores de BlendSwap"),
    "BlendSwap-CC-BY": ("© the BlendSwap contributors", "© os colaboradores do BlendSwap",
                        "© los colaboradores de BlendSwap"),
}

# Where each licence's text is read: licence, (text in English, Portuguese, Spanish).
LICENCE_TEXTS = [
    ("CC BY 3.0", ("https://creativecommons.org/licenses/by/3.0/",) * 3),
    ("CC BY 3.0 US", ("https://creativecommons.org/licenses/by/3.0/us/",) * 3),
    ("CC0 1.0", ("https://creativecommons.org/publicdomain/zero/1.0/",) * 3),
    ("CC BY-SA 3.0", ("https://creativecommons.org/licenses/by-sa/3.0/",) * 3),
    ("BSD-3-Clause", ("https://opensource.org/license/bsd-3-clause",) * 3),
    ("GPL-2+", ("https://www.gnu.org/licenses/old-licenses/gpl-2.0.html (on Debian: /usr/share/common-licenses/GPL-2)",
                "https://www.gnu.org/licenses/old-licenses/gpl-2.0.html (no Debian: /usr/share/common-licenses/GPL-2)",
                "https://www.gnu.org/licenses/old-licenses/gpl-2.0.html (en Debian: /usr/share/common-licenses/GPL-2)")),
    ("LGPL-2+, LGPL-2.1+", ("https://www.gnu.org/licenses/old-licenses/lgpl-2.1.html",) * 3),
    ("zlib", ("https://zlib.net/zlib_license.html",) * 3),
    ("MIT", ("https://opensource.org/license/mit",) * 3),
    ("Bitstream Vera", ("https://dejavu-fonts.github.io/License.html",) * 3),
]


# English titles mended where the catalogue misspells them.
ENGLISH_TITLES = {"trunk": "Trunk"}


def title_row(name, title, *rest):
    title = ENGLISH_TITLES.get(name, title)
    pt, es = TITLES.get(name, ("", ""))
    return "| " + " | ".join((name, title, pt, es) + rest) + " |"


def sections(text):
    """The '## ' sections of a Markdown text: [(heading, lines)] in order."""
    out = []
    for line in text.split("\n"):
        if line.startswith("## "):
            out.append((line[3:].split("|")[0].strip(), [line]))
        elif out:
            out[-1][1].append(line)
    return out


def foreign_sections():
    """The sections of the current CREDITS.md that another tool wrote."""
    path = os.path.join(CONTENT, "CREDITS.md")
    if not os.path.exists(path):
        return []
    kept = []
    for heading, lines in sections(open(path, encoding="utf-8").read()):
        if heading not in OWN_SECTIONS:
            while lines and not lines[-1].strip():
                lines.pop()
            kept += lines + [""]
    return kept


def credits(entries):
    """CREDITS.md: what the menu's credits screen shows (src/flow/credits_panel.h tells how it reads
    the file: headings, tables with their translated "_pt"/"_es" columns and list items are shown,
    paragraphs like this file's notes are not)."""
    lines = ["# Credits", "",
             "The game's models and textures come from Debian's free art libraries (the Sweet Home 3D",
             "furniture catalogues of package sweethome3d-furniture and the textures of package sweethome3d),",
             "converted by `tools/make_models.py` (scaled, simplified, textures resized to 256 × 256).", "",
             "## Team", "", "| role | role_pt | role_es | who | who_pt | who_es |", "|---|---|---|---|---|---|"]
    for role, who in TEAM:
        lines.append("| " + " | ".join(role + who) + " |")
    lines += ["", "## Models", "", "| game name | model | model_pt | model_es | catalogue | creator | licence |",
              "|---|---|---|---|---|---|---|"]
    for name, e in entries.items():
        if e["file"].endswith(".hmdl"):
            lines.append(title_row(name, e["title"], e["catalogue"], e["creator"], e["licence"]))
    lines += ["", "A model's textures (`models/textures/<game name>_<n>.jpg`) come with it, under its licence;",
              "the woods also use the cypress's bark on its trunks.", ""] + figure_credits() + [
              "## Textures", "", "| game name | texture | texture_pt | texture_es | source | creator | licence |",
              "|---|---|---|---|---|---|---|"]
    for name, e in entries.items():
        if not e["file"].endswith(".hmdl"):
            lines.append(title_row(name, e["title"], "Sweet Home 3D", e["creator"], e["licence"]))
    lines += ["", "## Pictures", "",
              "| game name | picture | picture_pt | picture_es | source | creator | creator_pt | creator_es "
              "| licence | licence_pt | licence_es |", "|---|---|---|---|---|---|---|---|---|---|---|"]
    for name, title, source, creator, licence in PICTURES:
        lines.append("| " + " | ".join((name,) + title + (source,) + creator + licence) + " |")
    lines += ["", "The menu's picture is rendered by the game (`tools/make_menu_picture.py`, `ui/menu_background.jpg`).", ""]
    lines += foreign_sections()
    lines += ["## Fonts", "", "| font | creator | licence |", "|---|---|---|"]
    lines += ["| " + " | ".join(f) + " |" for f in FONTS]
    lines += ["", "## Software", "", "| library | author | licence |", "|---|---|---|"]
    lines += ["| " + " | ".join(s) + " |" for s in SOFTWARE]
    lines += ["", "## Catalogues", "", "| catalogue | rights | rights_pt | rights_es |", "|---|---|---|---|"]
    for cat, lic in LICENCES.items():
        en, pt, es = CATALOGUE_RIGHTS.get(cat, ("© " + OWNERS[cat],) * 3)
        name = "Sweet Home 3D" if cat == "sweethome3d" else cat
        lines.append(f"| {name} | {en}, {lic} | {pt}, {lic} | {es}, {lic} |")
    lines += ["", "## Licences", "", "| name | text | text_pt | text_es |", "|---|---|---|---|"]
    for lic, texts in LICENCE_TEXTS:
        lines.append("| " + " | ".join((lic,) + texts) + " |")
    lines += [""]
    return "\n".join(lines)


FIGURES = os.path.join(CONTENT, "models", "figures", "figures.json")


def figure_credits():
    """The credits' section of the threats' figures (tools/make_figures.py lists them in FIGURES)."""
    if not os.path.exists(FIGURES):
        return []
    lines = ["## Figures", "", "| game name | model | model_pt | model_es | catalogue | creator | licence |",
             "|---|---|---|---|---|---|---|"]
    for name, e in sorted(json.load(open(FIGURES)).items()):
        lines.append(title_row(name, e["title"], e["catalogue"], e["creator"], e["licence"]))
    notes = [f"The {name}'s {e['note']}." for name, e in sorted(json.load(open(FIGURES)).items()) if e.get("note")]
    return lines + ["", "A figure (`models/figures/<game name>.hmdl`, skinned by `tools/make_figures.py`) comes with its",
                    "textures (`models/figures/textures/`, darkened or paled for the threat), under its licence."] + notes + [""]


def write_figure_credits():
    """CREDITS.md with its figures' section made anew from FIGURES, the rest as make_models wrote it."""
    path = os.path.join(CONTENT, "CREDITS.md")
    lines = open(path, encoding="utf-8").read().split("\n")
    if "## Figures" in lines:
        start = lines.index("## Figures")
        end = next(i for i in range(start + 1, len(lines)) if lines[i].startswith("## "))
        del lines[start:end]
    at = lines.index("## Textures")
    lines[at:at] = figure_credits()
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def main():
    listing = sys.argv[1] if len(sys.argv) > 1 else os.path.join(CONTENT, "models", "assets.txt")
    wanted = []
    for lineno, line in enumerate(open(listing, encoding="utf-8"), 1):
        if line.lstrip().startswith("#"):
            continue
        fields = shlex.split(line)
        if not fields:
            continue
        if len(fields) != 4:
            fail(f"{listing}:{lineno}: expected: catalogue \"model or texture\" budget name")
        wanted.append((fields[0], fields[1], int(fields[2]), fields[3]))
    os.makedirs(os.path.join(CONTENT, "models", "textures"), exist_ok=True)
    os.makedirs(os.path.join(CONTENT, "textures"), exist_ok=True)
    entries, catalogues = {}, {}
    jar = zipfile.ZipFile(JAR) if any(w[0] == "sweethome3d" for w in wanted) else None
    jar_props = properties(jar.read("com/eteks/sweethome3d/io/DefaultTexturesCatalog.properties")) if jar else {}
    with tempfile.TemporaryDirectory() as work:
        for catalogue, what, budget, name in wanted:
            if name in entries:
                fail(f"{name} is wanted twice")
            if catalogue == "sweethome3d":
                entries[name] = build_texture(what, name, jar, jar_props)
            else:
                entries[name] = build_model(Model(catalogue, what, budget, name), work, catalogues)
            e = entries[name]
            print(f"{name}: {e['file']}" + (f" {e['triangles']} triangles (from {e['sourceTriangles']})" if "triangles" in e else ""))
            if e.get("triangles", 0) > budget * 1.25:
                print(f"  warning: {name} keeps {e['triangles']} triangles, over its budget of {budget}: "
                      "its seams stop the simplifier", file=sys.stderr)
    catalogue = {k: {f: v[f] for f in ("file", "size", "triangles", "tile") if f in v} for k, v in entries.items()}
    with open(os.path.join(CONTENT, "models", "catalogue.json"), "w") as f:
        json.dump(catalogue, f, indent=1, sort_keys=True)
        f.write("\n")
    with open(os.path.join(CONTENT, "CREDITS.md"), "w") as f:
        f.write(credits(entries))
    # The player's arms are cut out of a figure by their own tool: it adds their entry and credit back.
    import make_arms
    make_arms.main()


if __name__ == "__main__":
    main()
