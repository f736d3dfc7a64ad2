// The threats' shipped figures (content/models/figures, built by tools/make_figures.py): each file
// loads with the skeleton the clips address, bound at the joints skeletons.json gives the scene kit,
// every vertex weighted; it stands upright on its soles, faces +Z with its own left at -X, is wound
// outward, and bending a knee, a hip or a shoulder moves that limb's end and nothing of the other
// limbs or the torso. The chapters' threats wear them: each figure's bones stand at its joints.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/objects.h"
#include "platform/math.h"
#include "platform/model_file.h"
#include "platform/skinned_mesh.h"
#include "platform/value.h"
#include "tests/content/shipped_game.h"

namespace {

const std::string kContent = HORROR_CONTENT_DIR;

// Bone, parent ("" under the figure), in the model file's order.
const std::vector<std::pair<std::string, std::string>> kBones = {
    {"Hips", ""}, {"Spine", "Hips"}, {"Chest", "Spine"}, {"Neck", "Chest"}, {"Head", "Neck"},
    {"UpperArmL", "Chest"}, {"ForearmL", "UpperArmL"}, {"HandL", "ForearmL"},
    {"UpperArmR", "Chest"}, {"ForearmR", "UpperArmR"}, {"HandR", "ForearmR"},
    {"ThighL", "Hips"}, {"ShinL", "ThighL"}, {"FootL", "ShinL"},
    {"ThighR", "Hips"}, {"ShinR", "ThighR"}, {"FootR", "ShinR"}};

std::string PathOf(const std::string& bone) {
  for (const auto& [b, parent] : kBones)
    if (b == bone) return parent.empty() ? b : PathOf(parent) + "/" + b;
  return "";
}

int IndexOf(const std::string& bone) {
  for (size_t i = 0; i < kBones.size(); ++i)
    if (kBones[i].first == bone) return static_cast<int>(i);
  return -1;
}

eng::Vec3 Vec(const eng::Value& v) {
  const auto& a = v.AsArray();
  return {static_cast<float>(a[0].AsFloat()), static_cast<float>(a[1].AsFloat()), static_cast<float>(a[2].AsFloat())};
}

struct Figure {
  const char* name;
  float height;  // metres, about
  float minWidth, maxWidth;  // shoulder to shoulder, against the height
};

// The stalker of three chapters, the woods' broad chainsaw stalker, the thin entity, the library ghost.
const Figure kFigures[] = {
    {"stalker", 1.9f, 0.17f, 0.3f}, {"chainsaw", 2.0f, 0.2f, 0.34f}, {"entity", 2.1f, 0.12f, 0.22f},
    {"ghost", 1.7f, 0.14f, 0.26f}};

class Figures : public ::testing::TestWithParam<Figure> {
 protected:
  void SetUp() override {
    std::string text, error;
    ASSERT_TRUE(eng::Files::ReadText(kContent + "/models/figures/skeletons.json", text, error)) << error;
    ASSERT_TRUE(eng::ParseJson(text, skeletons, error)) << error;
    skeleton = skeletons.Find(GetParam().name);
    ASSERT_NE(skeleton, nullptr);
    std::string bytes;
    ASSERT_TRUE(eng::Files::ReadText(kContent + "/models/figures/" + GetParam().name + ".hmdl", bytes, error)) << error;
    ASSERT_TRUE(eng::ParseModel(bytes, model, error)) << error;
  }
  eng::Vec3 Joint(const std::string& bone) const { return Vec(*skeleton->Find("joints")->Find(bone)); }

  // Each bone's world pose with `bent` turned by `turn` at its joint (the others at rest).
  std::vector<eng::Affine> Pose(const std::string& bent, eng::Quat turn) const {
    std::vector<eng::Affine> world(kBones.size());
    for (size_t i = 0; i < kBones.size(); ++i) {
      const auto& [bone, parent] = kBones[i];
      const eng::Vec3 local = Joint(bone) - (parent.empty() ? eng::Vec3() : Joint(parent));
      const eng::Affine own = eng::Affine::Pose(local, bone == bent ? turn : eng::Quat::Identity());
      world[i] = parent.empty() ? own : world[IndexOf(parent)] * own;
    }
    return world;
  }

  eng::Value skeletons;
  const eng::Value* skeleton = nullptr;
  eng::ModelData model;
};

TEST_P(Figures, CarryTheSkeletonBoundAtTheJointsWithEveryVertexWeighted) {
  ASSERT_EQ(model.bones.size(), kBones.size());
  for (size_t i = 0; i < kBones.size(); ++i) {
    SCOPED_TRACE(kBones[i].first);
    EXPECT_EQ(model.bones[i].path, PathOf(kBones[i].first));
    const eng::Vec3 joint = Joint(kBones[i].first);
    EXPECT_NEAR(model.bones[i].bindPosition.x, joint.x, 1e-3f);
    EXPECT_NEAR(model.bones[i].bindPosition.y, joint.y, 1e-3f);
    EXPECT_NEAR(model.bones[i].bindPosition.z, joint.z, 1e-3f);
    EXPECT_NEAR(model.bones[i].bindRotation.w, 1.0f, 1e-5f);
  }
  size_t triangles = 0, unweighted = 0;
  for (const auto& part : model.parts) {
    triangles += part.indices.size() / 3;
    ASSERT_EQ(part.weights.size(), part.vertices.size());
    for (const auto& w : part.weights) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += w.weight[k];
      if (std::fabs(sum - 1) > 0.01f || w.weight[0] <= 0) ++unweighted;
    }
  }
  EXPECT_EQ(unweighted, 0u);
  EXPECT_GE(triangles, 3000u);
  EXPECT_LE(triangles, 5000u);
  // Its textures are shipped (the chainsaw stalker's sack borrows the curtain's).
  for (const auto& m : model.materials)
    if (!m.texture.empty()) EXPECT_TRUE(std::filesystem::is_regular_file(kContent + "/" + m.texture)) << m.texture;
}

TEST_P(Figures, StandOnTheirSolesFacingAheadWithTheirLeftAtMinusXWoundOutward) {
  const Figure& f = GetParam();
  EXPECT_NEAR(model.min.y, 0.0f, 0.01f);
  EXPECT_NEAR(model.max.y, f.height, 0.03f * f.height);
  // The chainsaw stalker's sack stands a little over its crown.
  EXPECT_NEAR(static_cast<float>(skeleton->Find("height")->AsFloat()), model.max.y, 0.02f * f.height);
  // The joints stand where a body has them: hips near half the height, the head near the top.
  EXPECT_NEAR(Joint("Hips").y / f.height, 0.52f, 0.07f);
  EXPECT_NEAR(Joint("Head").y / f.height, 0.89f, 0.04f);
  EXPECT_LT(Joint("ShinL").y, Joint("ThighL").y);
  EXPECT_LT(Joint("FootL").y, Joint("ShinL").y);
  EXPECT_LT(Joint("HandL").y, Joint("UpperArmL").y);
  const float shoulders = (Joint("UpperArmR").x - Joint("UpperArmL").x) / f.height;
  EXPECT_GT(shoulders, f.minWidth);
  EXPECT_LT(shoulders, f.maxWidth);
  for (const char* bone : {"UpperArmL", "HandL", "ThighL", "FootL"}) {
    EXPECT_LT(Joint(bone).x, 0.0f) << bone << ": the figure's own left is at -X";
    EXPECT_GT(Joint(std::string(bone).replace(std::string(bone).size() - 1, 1, "R")).x, 0.0f) << bone;
  }
  // Facing +Z: the toes reach out ahead of the ankles, the face ahead of the skull's base.
  float toes = -1e9f, face = -1e9f;
  int outward = 0, inward = 0;
  for (const auto& part : model.parts) {
    for (const auto& v : part.vertices) {
      if (v.pos[1] < 0.03f * f.height && v.pos[0] < 0) toes = std::max(toes, v.pos[2]);
      if (std::fabs(v.pos[1] - Joint("Head").y - 0.05f * f.height) < 0.02f * f.height) face = std::max(face, v.pos[2]);
    }
    for (size_t i = 0; i + 2 < part.indices.size(); i += 3) {
      const auto& a = part.vertices[part.indices[i]];
      const auto& b = part.vertices[part.indices[i + 1]];
      const auto& c = part.vertices[part.indices[i + 2]];
      const eng::Vec3 pa{a.pos[0], a.pos[1], a.pos[2]}, pb{b.pos[0], b.pos[1], b.pos[2]}, pc{c.pos[0], c.pos[1], c.pos[2]};
      const eng::Vec3 n{a.normal[0] + b.normal[0] + c.normal[0], a.normal[1] + b.normal[1] + c.normal[1],
                        a.normal[2] + b.normal[2] + c.normal[2]};
      (eng::Vec3::Dot(eng::Vec3::Cross(pb - pa, pc - pa), n) > 0 ? outward : inward)++;
    }
  }
  EXPECT_GT(toes, Joint("FootL").z + 0.05f);
  EXPECT_GT(face, Joint("Head").z + 0.05f);
  EXPECT_GT(outward, 20 * inward) << "triangles wound against their normals: inside out";
}

// A bone turned at its joint: the vertices mostly on `end` move well away; only those weighted to
// `chain` move at all, and those all lie on the limb's own side (`side`: -1 left, 1 right), below the
// hips for a leg.
struct Bend {
  const char* bone;
  eng::Vec3 euler;
  const char* end;
  std::vector<std::string> chain;
  float side;
  bool leg;
};

TEST_P(Figures, BendingALimbMovesItsEndAndNothingOfTheOtherLimbsOrTheTorso) {
  const Bend bends[] = {
      {"ShinL", {70, 0, 0}, "FootL", {"ShinL", "FootL"}, -1, true},
      {"ThighR", {-60, 0, 0}, "FootR", {"ThighR", "ShinR", "FootR"}, 1, true},
      {"UpperArmL", {0, 0, -80}, "HandL", {"UpperArmL", "ForearmL", "HandL"}, -1, false},
      {"UpperArmR", {-90, 0, 0}, "HandR", {"UpperArmR", "ForearmR", "HandR"}, 1, false}};
  std::vector<eng::Affine> restM;
  eng::BoneMatrices(model, eng::Affine(), Pose("", eng::Quat::Identity()), restM);
  for (const Bend& bend : bends) {
    SCOPED_TRACE(bend.bone);
    std::vector<eng::Affine> bentM;
    eng::BoneMatrices(model, eng::Affine(), Pose(bend.bone, eng::Quat::Euler(bend.euler.x, bend.euler.y, bend.euler.z)),
                      bentM);
    const int end = IndexOf(bend.end);
    int endMoved = 0, endVertices = 0, strayed = 0;
    for (const auto& part : model.parts) {
      std::vector<eng::ModelVertex> atRest, moved;
      eng::SkinVertices(part, restM, atRest);
      eng::SkinVertices(part, bentM, moved);
      for (size_t i = 0; i < part.vertices.size(); ++i) {
        for (int k = 0; k < 3; ++k) ASSERT_NEAR(atRest[i].pos[k], part.vertices[i].pos[k], 1e-4f) << "the bind pose moves";
        const eng::Vec3 d{moved[i].pos[0] - atRest[i].pos[0], moved[i].pos[1] - atRest[i].pos[1],
                          moved[i].pos[2] - atRest[i].pos[2]};
        const auto& w = part.weights[i];
        float onChain = 0;
        for (int k = 0; k < 4; ++k)
          for (const std::string& b : bend.chain)
            if (w.weight[k] > 0 && w.bone[k] == IndexOf(b)) onChain += w.weight[k];
        if (w.bone[0] == end && w.weight[0] > 0.6f) {
          ++endVertices;
          if (d.Length() > 0.1f * GetParam().height) ++endMoved;
        }
        if (onChain == 0 && d.Length() > 1e-4f) ++strayed;
        const float x = part.vertices[i].pos[0] * bend.side, y = part.vertices[i].pos[1];
        if (onChain > 0 && (x < -0.02f || (bend.leg && y > Joint("Hips").y))) ++strayed;
      }
    }
    EXPECT_GT(endVertices, 10);
    EXPECT_EQ(endMoved, endVertices);
    EXPECT_EQ(strayed, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, Figures, ::testing::ValuesIn(kFigures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

struct Worn {
  const char* scene;
  const char* root;  // the threat's object
  const char* body;  // its "Body", from the root
  const char* figure;
};

// The hospital's, the crew building's and the prison's stalker; the woods' chainsaw stalker (under the
// "Model" its script resets); the entity and the library ghost, their figures set down to the floor
// under their root; the crew's bad ending's figure in the doorway.
const Worn kWorn[] = {
    {"Game", "stalker", "Body", "stalker"},
    {"CrewFirstDay", "stalker", "Body", "stalker"},
    {"Prison", "stalker", "Body", "stalker"},
    {"Woods", "chainsaw", "Model/Body", "chainsaw"},
    {"CrewFirstDay", "entity_body", "Figure/Body", "entity"},
    {"CrewFirstDay", "library_ghost", "Figure/Body", "ghost"},
    {"Chapter3BadEnding", "figure", "Body", "entity"}};

TEST(Figures, TheChaptersThreatsWearTheirFiguresWithEveryBoneAtItsJoint) {
  for (const Worn& w : kWorn) {
    SCOPED_TRACE(std::string(w.scene) + " " + w.root);
    shipped::Game g;
    const eng::BuildEntry* entry = g.engine.scenes().FindByName(w.scene);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(g.engine.scenes().LoadNow(*entry));
    EXPECT_EQ(g.engine.log().configErrors(), 0);
    eng::GameObject* root = g.Obj(w.root);
    ASSERT_NE(root, nullptr);
    root->SetActive(true);  // the entity and the ghost wait switched off
    eng::Transform* body = root->transform().Find(w.body);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->gameObject().layer(), 2);
    auto* skin = body->gameObject().GetComponent<eng::SkinnedMeshRenderer>();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->model, std::string("models/figures/") + w.figure + ".hmdl");
    ASSERT_TRUE(skin->bound());
    EXPECT_NE(body->Find("Hips/Spine/Chest/Neck/Head"), nullptr);
    // At rest every bone stands where the mesh was bound: the skin leaves every vertex in place.
    std::vector<eng::Affine> bones;
    skin->CurrentBones(bones);
    ASSERT_EQ(bones.size(), kBones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
      const eng::Vec3 moved = bones[i].Point({0.3f, 1.0f, 0.2f}) - eng::Vec3{0.3f, 1.0f, 0.2f};
      EXPECT_LT(moved.Length(), 1e-3f) << kBones[i].first;
    }
  }
  // The warden's keys hang at its hips.
  shipped::Game g;
  ASSERT_TRUE(g.engine.scenes().LoadNow(*g.engine.scenes().FindByName("Prison")));
  ASSERT_NE(g.Obj("stalker_keys"), nullptr);
  EXPECT_EQ(g.Obj("stalker_keys")->transform().parent()->gameObject().name(), "Hips");
}

}  // namespace
