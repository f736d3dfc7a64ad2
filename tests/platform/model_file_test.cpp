// Model files: a good file reads back exactly; every broken rule is refused
// with an error that says what was wrong; scenes name the object and field of a
// model that fails and keep the object.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/meshes.h"
#include "platform/model_file.h"
#include "platform/skinned_mesh.h"
#include "support/model_bytes.h"
#include "test_components.h"

using namespace testing_eng;

namespace {

// A triangle skinned to two bones: "Hips" at the origin and "Hips/Knee" 1 m up.
ModelBytes SkinHead() { return ModelBytes().Header(1, 1, 2).Material().Triangle().U32(2).Bone("Hips").Bone("Hips/Knee", {0, 1, 0}); }
// One Weights call per vertex, as pairs of bone and weight: vertex 0 follows the hips, vertex 1
// both bones by half, and vertex 2 the knee. The skinning test further down relies on this split.
std::string GoodSkin() { return SkinHead().Weights(0, 1).Weights(0, 0.5f, 1, 0.5f).Weights(1, 1).b; }

// A file without a skin: two materials, the second with a texture, and one triangle for each.
// Other tests cut it short or add to it, so it has to stay valid.
std::string Good() { return ModelBytes().Header(2, 2).Material().Material(1, "models/textures/t.jpg").Triangle(0).Triangle(1).b; }

}  // namespace

TEST(ModelFile, ReadsMaterialsPartsAndBounds) {
  eng::ModelData m;
  std::string error;
  ASSERT_TRUE(eng::ParseModel(Good(), m, error)) << error;
  ASSERT_EQ(m.materials.size(), 2u);
  EXPECT_FLOAT_EQ(m.materials[0].color.r, 0.5f);
  EXPECT_FLOAT_EQ(m.materials[0].color.g, 0.25f);
  EXPECT_EQ(m.materials[0].texture, "");
  EXPECT_EQ(m.materials[1].texture, "models/textures/t.jpg");
  ASSERT_EQ(m.parts.size(), 2u);
  EXPECT_EQ(m.parts[1].material, 1u);
  ASSERT_EQ(m.parts[0].vertices.size(), 3u);
  EXPECT_FLOAT_EQ(m.parts[0].vertices[1].pos[0], 1);
  EXPECT_FLOAT_EQ(m.parts[0].vertices[2].uv[1], 1);
  EXPECT_EQ(m.parts[0].indices, (std::vector<uint16_t>{0, 1, 2}));
  EXPECT_EQ(m.min, (eng::Vec3{0, 0, 0}));
  // The corner (1, 1, 0) is no vertex: x comes from vertex 1 and y from vertex 2.
  EXPECT_EQ(m.max, (eng::Vec3{1, 1, 0}));
  // The radius is measured from the model's origin to the farthest vertex. It is not the distance
  // to the box corner (1.414), nor half the box's diagonal (0.707).
  EXPECT_FLOAT_EQ(m.radius, 1);
}

TEST(ModelFile, RefusesEveryBrokenRule) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::string good = Good();
  // error ties a row to the rule it breaks; without it a row could pass because some other check
  // refused the bytes first.
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;  // a part of the message
  };
  // Triangle takes a material, then a float of vertex 1 to replace and its new value: 0 to 2 are
  // the position, 4 is in the normal and 7 in the texture coordinate. -1 replaces no float, and
  // the last argument replaces the third index. Rows with huge counts stop right after the counts,
  // so the reader must refuse them before it reserves memory or reads on.
  const Case cases[] = {
      {"empty", "", "no HMDL header"},
      {"other magic", "GLTF" + good.substr(4), "no HMDL header"},
      {"truncated header", good.substr(0, 10), "truncated header"},
      {"version", ModelBytes().Header(1, 1, 3).Material().Triangle().b, "version 3"},
      {"no materials", ModelBytes().Header(0, 1).Triangle().b, "material count 0"},
      {"huge material count", ModelBytes().Header(0xffffffffu, 1).b, "material count 4294967295"},
      {"huge part count", ModelBytes().Header(1, 100000).Material().b, "part count 100000"},
      {"colour NaN", ModelBytes().Header(1, 1).Material(nan).Triangle().b, "material 0: colour"},
      {"colour above 1", ModelBytes().Header(1, 1).Material(2).Triangle().b, "material 0: colour"},
      {"texture leaves content", ModelBytes().Header(1, 1).Material(1, "../../etc/passwd").Triangle().b,
       "leaves the content folder"},
      {"absolute texture", ModelBytes().Header(1, 1).Material(1, "/etc/passwd").Triangle().b, "leaves the content folder"},
      {"long texture path", ModelBytes().Header(1, 1).Material(1, std::string(300, 'a')).Triangle().b,
       "texture path of 300 bytes"},
      {"truncated texture path", ModelBytes().Header(1, 1).F32(1).F32(1).F32(1).F32(1).U16(50).b + "ab",
       "truncated texture path"},
      {"part material out of range", ModelBytes().Header(1, 1).Material().Triangle(1).b, "part 0: material 1 of 1"},
      {"huge vertex count", ModelBytes().Header(1, 1).Material().U32(0).U32(0x7fffffffu).U32(3).b, "vertex count"},
      {"huge index count", ModelBytes().Header(1, 1).Material().U32(0).U32(3).U32(0xfffffff0u).b, "index count"},
      {"index count not triangles", ModelBytes().Header(1, 1).Material().U32(0).U32(3).U32(4).b, "multiple of 3"},
      {"counts beyond the bytes", ModelBytes().Header(1, 1).Material().U32(0).U32(60000).U32(3).b,
       "need more bytes than the file holds"},
      {"truncated vertices", good.substr(0, good.size() - 20), "truncated"},
      {"position NaN", ModelBytes().Header(1, 1).Material().Triangle(0, 0, nan).b, "vertex 1: position is not finite"},
      {"position infinite", ModelBytes().Header(1, 1).Material().Triangle(0, 2, inf).b, "vertex 1: position is not finite"},
      {"position far away", ModelBytes().Header(1, 1).Material().Triangle(0, 1, 1e6f).b, "vertex 1: position beyond"},
      {"normal too long", ModelBytes().Header(1, 1).Material().Triangle(0, 4, 3).b, "vertex 1: normal"},
      {"uv NaN", ModelBytes().Header(1, 1).Material().Triangle(0, 7, nan).b, "vertex 1: texture coordinate"},
      {"index past the vertices", ModelBytes().Header(1, 1).Material().Triangle(0, -1, 0, 3).b, "index 2 is 3 of 3"},
      {"bytes after the last part", good + "x", "1 bytes after the last part"},
      {"too big", std::string(eng::ModelLimits::kMaxFileBytes + 1, 'H'), "bytes (at most"},
  };
  for (const Case& c : cases) {
    eng::ModelData m;
    std::string error;
    EXPECT_FALSE(eng::ParseModel(c.bytes, m, error)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    // Many rows fail after a material has already been read. The caller must still get an empty
    // model and not the part read so far.
    EXPECT_TRUE(m.parts.empty() && m.materials.empty()) << c.name;
  }
}

TEST(ModelFile, EveryCutOfAGoodFileIsRefused) {
  const std::string good = Good();
  // Every shorter length is tried, from the empty file to one byte short, so a cut in the middle
  // of a count, a path or a float is covered too. The full length is left out because it is valid.
  for (size_t n = 0; n < good.size(); ++n) {
    eng::ModelData m;
    std::string error;
    EXPECT_FALSE(eng::ParseModel(good.substr(0, n), m, error)) << n;
    EXPECT_FALSE(error.empty()) << n;
  }
}

TEST(ModelFile, ScenesShareLoadedModelsAndNameTheFieldOfOneThatFails) {
  const std::string dir = ::testing::TempDir() + "/model_scene";
  std::filesystem::create_directories(dir + "/models");
  std::ofstream(dir + "/models/good.hmdl", std::ios::binary) << Good();
  // The first 40 bytes start with a good header but end long before the data does, so the failure
  // comes from reading on.
  std::ofstream(dir + "/models/bad.hmdl", std::ios::binary) << Good().substr(0, 40);
  // The link's name is inside the folder and ends like a model's, yet it leads to a device that
  // never ends. A reader that did not look at the target would not return.
  std::filesystem::create_symlink("/dev/zero", dir + "/models/zero.hmdl");
  auto opts = TestEngine::Defaults();
  opts.contentDir = dir;
  TestEngine t(opts);
  // "outside" goes up and comes back to the very file that "a" loads. It is refused for leaving
  // the content folder, not for what the file holds.
  const int errors = t.LoadText(R"({"objects": [
    {"id": "a", "components": [{"type": "MeshRenderer", "model": "models/good.hmdl"}]},
    {"id": "b", "components": [{"type": "MeshRenderer", "model": "models/good.hmdl", "tiling": 2}]},
    {"id": "broken", "components": [{"type": "MeshRenderer", "model": "models/bad.hmdl"}]},
    {"id": "outside", "components": [{"type": "MeshRenderer", "model": "../model_scene/models/good.hmdl"}]},
    {"id": "absolute", "components": [{"type": "MeshRenderer", "model": "/etc/passwd"}]},
    {"id": "device", "components": [{"type": "MeshRenderer", "model": "models/zero.hmdl"}]},
    {"id": "missing", "components": [{"type": "MeshRenderer", "model": "models/none.hmdl"}]}
  ]})");
  // A name that leaves the content folder, or a file that is no regular file, is refused like a bad one.
  EXPECT_EQ(errors, 5);
  for (const char* id : {"outside", "absolute", "device"}) EXPECT_EQ(t.Get<eng::MeshRenderer>(id)->mesh(), nullptr) << id;
  auto* a = t.Get<eng::MeshRenderer>("a");
  auto* b = t.Get<eng::MeshRenderer>("b");
  // Stops here if one is missing, since the lines below use the pointers without checking them
  // again.
  ASSERT_TRUE(a && b && a->mesh());
  EXPECT_EQ(a->mesh().get(), b->mesh().get());  // loaded once
  EXPECT_FLOAT_EQ(b->tiling, 2);
  auto* broken = t.Get<eng::MeshRenderer>("broken");
  ASSERT_NE(broken, nullptr);  // the object and its renderer stay, without a mesh
  EXPECT_EQ(broken->mesh(), nullptr);
  ASSERT_NE(t.Get<eng::MeshRenderer>("missing"), nullptr);
  const std::string& last = t.engine.log().lastLine();
  // "missing" is the last object in the list, so its error is the last line. rfind with position 0
  // looks only at the start, which makes this a test that the line begins with the scene's file
  // name.
  EXPECT_EQ(last.rfind(t.engine.scene()->file(), 0), 0u) << last;
  EXPECT_NE(last.find("missing"), std::string::npos) << last;
  EXPECT_NE(last.find("\"model\""), std::string::npos) << last;
  EXPECT_NE(last.find("models/none.hmdl"), std::string::npos) << last;
  std::filesystem::remove_all(dir);
}

TEST(ModelFile, TheGamesModelsAllLoad) {
  eng::EngineOptions opts = TestEngine::Defaults();
  // The default options are used unchanged, so the models come from the engine's usual content
  // folder and not from a temporary one.
  TestEngine t(opts);
  const std::string dir = t.engine.files().ContentPath("models");
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".hmdl") continue;
    std::string error;
    // The cache takes names relative to the content folder, as scenes write them, so the bare file
    // name gets "models/" in front.
    auto m = t.engine.service<eng::ModelCache>().Get("models/" + entry.path().filename().string(), error);
    EXPECT_TRUE(m) << entry.path() << ": " << error;
    // A model that failed is already reported above; its materials are skipped because there is no
    // model to look into. For the others, the textures they name have to exist, which reading a
    // model file alone does not show.
    if (m)
      for (const auto& mat : m->materials)
        if (!mat.texture.empty())
          EXPECT_TRUE(std::filesystem::exists(t.engine.files().ContentPath(mat.texture))) << mat.texture;
    ++count;
  }
  // Without this the test would pass on an empty folder, as the loop would have nothing to check.
  EXPECT_GT(count, 10);
}

TEST(ModelFile, ReadsTheSkinOfAVersion2File) {
  eng::ModelData m;
  std::string error;
  ASSERT_TRUE(eng::ParseModel(GoodSkin(), m, error)) << error;
  ASSERT_EQ(m.bones.size(), 2u);
  EXPECT_EQ(m.bones[1].path, "Hips/Knee");
  EXPECT_EQ(m.bones[1].bindPosition, (eng::Vec3{0, 1, 0}));
  // Weights are kept beside the vertices, one entry for each of the three.
  ASSERT_EQ(m.parts[0].weights.size(), 3u);
  // Vertex 1 is the shared one: its first slot holds the hips and its second slot, checked here,
  // the knee with half the weight.
  EXPECT_EQ(m.parts[0].weights[1].bone[1], 1);
  EXPECT_FLOAT_EQ(m.parts[0].weights[1].weight[1], 0.5f);
  // Version 2 without bones, and version 1, read as unskinned models.
  for (const std::string& plain : {ModelBytes().Header(1, 1, 2).Material().Triangle().U32(0).b, Good()}) {
    // m still holds the skin from the read before, so a successful read has to replace the old
    // contents. Otherwise the bones would remain on a model that has none.
    ASSERT_TRUE(eng::ParseModel(plain, m, error)) << error;
    EXPECT_TRUE(m.bones.empty());
    EXPECT_TRUE(m.parts[0].weights.empty());
  }
}

TEST(ModelFile, RefusesEveryBrokenSkin) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::string good = GoodSkin();
  // Everything in a version 2 file up to the bone count, so each row can go on with the one thing
  // that is wrong in its skin.
  auto head = [] { return ModelBytes().Header(1, 1, 2).Material().Triangle(); };
  // As in the test of the other rules, error makes sure that the intended check refused the bytes.
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  };
  // Several rows are built so that just one rule can catch them. Weights of 1.5 and -0.5 add up to
  // 1, so only the range check sees them. "truncated bone" announces a path of 4 bytes and
  // supplies 2. "no skin section" shows that version 2 needs a bone count even when there are no
  // bones.
  const Case cases[] = {
      {"no skin section", head().b, "skin: truncated bone count"},
      {"too many bones", head().U32(65).b, "bone count 65"},
      {"huge bone count", head().U32(0xffffffffu).b, "bone count 4294967295"},
      {"empty bone path", head().U32(1).Bone("").b, "bone 0: path of 0 bytes"},
      {"long bone path", head().U32(1).Bone(std::string(201, 'a')).b, "path of 201 bytes"},
      {"absolute bone path", head().U32(1).Bone("/Hips").b, "not a path of child names"},
      {"empty path segment", head().U32(1).Bone("Hips//Knee").b, "not a path of child names"},
      {"bind position NaN", head().U32(1).Bone("Hips", {nan, 0, 0}).b, "bind position is not finite"},
      {"bind position far", head().U32(1).Bone("Hips", {0, 0, 1e5f}).b, "bind position beyond"},
      {"bind rotation not unit", head().U32(1).Bone("Hips", {}, 3).b, "not a unit quaternion"},
      {"bind rotation NaN", head().U32(1).Bone("Hips", {}, nan).b, "not a unit quaternion"},
      {"truncated bone", head().U32(1).U16(4).b + "Hi", "bone 0: truncated"},
      {"truncated weights", SkinHead().Weights(0, 1).b, "part 0: truncated weights"},
      {"bone past the bones", SkinHead().Weights(0, 1).Weights(2, 1).Weights(0, 1).b, "vertex 1: bone 2 of 2"},
      {"weight NaN", SkinHead().Weights(0, nan).Weights(0, 1).Weights(0, 1).b, "vertex 0: weight outside 0-1"},
      {"negative weight", SkinHead().Weights(0, 1).Weights(0, 1.5f, 1, -0.5f).Weights(0, 1).b, "weight outside"},
      {"weights short of 1", SkinHead().Weights(0, 1).Weights(0, 1).Weights(0, 0.5f).b, "vertex 2: weights sum"},
      {"bytes after the skin", good + "x", "1 bytes after the skin"},
  };
  for (const Case& c : cases) {
    eng::ModelData m;
    std::string error;
    EXPECT_FALSE(eng::ParseModel(c.bytes, m, error)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    // The skin comes after the parts, so these have been read by the time it fails; they must be
    // dropped as well.
    EXPECT_TRUE(m.parts.empty() && m.bones.empty()) << c.name;
  }
  // A cut just after the triangles is among these: it would pass as a version 1 file, but the
  // version 2 header requires the skin to follow.
  for (size_t n = 0; n < good.size(); ++n) {
    eng::ModelData m;
    std::string error;
    EXPECT_FALSE(eng::ParseModel(good.substr(0, n), m, error)) << n;
  }
}

namespace {

// Compares the position only; what names the step in the failure text, because one test calls this
// many times with different poses.
void ExpectNear(const eng::ModelVertex& v, eng::Vec3 want, const char* what) {
  EXPECT_NEAR(v.pos[0], want.x, 1e-5f) << what;
  EXPECT_NEAR(v.pos[1], want.y, 1e-5f) << what;
  EXPECT_NEAR(v.pos[2], want.z, 1e-5f) << what;
}

// A content directory with the skinned legs (and whatever else a test writes
// there), an engine reading it, and the configuration problems it logs.
std::string SkinContent(const std::string& name) {
  // The folder is named after the caller's argument alone, so tests that may run at the same time
  // need different names.
  const std::string dir = ::testing::TempDir() + "/" + name;
  std::filesystem::create_directories(dir + "/models");
  std::ofstream(dir + "/models/legs.hmdl", std::ios::binary) << GoodSkin();
  return dir;
}

// dir has to be declared before t: members are initialised in the order of declaration, and the
// engine's options are made from dir. The sink registered in the constructor keeps a pointer to
// this object, so it must stay where it was built.
struct SkinScene {
  explicit SkinScene(const std::string& name) : dir(SkinContent(name)), t(Options(dir)) {
    t.engine.log().SetProblemSink([this](const std::string& line) { problems.push_back(line); });
  }
  // Cleaning up here also covers a test that an ASSERT ends early.
  ~SkinScene() { std::filesystem::remove_all(dir); }
  // Static because it runs in the initialiser list, before the engine member exists.
  static eng::EngineOptions Options(const std::string& dir) {
    auto opts = TestEngine::Defaults();
    opts.contentDir = dir;
    return opts;
  }
  std::string dir;
  TestEngine t;
  std::vector<std::string> problems;
};

}  // namespace

TEST(SkinnedMesh, BonesFoundByPathMoveTheVerticesTheyWeigh) {
  SkinScene scene("skin_scene");
  // A valid model without bones: it loads, but a skinned renderer cannot use it, which gives the
  // third error.
  std::ofstream(scene.dir + "/models/plain.hmdl", std::ios::binary) << Good();
  TestEngine& t = scene.t;
  std::vector<std::string>& problems = scene.problems;
  const int errors = t.LoadText(R"({"objects": [
    {"id": "fig", "name": "fig", "position": [5, 0, 2], "rotation": [0, 90, 0],
     "components": [{"type": "SkinnedMeshRenderer", "model": "models/legs.hmdl"}]},
    {"id": "hips", "name": "Hips", "parent": "fig"},
    {"id": "knee", "name": "Knee", "parent": "hips", "position": [0, 1, 0]},
    {"id": "nohips", "name": "nohips", "components": [{"type": "SkinnedMeshRenderer", "model": "models/legs.hmdl"}]},
    {"id": "noknee", "name": "noknee", "components": [{"type": "SkinnedMeshRenderer", "model": "models/legs.hmdl"}]},
    {"id": "h2", "name": "Hips", "parent": "noknee"},
    {"id": "k2", "name": "Shin", "parent": "h2"},
    {"id": "plain", "name": "plain", "components": [{"type": "SkinnedMeshRenderer", "model": "models/plain.hmdl"}]}
  ]})");
  // One error each for "nohips", "noknee" and "plain". "fig" stays clean because it has a child
  // "Hips" and below that a child "Knee", which the path "Hips/Knee" needs.
  EXPECT_EQ(errors, 3);
  // Each names the scene, the object and the field, then the bone or what else is wrong.
  const std::pair<const char*, const char*> wanted[] = {
      {"object \"nohips\", field \"model\"", "bone 0 \"Hips\" is not a child of the figure"},
      {"object \"noknee\", field \"model\"", "bone 1 \"Hips/Knee\" is not a child of the figure"},
      {"object \"plain\", field \"model\"", "has no skin"},
  };
  // Has to hold before the loop reads three entries. The problems come in the order in which the
  // scene lists the objects.
  ASSERT_EQ(problems.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(problems[i].rfind(t.engine.scene()->file(), 0), 0u) << problems[i];
    EXPECT_NE(problems[i].find(wanted[i].first), std::string::npos) << problems[i];
    EXPECT_NE(problems[i].find(wanted[i].second), std::string::npos) << problems[i];
  }

  auto* fig = t.Get<eng::SkinnedMeshRenderer>("fig");
  // bound() says that all the bone paths were found among the figure's children; a mesh alone does
  // not show that.
  ASSERT_TRUE(fig && fig->mesh() && fig->bound());
  // The part is used for the broken figures at the end as well, since they name the same model
  // file.
  const eng::ModelPart& part = fig->mesh()->parts[0];
  std::vector<eng::Affine> bones;
  std::vector<eng::ModelVertex> out;
  // The bind pose leaves every vertex where it was modelled, wherever the figure stands.
  fig->CurrentBones(bones);
  // The figure stands at (5, 0, 2) and is turned by 90 degrees, yet the results are in the model's
  // own space. The knee sits at its bind position of 1 above the hips, so the bones move nothing.
  eng::SkinVertices(part, bones, out);
  ExpectNear(out[1], {1, 0, 0}, "bind");
  ExpectNear(out[2], {0, 1, 0}, "bind");
  // The knee turns a quarter about Z: its own vertex swings round the joint, the shared one half way.
  t.Obj("knee")->transform().SetLocalRotation(eng::Quat::AngleAxis(90, {0, 0, 1}));
  // The bones are a snapshot taken by CurrentBones, so they have to be fetched again after the
  // knee has turned.
  fig->CurrentBones(bones);
  eng::SkinVertices(part, bones, out);
  ExpectNear(out[0], {0, 0, 0}, "hips only");
  // Worked by hand: vertex 1 at (1, 0, 0) is (1, -1, 0) from the knee at (0, 1, 0). A quarter turn
  // about Z makes that (1, 1, 0), and adding the joint back gives (1, 2, 0).
  const eng::Vec3 swung = eng::Vec3{0, 1, 0} + eng::Quat::AngleAxis(90, {0, 0, 1}) * eng::Vec3{1, -1, 0};
  EXPECT_NEAR(swung.y, 2, 1e-5f);
  // Half of the unmoved (1, 0, 0) and half of the swung (1, 2, 0) give (1, 1, 0).
  ExpectNear(out[1], (eng::Vec3{1, 0, 0} + swung) * 0.5f, "half and half");
  // This vertex follows the knee alone but lies on the point it turns about, so it does not move.
  ExpectNear(out[2], {0, 1, 0}, "on the joint");
  EXPECT_NEAR(out[1].normal[2], -1, 1e-5f);  // normals turn about Z: still -Z
  // The bound found from the bones alone holds every moved vertex.
  const float radius = eng::SkinnedRadius(*fig->mesh(), eng::BoneReach(*fig->mesh()), bones);
  for (const eng::ModelVertex& v : out) EXPECT_LE(eng::Vec3(v.pos[0], v.pos[1], v.pos[2]).Length(), radius + 1e-5f);
  // An upper limit, so that a bound far too large does not pass. The farthest vertex here is at
  // (1, 1, 0), about 1.41 from the origin.
  EXPECT_LT(radius, 4.0f);
  // A figure whose bones are missing is drawn in its bind pose.
  for (const char* id : {"nohips", "noknee"}) {
    auto* broken = t.Get<eng::SkinnedMeshRenderer>(id);
    ASSERT_TRUE(broken && broken->mesh()) << id;
    EXPECT_FALSE(broken->bound()) << id;
    // CurrentBones must still fill the list when the figure is not bound, and must overwrite the
    // turned pose left from "fig". Vertex 1 then stays at (1, 0, 0).
    broken->CurrentBones(bones);
    eng::SkinVertices(part, bones, out);
    ExpectNear(out[1], {1, 0, 0}, id);
  }
}

TEST(SkinnedMesh, AFigureSwitchedOffInTheSceneReadsItsModelAtTheLoadAndReportsItWhenItWakes) {
  SkinScene scene("skin_asleep");
  TestEngine& t = scene.t;
  std::vector<std::string>& problems = scene.problems;
  // Both figures start switched off, so they do not wake during the load. One model exists and the
  // other does not.
  t.LoadText(R"({"objects": [
    {"id": "fig", "name": "fig", "active": false,
     "components": [{"type": "SkinnedMeshRenderer", "model": "models/legs.hmdl"}]},
    {"id": "hips", "name": "Hips", "parent": "fig"},
    {"id": "knee", "name": "Knee", "parent": "hips"},
    {"id": "gone", "name": "gone", "active": false,
     "components": [{"type": "SkinnedMeshRenderer", "model": "models/gone.hmdl"}]}
  ]})");
  // The missing model of "gone" must not be reported yet. problems.front() is evaluated only if
  // the check fails, when the list has an entry.
  EXPECT_TRUE(problems.empty()) << problems.front();
  // Read at the load: waking the figure needs the file no more.
  std::filesystem::remove(scene.dir + "/models/legs.hmdl");
  // The file has been deleted by now, so a figure that read its model on waking would end up
  // without a mesh.
  t.Obj("fig")->SetActive(true);
  auto* fig = t.Get<eng::SkinnedMeshRenderer>("fig");
  ASSERT_TRUE(fig && fig->mesh());
  // The knee has no position here and so is not at its bind place; bones are matched by their path
  // of names, not by where they stand.
  EXPECT_TRUE(fig->bound());
  EXPECT_TRUE(problems.empty()) << problems.front();
  // A model that is missing is still told when its figure wakes, once.
  t.Obj("gone")->SetActive(true);
  t.Obj("gone")->SetActive(false);
  // The second waking must not repeat the report, or a figure switched on and off during play
  // would fill the log.
  t.Obj("gone")->SetActive(true);
  // Must hold before the first entry is read below. Exactly one also means that "fig" has reported
  // nothing.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("object \"gone\", field \"model\""), std::string::npos) << problems[0];
}
