// The threats' animators as shipped (tools/make_clips.py) on the figures'
// skeleton: their clips key only the skeleton's bones and all of them, the
// states the code plays or reaches by its parameters exist, and the walk and
// run cycles hold the stance foot on the ground at every speed the scenes give
// their agents, with the footsteps where a foot comes down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/animation.h"
#include "platform/animation_clip.h"
#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/scene.h"
#include "platform/scenes.h"
#include "platform/value.h"
#include "support/scratch_dir.h"

namespace {

using eng::Vec3;

// The skeleton's bones and their parents (none for Hips, under Body).
struct Bone {
  const char* name;
  const char* parent;
};
constexpr Bone kBones[] = {{"Hips", nullptr},        {"Spine", "Hips"},        {"Chest", "Spine"},
                           {"Neck", "Chest"},        {"Head", "Neck"},         {"UpperArmL", "Chest"},
                           {"ForearmL", "UpperArmL"}, {"HandL", "ForearmL"},   {"UpperArmR", "Chest"},
                           {"ForearmR", "UpperArmR"}, {"HandR", "ForearmR"},   {"ThighL", "Hips"},
                           {"ShinL", "ThighL"},      {"FootL", "ShinL"},       {"ThighR", "Hips"},
                           {"ShinR", "ThighR"},      {"FootR", "ShinR"}};

const char* ParentOf(const std::string& bone) {
  for (const Bone& b : kBones)
    if (bone == b.name) return b.parent;
  return nullptr;
}

// "Body/Hips/Spine/..." for a bone, as clip tracks address it from the animator's object.
std::string TrackPath(const std::string& bone) {
  std::string p = bone;
  for (const char* up = ParentOf(bone); up; up = ParentOf(up)) p = std::string(up) + "/" + p;
  return "Body/" + p;
}

std::string ContentPath(const std::string& file) { return std::string(HORROR_CONTENT_DIR) + "/" + file; }

bool ReadJsonFile(const std::string& path, eng::Value& out) {
  std::ifstream f(path);
  if (!f) return false;
  std::stringstream ss;
  ss << f.rdbuf();
  std::string err;
  return eng::ParseJson(ss.str(), out, err);
}

// The joints of a figure in its own space: the figure tool's skeletons.json where it names
// them, else the defaults of a 1.8 m figure.
std::map<std::string, Vec3> Joints(const std::string& figure) {
  std::map<std::string, Vec3> j = {
      {"Hips", {0, 0.95f, 0}},           {"Spine", {0, 1.08f, -0.01f}},        {"Chest", {0, 1.30f, -0.01f}},
      {"Neck", {0, 1.50f, -0.02f}},      {"Head", {0, 1.60f, 0}},              {"UpperArmL", {-0.19f, 1.45f, -0.02f}},
      {"ForearmL", {-0.22f, 1.17f, -0.04f}}, {"HandL", {-0.24f, 0.92f, -0.02f}}, {"ThighL", {-0.09f, 0.92f, 0}},
      {"ShinL", {-0.10f, 0.50f, 0}},     {"FootL", {-0.10f, 0.08f, -0.03f}}};
  for (const char* side : {"UpperArm", "Forearm", "Hand", "Thigh", "Shin", "Foot"}) {
    Vec3 l = j[std::string(side) + "L"];
    j[std::string(side) + "R"] = {-l.x, l.y, l.z};
  }
  eng::Value root;
  if (!ReadJsonFile(ContentPath("models/figures/skeletons.json"), root)) return j;
  const eng::Value* fig = root.Find(figure);
  const eng::Value* joints = fig ? fig->Find("joints") : nullptr;
  if (!joints || !joints->IsObject()) return j;
  for (const auto& [name, v] : joints->AsObject())
    if (v.IsArray() && v.size() == 3)
      j[name] = {static_cast<float>(v.AsArray()[0].AsFloat()), static_cast<float>(v.AsArray()[1].AsFloat()),
                 static_cast<float>(v.AsArray()[2].AsFloat())};
  return j;
}

struct Threat {
  const char* animator;
  const char* figure;
};
constexpr Threat kStalker{"anim/stalker_animator.json", "stalker"};
constexpr Threat kChainsaw{"anim/chainsaw_animator.json", "chainsaw"};
constexpr Threat kEntity{"anim/entity_animator.json", "entity"};
constexpr Threat kGhost{"anim/ghost_animator.json", "ghost"};
constexpr Threat kThreats[] = {kStalker, kChainsaw, kEntity, kGhost};

// Stands in for the stalker's script with the operations its clips call: records in which
// frame (the test counts them) a footstep sounds. The other threats' scripts offer none.
class StepProbe : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<StepProbe>& t) {
    t.op("FootStepPlay", &StepProbe::FootStepPlay).op("PlayAnimationSound", &StepProbe::PlayAnimationSound);
  }
  void FootStepPlay() { steps.push_back(frame); }
  void PlayAnimationSound() { ++blows; }
  int frame = -1;
  std::vector<int> steps;
  int blows = 0;
};
ENG_REGISTER_COMPONENT(StepProbe);

// The shipped animator on a bare skeleton: the object "threat" (at the origin, facing +Z)
// carries the animator (and for the stalker the probe); the bones stand at their joints
// under "Body".
struct FigureRig {
  explicit FigureRig(const Threat& t) : engine(Options()) {
    std::map<std::string, Vec3> j = Joints(t.figure);
    std::ostringstream s;
    const bool stalker = t.figure == std::string("stalker");
    s << R"({"objects": [{"id": "threat", "components": [)" << (stalker ? R"({"type": "StepProbe"}, )" : "")
      << R"({"type": "Animator", "controller": ")" << t.animator
      << R"("}]}, {"id": "Body", "name": "Body", "parent": "threat"})";
    for (const Bone& b : kBones) {
      Vec3 p = j[b.name] - (b.parent ? j[b.parent] : Vec3::Zero());
      s << R"(, {"id": ")" << b.name << R"(", "name": ")" << b.name << R"(", "parent": ")"
        << (b.parent ? b.parent : "Body") << R"(", "position": [)" << p.x << ", " << p.y << ", " << p.z << "]}";
    }
    s << "]}";
    std::string path = testsupport::ScratchSubdir("threat_animators") + "/" + t.figure + ".json";
    std::ofstream(path) << s.str();
    loaded = engine.scenes().LoadFileNow(path);
    if (loaded) {
      anim = engine.scene()->FindById("threat")->GetComponent<eng::Animator>();
      probe = engine.scene()->FindById("threat")->GetComponent<StepProbe>();
    }
  }
  static eng::EngineOptions Options() {
    eng::EngineOptions o;
    o.quietLog = true;
    o.dataDir = testsupport::ScratchSubdir("threat_animators_data");
    return o;
  }
  void Seconds(float s, float dt = 0.02f) {
    for (int i = 0; i < static_cast<int>(s / dt + 0.5f); ++i) engine.Frame(dt);
  }
  Vec3 Ankle(const char* foot) { return engine.scene()->FindById(foot)->transform().position(); }
  eng::Engine engine;
  bool loaded = false;
  eng::Animator* anim = nullptr;
  StepProbe* probe = nullptr;
};

eng::ControllerPtr LoadController(eng::Engine& engine, const char* file) {
  eng::ClipLibrary library(engine);
  eng::ControllerPtr ctl;
  std::string err;
  EXPECT_TRUE(library.LoadController(file, ctl, err)) << file << ": " << err;
  return ctl;
}

TEST(ThreatAnimators, EveryStateKeysTheSkeletonAndAllOfIt) {
  std::set<std::string> bonePaths;
  for (const Bone& b : kBones) bonePaths.insert(TrackPath(b.name));
  for (const Threat& t : kThreats) {
    SCOPED_TRACE(t.animator);
    FigureRig r(t);
    ASSERT_TRUE(r.loaded);
    // Every track binds on the skeleton and every event finds its operation.
    EXPECT_EQ(r.engine.log().configErrors(), 0) << r.engine.log().lastLine();
    eng::ControllerPtr ctl = LoadController(r.engine, t.animator);
    ASSERT_TRUE(ctl);
    EXPECT_EQ(ctl->lookAtHead, ctl->lookAtHead.empty() ? "" : TrackPath("Head"));
    std::set<std::pair<std::string, int>> moved;  // every (path, property) some clip keys
    for (const auto& st : ctl->states) {
      ASSERT_TRUE(st.clip) << st.name << " plays no clip";
      for (const auto& track : st.clip->tracks) {
        const bool body = track.path == "Body";
        EXPECT_TRUE(body || bonePaths.count(track.path)) << st.name << ": " << track.path << " is no bone";
        EXPECT_EQ(track.property, body ? eng::ClipProperty::Position : eng::ClipProperty::Rotation)
            << st.name << ": " << track.path << " (rotation keys on bones, position keys on Body only)";
        moved.insert({track.path, static_cast<int>(track.property)});
      }
    }
    for (const auto& st : ctl->states) {
      std::set<std::pair<std::string, int>> keyed;
      for (const auto& track : st.clip->tracks) keyed.insert({track.path, static_cast<int>(track.property)});
      for (const auto& m : moved) EXPECT_TRUE(keyed.count(m)) << st.name << " leaves " << m.first << " to the state before";
    }
  }
}

// The states each threat's code plays by name or reaches by the parameters it sets, as it sets them.
TEST(ThreatAnimators, TheStatesTheCodeDrivesExist) {
  using Setup = std::function<void(FigureRig&)>;
  struct Case {
    const char* name;
    Threat threat;
    Setup setup;
    const char* state;
  };
  auto a = [](FigureRig& r) -> eng::Animator& { return *r.anim; };
  const Case cases[] = {
      {"stalker stands", kStalker, [&](FigureRig& r) { a(r).SetFloat("Magnitude", 0); }, "Idle"},
      {"stalker walks", kStalker, [&](FigureRig& r) { a(r).SetFloat("Magnitude", 1); a(r).SetFloat("Speed", 1.2f); }, "Walk"},
      {"stalker runs", kStalker, [&](FigureRig& r) { a(r).SetFloat("Chasing", 1); a(r).SetFloat("Speed", 3); }, "Run"},
      {"stalker screams (by name)", kStalker, [&](FigureRig& r) { a(r).Play("agony"); }, "agony"},
      {"the scream ends standing", kStalker, [&](FigureRig& r) { a(r).Play("agony"); r.Seconds(2.2f); }, "Idle"},
      {"stalker at a searched point", kStalker,
       [&](FigureRig& r) { a(r).SetFloat("Magnitude", 1); r.Seconds(0.5f); a(r).SetFloat("Magnitude", 0);
                           a(r).SetBool("Patrol", true); }, "Search"},
      {"stalker at a hiding place, still running", kStalker,
       [&](FigureRig& r) { a(r).SetFloat("Chasing", 1); r.Seconds(0.5f); a(r).SetBool("Patrol", true); }, "Search"},
      {"stalker after a respawn", kStalker,
       [&](FigureRig& r) { a(r).SetFloat("Magnitude", 1); a(r).SetBool("Patrol", true); }, "Search"},
      {"stalker walks on from a search", kStalker,
       [&](FigureRig& r) { a(r).SetBool("Patrol", true); r.Seconds(0.5f); a(r).SetBool("Patrol", false);
                           a(r).SetFloat("Magnitude", 1); r.Seconds(0.5f); }, "Walk"},
      {"blow in the open (HitID 0)", kStalker,
       [&](FigureRig& r) { a(r).SetInteger("HitID", 0); a(r).SetTrigger("HitPlayer"); }, "Hit"},
      {"blow out of a chest (HitID 1)", kStalker,
       [&](FigureRig& r) { a(r).SetInteger("HitID", 1); a(r).SetTrigger("HitPlayer"); }, "HitChest"},
      {"blow out of a bed (HitID 2)", kStalker,
       [&](FigureRig& r) { a(r).SetInteger("HitID", 2); a(r).SetTrigger("HitPlayer"); }, "HitBed"},
      {"a blow of another id", kStalker,
       [&](FigureRig& r) { a(r).SetInteger("HitID", 7); a(r).SetTrigger("HitPlayer"); }, "Hit"},
      {"the bed's blow ends struck", kStalker,
       [&](FigureRig& r) { a(r).SetInteger("HitID", 2); a(r).SetTrigger("HitPlayer"); r.Seconds(3); }, "Struck"},
      {"chainsaw patrols", kChainsaw,
       [&](FigureRig& r) { a(r).SetBool("Patrol", true); a(r).SetBool("Stop", true); a(r).SetFloat("Speed", 2.5f); }, "Walk"},
      {"chainsaw alert: chasing at speed 0", kChainsaw,
       [&](FigureRig& r) { a(r).SetBool("Patrol", true); a(r).SetFloat("Speed", 2.5f); r.Seconds(0.5f);
                           a(r).SetFloat("Speed", 0); a(r).SetBool("SawPlayer", true); a(r).SetBool("Chasing", true); },
       "Alert"},
      {"chainsaw sprints after the alert", kChainsaw,
       [&](FigureRig& r) { a(r).SetFloat("Speed", 0); a(r).SetBool("SawPlayer", true); a(r).SetBool("Chasing", true);
                           r.Seconds(1); a(r).SetFloat("Speed", 6); }, "Run"},
      {"chainsaw rests", kChainsaw,
       [&](FigureRig& r) { a(r).SetBool("Chasing", true); a(r).SetFloat("Speed", 6); r.Seconds(0.5f);
                           a(r).SetFloat("Speed", 0); a(r).SetBool("Rest", true); a(r).SetBool("Chasing", false);
                           a(r).SetBool("Patrol", false); a(r).SetBool("SawPlayer", false); }, "Rest"},
      {"chainsaw patrols after the rest", kChainsaw,
       [&](FigureRig& r) { a(r).SetBool("Rest", true); r.Seconds(0.5f); a(r).SetBool("Rest", false);
                           a(r).SetBool("Patrol", true); a(r).SetFloat("Speed", 2.5f); }, "Walk"},
      {"chainsaw kills (by name)", kChainsaw,
       [&](FigureRig& r) { a(r).SetBool("Patrol", true); a(r).Play("Kill"); }, "Kill"},
      {"chainsaw walks on at the respawn", kChainsaw,
       [&](FigureRig& r) { a(r).SetBool("Patrol", true); a(r).Play("Kill"); r.Seconds(4.2f); }, "Walk"},
      {"entity appears", kEntity, [&](FigureRig& r) { a(r).Play("Appear"); }, "Appear"},
      {"entity hunts once it stood up", kEntity, [&](FigureRig& r) { a(r).SetFloat("Speed", 4); r.Seconds(2.2f); }, "Hunt"},
      {"entity kills (by name)", kEntity, [&](FigureRig& r) { r.Seconds(2.2f); a(r).Play("Kill"); }, "Kill"},
      {"ghost flies", kGhost, [&](FigureRig& r) { r.Seconds(1); }, "Flight"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FigureRig r(c.threat);
    ASSERT_TRUE(r.loaded);
    r.engine.Frame(0.02f);
    c.setup(r);
    r.engine.Frame(0.02f);
    EXPECT_EQ(r.anim->currentStateName(), c.state);
    // Every parameter and state the case used is the animator's own.
    EXPECT_EQ(r.engine.log().configErrors(), 0) << r.engine.log().lastLine();
  }
}

// ---- feet on the ground ---------------------------------------------------------------------

// A locomotion state, the parameters that hold it, and the agent speeds it plays at.
struct Gait {
  Threat threat;
  const char* state;
  std::function<void(eng::Animator&)> hold;
  std::set<float> speeds;
  std::string from;  // where the speeds come from, for the message
};

const eng::Value* ComponentOf(const eng::Value& obj, const char* type) {
  const eng::Value* comps = obj.Find("components");
  if (!comps || !comps->IsArray()) return nullptr;
  for (const auto& c : comps->AsArray())
    if (const eng::Value* t = c.Find("type"); t && t->IsString() && t->AsString() == type) return &c;
  return nullptr;
}

float Field(const eng::Value* comp, const char* name, float fallback) {
  const eng::Value* v = comp ? comp->Find(name) : nullptr;
  return v && v->IsNumber() ? static_cast<float>(v->AsFloat()) : fallback;
}

bool HasAnimator(const eng::Value& obj, const Threat& t) {
  const eng::Value* a = ComponentOf(obj, "Animator");
  const eng::Value* c = a ? a->Find("controller") : nullptr;
  return c && c->IsString() && c->AsString() == t.animator;
}

// The threat's object carries the animator itself or on a child right above its "Body" (the
// chainsaw stalker's "Model", the entity's "Figure").
bool UsesAnimator(const eng::Value& objs, const eng::Value& obj, const Threat& t) {
  if (HasAnimator(obj, t)) return true;
  const eng::Value* id = obj.Find("id");
  if (!id || !id->IsString()) return false;
  for (const auto& child : objs.AsArray()) {
    const eng::Value* parent = child.Find("parent");
    if (parent && parent->IsString() && parent->AsString() == id->AsString() && HasAnimator(child, t)) return true;
  }
  return false;
}

// The walk, run and hunt states with every speed the shipped scenes give their agents: the
// difficulty's four stalker speeds (or the stalker's own in a chapter that keeps it), the
// chainsaw stalker's and the entity's scene speeds with their difficulty tables (normal, hard:
// ChainsawManScript and EntityEnemyScript set them at start).
std::vector<Gait> ShippedGaits() {
  std::vector<Gait> g = {
      {kStalker, "Walk", [](eng::Animator& a) { a.SetFloat("Magnitude", 1); }, {}, ""},
      {kStalker, "Run", [](eng::Animator& a) { a.SetFloat("Chasing", 1); }, {}, ""},
      {kChainsaw, "Walk", [](eng::Animator& a) { a.SetBool("Patrol", true); }, {2.5f, 3.5f}, "difficulty table; "},
      {kChainsaw, "Run", [](eng::Animator& a) { a.SetBool("Chasing", true); }, {6.0f, 7.0f}, "difficulty table; "},
      {kEntity, "Hunt", [](eng::Animator&) {}, {4.0f, 5.5f}, "difficulty table; "}};
  for (const auto& entry : std::filesystem::directory_iterator(ContentPath("scenes"))) {
    eng::Value scene;
    if (entry.path().extension() != ".json" || !ReadJsonFile(entry.path().string(), scene)) continue;
    const eng::Value* objs = scene.Find("objects");
    if (!objs || !objs->IsArray()) continue;
    const eng::Value* difficulty = nullptr;
    for (const auto& o : objs->AsArray())
      if (const eng::Value* d = ComponentOf(o, "DifficultyScript")) difficulty = d;
    const std::string name = entry.path().filename().string() + "; ";
    for (const auto& o : objs->AsArray()) {
      if (const eng::Value* e = ComponentOf(o, "Enemy"); e && UsesAnimator(*objs, o, kStalker)) {
        float own = Field(e, "walkSpeed", 0);
        const eng::Value* level2 = difficulty ? difficulty->Find("Level_2") : nullptr;
        const bool keepsOwn = !difficulty || (level2 && level2->IsBool() && level2->AsBool());
        g[0].speeds.insert(own);
        if (keepsOwn) {
          g[1].speeds.insert(own);
        } else {
          g[0].speeds.insert(Field(difficulty, "normal_velocity", 0.15f));
          g[0].speeds.insert(Field(difficulty, "hard_velocity", 0.15f));
          g[1].speeds.insert(Field(difficulty, "normal_chase_vel", 1.6f));
          g[1].speeds.insert(Field(difficulty, "hard_chase_vel", 2.2f));
        }
        g[0].from += name;
        g[1].from += name;
      }
      if (const eng::Value* c = ComponentOf(o, "ChainsawManScript"); c && UsesAnimator(*objs, o, kChainsaw)) {
        g[2].speeds.insert(Field(c, "Walk_Speed", 0));
        g[3].speeds.insert(Field(c, "Sprint_Speed", 0));
        g[2].from += name;
        g[3].from += name;
      }
      if (ComponentOf(o, "EntityEnemyScript") && UsesAnimator(*objs, o, kEntity)) {
        g[4].speeds.insert(Field(ComponentOf(o, "NavAgent"), "speed", 3.5f));
        g[4].from += name;
      }
    }
  }
  return g;
}

TEST(ThreatAnimators, TheStanceFootKeepsPaceWithTheAgentAndTheStepsSoundAsAFootLands) {
  std::vector<Gait> gaits = ShippedGaits();
  for (const char* fig : {"stalker", "chainsaw", "entity"}) {
    bool found = false;
    for (const Gait& g : gaits) found = found || (g.threat.figure == std::string(fig) && g.from.find(".json") != std::string::npos);
    EXPECT_TRUE(found) << "no shipped scene gives the " << fig << " its speeds";
  }
  constexpr float dt = 1.0f / 240;
  for (const Gait& g : gaits) {
    for (float v : g.speeds) {
      SCOPED_TRACE(std::string(g.threat.figure) + " " + g.state + " at " + std::to_string(v) + " m/s (" + g.from + ")");
      ASSERT_GT(v, 0);
      FigureRig r(g.threat);
      ASSERT_TRUE(r.loaded);
      eng::ControllerPtr ctl = LoadController(r.engine, g.threat.animator);
      ASSERT_TRUE(ctl);
      const int si = ctl->FindState(g.state);
      ASSERT_GE(si, 0);
      const eng::AnimatorStateData& st = ctl->states[si];
      ASSERT_TRUE(st.clip && st.clip->loop);
      // The agent's speed goes into the state's speed parameter, where it has one.
      float rate = st.speed;
      if (st.speedParam >= 0) {
        r.anim->SetFloat(ctl->parameters[st.speedParam].name, v);
        rate *= v;
      }
      g.hold(*r.anim);
      r.anim->Play(g.state);
      r.engine.Frame(dt);
      const float cycle = st.clip->length / rate;  // seconds of game time a cycle takes
      const int frames = static_cast<int>(2 * cycle / dt);
      std::vector<Vec3> l, rr;
      std::vector<int> none;
      std::vector<int>& steps = r.probe ? r.probe->steps : none;
      steps.clear();
      for (int i = 0; i < frames; ++i) {
        if (r.probe) r.probe->frame = i;
        r.engine.Frame(dt);
        ASSERT_EQ(r.anim->currentStateName(), g.state);
        l.push_back(r.Ankle("FootL"));
        rr.push_back(r.Ankle("FootR"));
      }
      float lowest[2];
      int side = 0;
      const std::vector<Vec3>* feet[2] = {&l, &rr};
      for (const std::vector<Vec3>* foot : {&l, &rr}) {
        const char* which = side == 0 ? "left" : "right";
        float low = 1e9f;
        for (const Vec3& p : *foot) low = std::min(low, p.y);
        lowest[side++] = low;
        // Stance: the frames the ankle stands at its lowest (within 4 mm); over them the foot
        // moves back under the figure as fast as the agent carries the figure forward.
        double back = 0;
        int n = 0;
        for (size_t i = 1; i < foot->size(); ++i) {
          if ((*foot)[i].y > low + 0.004f || (*foot)[i - 1].y > low + 0.004f) continue;
          back += -((*foot)[i].z - (*foot)[i - 1].z) / dt;
          ++n;
        }
        ASSERT_GT(n, frames / 10) << which << " foot: too short a stance";
        EXPECT_NEAR(back / n, v, 0.15 * v) << which << " foot slides";
      }
      // The stalker's footsteps (the others make none): two a cycle, each as a foot lands: it
      // stands at its lowest (within 1 cm) and was lifted (2 cm or more) within the last tenth
      // of the cycle.
      if (g.threat.figure == std::string("stalker")) ASSERT_GE(steps.size(), 3u);
      {
        const int back = static_cast<int>(0.1f * cycle / dt);
        for (int k : steps) {
          if (k < back) continue;
          bool lands = false;
          for (int f = 0; f < 2; ++f) {
            float before = -1e9f;
            for (int i = k - back; i < k; ++i) before = std::max(before, (*feet[f])[i].y);
            lands = lands || ((*feet[f])[k].y <= lowest[f] + 0.01f && before >= lowest[f] + 0.02f);
          }
          EXPECT_TRUE(lands) << "the footstep at " << k * dt << " s comes as no foot lands";
        }
      }
    }
  }
}

}  // namespace
