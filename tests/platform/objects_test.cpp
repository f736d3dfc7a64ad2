// Lifecycle order, activity through parents, destruction and handles.
#include <gtest/gtest.h>

#include "test_components.h"

using namespace testing_eng;
using eng::Ref;

namespace {

// Shared by the lifecycle and destruction tests. It covers an active object, an inactive one, and
// a child whose own flag is active but whose parent's is not; the child also carries a disabled
// second Probe. Each label becomes the prefix of the events that Probe logs, so "c2.Awake" comes
// from the disabled one.
const char* kThree = R"({"objects": [
  {"id": "a", "components": [{"type": "Probe", "label": "a"}]},
  {"id": "b", "active": false, "components": [{"type": "Probe", "label": "b"}]},
  {"id": "c", "parent": "b", "components": [{"type": "Probe", "label": "c"}, {"type": "Probe", "label": "c2", "enabled": false}]}
]})";

// Copies the event log before clearing it, so each expectation sees only what happened since the
// previous call. A call whose result is ignored throws away setup events.
std::vector<std::string> Take() {
  auto e = Events();
  Events().clear();
  return e;
}

}  // namespace

TEST(Lifecycle, DeclarationOrderAndActivityThroughParents) {
  TestEngine t;
  ASSERT_EQ(t.LoadText(kThree), 0);
  // Only "a" is active in the scene; "c" is inside the inactive "b".
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  // Start is held back until a frame runs, while Awake and OnEnable already ran during the load.
  t.Frames(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Start"}));

  t.Obj("b")->SetActive(true);
  // Parent first, then the child; a disabled component wakes but is not enabled.
  EXPECT_EQ(Take(), (std::vector<std::string>{"b.Awake", "b.OnEnable", "c.Awake", "c.OnEnable", "c2.Awake"}));
  EXPECT_TRUE(t.Obj("c")->activeInHierarchy());
  t.Frames(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"b.Start", "c.Start"}));

  // Switching off the parent reaches the child's enabled component too. c2 logs nothing because it
  // was never enabled, and c keeps its own active flag, so only the hierarchy answer changes.
  t.Obj("b")->SetActive(false);
  EXPECT_EQ(Take(), (std::vector<std::string>{"b.OnDisable", "c.OnDisable"}));
  EXPECT_TRUE(t.Obj("c")->activeSelf());
  EXPECT_FALSE(t.Obj("c")->activeInHierarchy());

  // Enabling a component on an inactive object waits for the object.
  t.Obj("c")->GetComponentByType("Probe");
  // Both components on "c" are Probes, so the disabled one is picked by its place in the
  // declaration: index 0 is "c", index 1 is "c2".
  auto* c2 = static_cast<Probe*>(t.Obj("c")->components()[1].get());
  c2->SetEnabled(true);
  EXPECT_TRUE(Take().empty());
  t.Obj("b")->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"b.OnEnable", "c.OnEnable", "c2.OnEnable"}));
  t.Frames(1);
  // b and c were enabled a second time but have already started, so only c2, enabled here for the
  // first time, still owes its Start.
  EXPECT_EQ(Take(), (std::vector<std::string>{"c2.Start"}));  // Start runs once only
  EXPECT_TRUE(t.TraceHas(R"("ev":"active","object":"b","value":false)"));
}

TEST(Lifecycle, UpdateRunsForActiveEnabledComponentsInOrder) {
  TestEngine t;
  t.LoadText(R"({"objects": [
    {"id": "x", "components": [{"type": "Probe", "label": "x", "logUpdates": true}]},
    {"id": "y", "components": [{"type": "Probe", "label": "y", "logUpdates": true}]}]})");
  Take();
  t.Frames(2);
  // In the first frame both Starts come before either Update, so no component updates while a
  // later one is still unstarted. The second frame adds only the last two entries.
  EXPECT_EQ(Take(), (std::vector<std::string>{"x.Start", "y.Start", "x.Update", "y.Update", "x.Update", "y.Update"}));
  t.Get<Probe>("x")->SetEnabled(false);
  Take();
  t.Frames(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"y.Update"}));
}

// The frame step passes by types with no Update of their own, never one that
// inherits its Update, and keeps the order through a destruction.
TEST(Lifecycle, UpdateReachesInheritedUpdatesInOrder) {
  TestEngine t;
  // Table sits after the Probe on "x" and before it on "y", so passing it by is tried on both
  // sides of a component that does update.
  t.LoadText(R"({"objects": [
    {"id": "x", "components": [{"type": "Probe", "label": "x", "logUpdates": true}, {"type": "Table"}]},
    {"id": "s", "components": [{"type": "SubProbe", "label": "s", "logUpdates": true}]},
    {"id": "y", "components": [{"type": "Table"}, {"type": "Probe", "label": "y", "logUpdates": true}]}]})");
  t.Frames(1);
  Take();
  t.Frames(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"x.Update", "s.Update", "y.Update"}));
  // The object lives until the end of the next frame, so that frame's events are discarded and the
  // order is checked on the one after it.
  t.engine.scene()->Destroy(t.Obj("x"));
  t.Frames(1);
  Take();
  t.Frames(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"s.Update", "y.Update"}));
}

TEST(Destruction, TakesEffectAtEndOfFrameAndEmptiesHandles) {
  TestEngine t;
  t.LoadText(kThree);
  t.Frames(1);
  // No frame runs between this activation and the destruction below, so b and c still have their
  // Starts pending. That is why the final event list begins with them.
  t.Obj("b")->SetActive(true);
  // The handles cover the destroyed object, its child, a component of the child and the child's
  // transform, to show that destroying the parent empties all four kinds.
  Ref<eng::GameObject> b(t.Obj("b"));
  Ref<eng::GameObject> c(t.Obj("c"));
  Ref<Probe> cp(t.Get<Probe>("c"));
  Ref<eng::Transform> ct(&t.Obj("c")->transform());
  Take();
  t.engine.scene()->Destroy(t.Obj("b"));
  // Still there until the frame ends.
  EXPECT_TRUE(b);
  EXPECT_TRUE(b->destroying());
  t.Frames(1);
  EXPECT_FALSE(b);
  EXPECT_FALSE(c);
  EXPECT_FALSE(cp);
  EXPECT_FALSE(ct);
  // Every OnDisable comes before the first OnDestroy, parent before child in both passes. c2 woke
  // but was never enabled, so it gets OnDestroy without OnDisable.
  EXPECT_EQ(Take(), (std::vector<std::string>{"b.Start", "c.Start", "b.OnDisable", "c.OnDisable", "b.OnDestroy",
                                              "c.OnDestroy", "c2.OnDestroy"}));
  EXPECT_EQ(t.Obj("b"), nullptr);
  EXPECT_TRUE(t.TraceHas(R"("ev":"destroy","object":"b")"));
}

TEST(Destruction, DelayCountsScaledTime) {
  TestEngine t;
  t.LoadText(kThree);
  Ref<eng::GameObject> a(t.Obj("a"));
  t.engine.scene()->Destroy(t.Obj("a"), 0.1f);
  t.Frames(4);  // 0.08 s
  EXPECT_TRUE(a);
  t.engine.time().SetTimeScale(0);
  // With the time scale at zero these 50 frames add nothing to the delay, which stays at 0.08 of
  // 0.1 s. One more frame of 0.02 s at normal scale then completes it.
  t.Frames(50);
  EXPECT_TRUE(a);
  t.engine.time().SetTimeScale(1);
  t.Frames(1);
  EXPECT_FALSE(a);
}

TEST(Destruction, ComponentAloneAndRuntimeObjects) {
  TestEngine t;
  t.LoadText(kThree);
  eng::Scene& s = *t.engine.scene();
  eng::GameObject* made = s.CreateObject("Made");
  auto* p = made->AddComponent<Probe>();
  EXPECT_EQ(p->typeName(), "Probe");
  EXPECT_EQ(made->GetComponentByType("Probe"), p);
  Ref<Probe> rp(p);
  // Destroying a component leaves its object in the scene. After the next frame p dangles, so the
  // check goes through the handle.
  s.Destroy(p);
  t.Frames(1);
  EXPECT_FALSE(rp);
  EXPECT_EQ(made->GetComponent<Probe>(), nullptr);
  EXPECT_NE(s.FindByName("Made"), nullptr);
}

TEST(Objects, FindWithTagSeesOnlyActiveObjects) {
  TestEngine t;
  // The inactive enemy is declared first, so a search that ignored activity would return it
  // instead of "on".
  t.LoadText(R"({"objects": [
    {"id": "off", "tag": "Enemy", "active": false},
    {"id": "on", "tag": "Enemy"},
    {"id": "p", "tag": "Player"}]})");
  eng::Scene& s = *t.engine.scene();
  EXPECT_EQ(s.FindWithTag("Enemy"), t.Obj("on"));
  t.Obj("on")->SetActive(false);
  EXPECT_EQ(s.FindWithTag("Enemy"), nullptr);
  t.Obj("off")->SetActive(true);
  EXPECT_EQ(s.FindWithTag("Enemy"), t.Obj("off"));
  EXPECT_EQ(s.FindWithTag("Door"), nullptr);
}

TEST(Transforms, WorldAndLocalThroughParents) {
  TestEngine t;
  t.LoadText(R"({"objects": [
    {"id": "root", "position": [10, 0, 0], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
    {"id": "kid", "parent": "root", "position": [0, 0, 1]},
    {"id": "cam", "parent": "kid", "rotation": [30, 0, 0]}]})");
  auto& kid = t.Obj("kid")->transform();
  // Yaw 90 turns +Z to +X; the parent's scale doubles the offset.
  eng::Vec3 p = kid.position();
  // The local offset (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and added to the root's
  // (10, 0, 0), giving x = 12.
  EXPECT_NEAR(p.x, 12, 1e-4);
  EXPECT_NEAR(p.z, 0, 1e-4);
  EXPECT_NEAR(kid.forward().x, 1, 1e-5);
  auto e = t.Obj("cam")->transform().eulerAngles();
  EXPECT_NEAR(e.x, 30, 1e-3);
  EXPECT_NEAR(e.y, 90, 1e-3);
  // Re-parenting keeps the world pose.
  kid.SetParent(nullptr);
  EXPECT_NEAR(kid.position().x, 12, 1e-4);
  // Without a parent, local and world position are the same, so the local value had to be
  // rewritten from (0, 0, 1) to keep the pose.
  EXPECT_NEAR(kid.localPosition().x, 12, 1e-4);
  kid.SetPosition({1, 2, 3});
  // The camera's local position is zero, so it lands exactly on its parent whatever the parent's
  // rotation or scale.
  EXPECT_EQ(t.Obj("cam")->transform().position(), (eng::Vec3{1, 2, 3}));
  EXPECT_EQ(t.Obj("root")->transform().Find("kid"), nullptr);
  EXPECT_EQ(kid.Find("cam"), &t.Obj("cam")->transform());
}

// Every way of changing a transform takes a new stamp (what physics follows
// moving volumes by); reading one takes none, and only watched transforms
// advance the scene's watched clock.
TEST(Transforms, EveryChangeTakesAStampAndOnlyWatchedOnesMoveTheWatchedClock) {
  TestEngine t;
  t.LoadText(R"({"objects": [{"id": "a"}, {"id": "b"}]})");
  eng::Transform& a = t.Obj("a")->transform();
  eng::Scene& scene = t.Obj("a")->scene();
  struct Case {
    const char* what;
    void (*change)(eng::Transform& a, eng::Transform& b);
  };
  // The order matters at the end: "no parent" undoes "parent", so the second round starts with the
  // transform unparented again.
  const Case cases[] = {
      {"local position", [](eng::Transform& a, eng::Transform&) { a.SetLocalPosition({1, 0, 0}); }},
      {"local rotation", [](eng::Transform& a, eng::Transform&) { a.SetLocalRotation(eng::Quat::Euler({0, 10, 0})); }},
      {"local scale", [](eng::Transform& a, eng::Transform&) { a.SetLocalScale({2, 2, 2}); }},
      {"local euler angles", [](eng::Transform& a, eng::Transform&) { a.SetLocalEulerAngles({0, 20, 0}); }},
      {"position", [](eng::Transform& a, eng::Transform&) { a.SetPosition({0, 1, 0}); }},
      {"rotation", [](eng::Transform& a, eng::Transform&) { a.SetRotation(eng::Quat::Euler({5, 0, 0})); }},
      {"rotate locally", [](eng::Transform& a, eng::Transform&) { a.Rotate({0, 5, 0}); }},
      {"rotate in the world", [](eng::Transform& a, eng::Transform&) { a.Rotate({0, 5, 0}, true); }},
      {"translate", [](eng::Transform& a, eng::Transform&) { a.Translate({0, 0, 1}); }},
      {"look at", [](eng::Transform& a, eng::Transform&) { a.LookAt({5, 0, 5}); }},
      {"parent", [](eng::Transform& a, eng::Transform& b) { a.SetParent(&b); }},
      {"no parent", [](eng::Transform& a, eng::Transform&) { a.SetParent(nullptr, false); }},
  };
  for (bool watched : {false, true}) {
    a.SetWatched(watched);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // Both values are taken before the reads and the change, so the checks below measure this
      // case alone and not earlier ones or the SetWatched call.
      const uint64_t stamp = a.changed(), clock = scene.watchedClock();
      (void)a.position();
      (void)a.rotation();
      EXPECT_EQ(a.changed(), stamp);
      c.change(a, t.Obj("b")->transform());
      EXPECT_GT(a.changed(), stamp);
      // The stamp is the scene clock's latest value, so stamps can be compared across the scene's
      // transforms.
      EXPECT_EQ(a.changed(), scene.transformClock());
      EXPECT_EQ(scene.watchedClock() > clock, watched);
    }
  }
}

TEST(Destruction, AnObjectMadeAndDestroyedInOneFrameNeverStarts) {
  TestEngine t;
  t.LoadText(kThree);
  t.Frames(1);
  eng::Scene& s = *t.engine.scene();
  // As a one-shot sound of no length made by a routine: made after the frame
  // steps, destroyed at the end of the same frame, before its Start.
  eng::GameObject* temp = s.CreateObject("TempAudio");
  temp->AddComponent<Probe>();
  s.Destroy(temp);
  // Drops the events logged when the component was added, leaving only those of its destruction to
  // check.
  Take();
  // Called directly rather than through a frame, because a whole frame would run the pending Start
  // before the object is destroyed.
  s.EndOfFrame();
  t.Frames(2);  // its queued Start must not touch the freed component
  EXPECT_EQ(Take(), (std::vector<std::string>{"probe.OnDisable", "probe.OnDestroy"}));
}
