// Which camera draws: the enabled one tagged "Viewpoint", else the first
// enabled one; and the mesh and camera components load from scene files.
#include <gtest/gtest.h>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/meshes.h"
#include "platform/scene.h"

namespace {

TEST(Viewpoint, TaggedThenFirstEnabled) {
  eng::EngineOptions eo;
  eo.quietLog = true;
  eo.dataDir = ::testing::TempDir();
  eng::Engine engine(eo);
  ASSERT_TRUE(engine.scenes().LoadFileNow(std::string(HORROR_TEST_FIXTURES) + "/render/cameras.json"));
  ASSERT_EQ(engine.log().configErrors(), 0);
  eng::Scene& s = *engine.scene();
  auto cam = [&](const char* id) { return s.FindById(id)->GetComponent<eng::Camera>(); };
  EXPECT_EQ(eng::Camera::Main(s), cam("tagged"));
  EXPECT_FLOAT_EQ(cam("tagged")->fieldOfView, 75);
  s.FindById("tagged")->SetActive(false);
  EXPECT_EQ(eng::Camera::Main(s), cam("second"));  // "first" is disabled
  cam("second")->SetEnabled(false);
  EXPECT_EQ(eng::Camera::Main(s), nullptr);

  auto* mr = s.FindById("lamp")->GetComponent<eng::MeshRenderer>();
  ASSERT_NE(mr, nullptr);
  EXPECT_EQ(mr->primitive, eng::Primitive::Capsule);
  EXPECT_TRUE(mr->isStatic);
  EXPECT_EQ(mr->texture, "textures/metal.png");
  EXPECT_FLOAT_EQ(mr->emission.r, 0.5f);
}

TEST(MeshRendererFile, BadPrimitiveIsAConfigError) {
  eng::EngineOptions eo;
  eo.quietLog = true;
  eo.dataDir = ::testing::TempDir();
  eng::Engine engine(eo);
  ASSERT_TRUE(engine.scenes().LoadFileNow(std::string(HORROR_TEST_FIXTURES) + "/render/bad_primitive.json"));
  EXPECT_EQ(engine.log().configErrors(), 1);
  // The rest of the scene loads; the mesh keeps its default shape.
  auto* mr = engine.scene()->FindById("thing")->GetComponent<eng::MeshRenderer>();
  ASSERT_NE(mr, nullptr);
  EXPECT_EQ(mr->primitive, eng::Primitive::Box);
}

}  // namespace
