#include <gtest/gtest.h>

#include <cmath>

#include "app/log_capture.h"
#include "platform/camera.h"
#include "platform/render.h"
#include "support/table_rows.h"

namespace {

using engine::Vector3;

class CameraTest : public testing::Test {
 protected:
  CameraTest() { engine::RegisterRenderComponents(); }
  engine::Camera& AddCamera(const char* name, Vector3 position, Vector3 euler = {}) {
    engine::GameObject& go = e.CreateObject(name);
    go.transform().SetPosition(position);
    go.transform().SetLocalEulerAngles(euler);
    return go.AddComponent<engine::Camera>();
  }
  void Screen(int w, int h) { e.input().SetScreenSize(w, h); }
  app::LogCapture log;
  engine::Engine e;
};

void ExpectNear(Vector3 a, Vector3 b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// The stage camera's convention: on the negative z axis looking along +z, +y up and world
// +x to the right; the screen's corners are where the field of view says.
TEST_F(CameraTest, StageCameraSeesThePlaneZeroAsTheGameExpects) {
  Screen(1920, 1080);
  engine::Camera& cam = AddCamera("Main Camera", {0, 0, -10});
  // The field of view is the full vertical angle, so half of 60 degrees at distance 10 gives 10 *
  // tan(30) = 5.77 above the centre. The width follows from the 16:9 screen, about 10.26.
  const float halfHeight = 10 * std::tan(30 * math::kDeg2Rad);
  const float halfWidth = halfHeight * 16 / 9;
  // Screen points are pixels counted from the bottom left, with the distance in front of the
  // camera as z.
  struct Case {
    Vector3 world, screen;
  } cases[] = {
      {{0, 0, 0}, {960, 540, 10}},
      {{halfWidth, 0, 0}, {1920, 540, 10}},
      {{-halfWidth, -halfHeight, 0}, {0, 0, 10}},
      {{0, halfHeight, 0}, {960, 1080, 10}},
      {{0, 0, -12}, {960, 540, -2}},  // behind the camera: negative distance
  };
  for (const Case& c : cases) {
    ExpectNear(cam.WorldToScreenPoint(c.world), c.screen, 1e-2f);
    // Points behind the camera are left out of the way back; for them just the sign of the
    // distance is of interest.
    if (c.screen.z > 0) ExpectNear(cam.ScreenToWorldPoint(c.screen), c.world, 1e-4f);
  }
  // A touch converted at depth "minus the camera's z" lands on the plane z = 0.
  EXPECT_NEAR(cam.ScreenToWorldPoint({123, 456, -cam.transform().position().z}).z, 0, 1e-5f);
}

struct RoundTrip {
  const char* label;
  int width, height;
  Vector3 position, euler;
  float fov, aspect;  // aspect 0: the screen's
};

class ScreenToWorldRoundTrip : public CameraTest, public testing::WithParamInterface<RoundTrip> {};

// Sends a grid of pixels at several depths into the world and back. Each world point is also
// checked for its depth along the view direction, because two conversions with the same mistake
// could cancel out.
TEST_P(ScreenToWorldRoundTrip, ComesBackToTheSamePixel) {
  const RoundTrip& c = GetParam();
  Screen(c.width, c.height);
  engine::Camera& cam = AddCamera("Main Camera", c.position, c.euler);
  cam.fieldOfView = c.fov;
  // Skipped for aspect 0, which leaves the camera following the screen.
  if (c.aspect > 0) cam.SetAspect(c.aspect);
  // 0 and 1 are the borders of the screen, where an error in width or height shows most.
  for (float fx : {0.0f, 0.1f, 0.5f, 0.93f, 1.0f}) {
    for (float fy : {0.0f, 0.37f, 1.0f}) {
      for (float depth : {0.5f, 10.0f, 55.0f}) {
        Vector3 screen{fx * c.width, fy * c.height, depth};
        Vector3 world = cam.ScreenToWorldPoint(screen);
        // The allowance grows with depth: about 0.03 pixels at depth 10 and 0.12 at 55.
        ExpectNear(cam.WorldToScreenPoint(world), screen, 2e-3f * depth + 1e-2f);
        // The point really is `depth` in front of the camera, along its view direction.
        EXPECT_NEAR(math::Dot(world - cam.transform().position(), cam.transform().forward()), depth, 1e-3f * depth);
      }
    }
  }
  // The centre pixel must lie exactly on the view direction, whatever the rotation, field of view
  // or aspect.
  ExpectNear(cam.ScreenToWorldPoint({c.width / 2.0f, c.height / 2.0f, 7}),
             cam.transform().position() + cam.transform().forward() * 7, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(WindowsAndPlacements, ScreenToWorldRoundTrip,
                         testing::Values(RoundTrip{"hd", 1280, 720, {0, 0, -10}, {}, 60, 0},
                                         RoundTrip{"portrait_phone", 1080, 2340, {1, -2, -18}, {}, 60, 0},
                                         RoundTrip{"square_wide_fov", 800, 800, {0, 3, -6}, {}, 90, 0},
                                         RoundTrip{"tilted", 1920, 1080, {2, 5, -10}, {25, -15, 5}, 45, 0},
                                         RoundTrip{"held_at_16x9_on_4x3", 1024, 768, {0, 0, -10}, {}, 60, 16.0f / 9}),
                         test::ByLabel());

struct Fit {
  int width, height;
  bool sideBars;  // wider than 16:9: the play area spans the height, the sides show more
};

class HeldAspect : public CameraTest, public testing::WithParamInterface<Fit> {};

// A stage camera held at 16:9 shows its whole 16:9 play area on any window, centred and
// undistorted (a unit is as many pixels across as up), and the projection the renderer
// draws with puts every point where WorldToScreenPoint says, so touches land on what is
// drawn.
TEST_P(HeldAspect, FitsThePlayAreaInsideTheWindowUndistorted) {
  const Fit& c = GetParam();
  Screen(c.width, c.height);
  engine::Camera& cam = AddCamera("Main Camera", {0, 0, -20});
  cam.SetAspect(16.0f / 9);
  const float halfHeight = 20 * std::tan(30 * math::kDeg2Rad), halfWidth = halfHeight * 16 / 9;
  const Vector3 centre = cam.WorldToScreenPoint({0, 0, 0});
  EXPECT_NEAR(centre.x, c.width / 2.0f, 1e-2f);
  EXPECT_NEAR(centre.y, c.height / 2.0f, 1e-2f);
  const float across = cam.WorldToScreenPoint({1, 0, 0}).x - centre.x;
  const float up = cam.WorldToScreenPoint({0, 1, 0}).y - centre.y;
  EXPECT_NEAR(across / up, 1.0f, 1e-4f) << "stretched";
  const Vector3 corner = cam.WorldToScreenPoint({halfWidth, halfHeight, 0});
  EXPECT_LE(corner.x, c.width + 0.01f);
  EXPECT_LE(corner.y, c.height + 0.01f);
  // The play area meets the window's edges on one axis: it is as large as fits.
  EXPECT_NEAR(c.sideBars ? corner.y : corner.x, c.sideBars ? c.height : c.width, 0.01f);
  const engine::Matrix4 viewProjection = cam.projectionMatrix() * cam.worldToCameraMatrix();
  for (Vector3 world : {Vector3{halfWidth, -halfHeight, 0}, Vector3{-5, 7, 0}, Vector3{3, 2, 4}}) {
    const Vector3 ndc = viewProjection.MultiplyPoint(world), screen = cam.WorldToScreenPoint(world);
    EXPECT_NEAR((ndc.x + 1) * 0.5f * c.width, screen.x, 0.05f);
    EXPECT_NEAR((ndc.y + 1) * 0.5f * c.height, screen.y, 0.05f);
    ExpectNear(cam.ScreenToWorldPoint(screen), world, 1e-3f);
  }
  EXPECT_FLOAT_EQ(cam.aspect(), 16.0f / 9);
}

INSTANTIATE_TEST_SUITE_P(Windows, HeldAspect,
                         testing::Values(Fit{1920, 1080, false}, Fit{1024, 768, false}, Fit{1280, 1024, false},
                                         Fit{2560, 1080, true}, Fit{720, 1280, false}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST_F(CameraTest, AspectFollowsTheScreenUntilOneIsSet) {
  Screen(1000, 500);
  engine::Camera& cam = AddCamera("Main Camera", {});
  EXPECT_FLOAT_EQ(cam.aspect(), 2);
  EXPECT_FALSE(cam.hasCustomAspect());
  cam.SetAspect(16.0f / 9);
  // The screen changes after an aspect was set, and the camera must keep its own. After the reset
  // it takes the new 800 / 600, not the earlier size.
  Screen(800, 600);
  EXPECT_FLOAT_EQ(cam.aspect(), 16.0f / 9);
  cam.ResetAspect();
  EXPECT_FLOAT_EQ(cam.aspect(), 800.0f / 600);
}

// A refused value also drops the custom aspect set before it: 2.5 is in force, and after the bad
// call the camera is back at the screen's 1000 / 500 = 2.
TEST_F(CameraTest, ABadAspectIsRefusedWithOneLine) {
  Screen(1000, 500);
  engine::Camera& cam = AddCamera("Main Camera", {});
  // NAN needs its own case, since every ordering comparison with it is false and a plain "at most
  // zero" test would let it through.
  for (float bad : {0.0f, -1.0f, NAN}) {
    log.Clear();
    cam.SetAspect(2.5f);
    cam.SetAspect(bad);
    EXPECT_EQ(log.Count("is not a positive number"), 1);
    EXPECT_FLOAT_EQ(cam.aspect(), 2);
  }
}

// Neither the name "Main Camera" nor being created first is enough; without isMain there is no
// main camera. Among the marked ones the earliest that is enabled on an active object wins, so the
// answer moves on as cameras are switched off.
TEST_F(CameraTest, MainIsTheFirstEnabledCameraMarkedMain) {
  EXPECT_EQ(engine::Camera::main(), nullptr);
  engine::Camera& ui = AddCamera("UI Camera", {});
  engine::Camera& first = AddCamera("Main Camera", {});
  engine::Camera& second = AddCamera("Stage Camera", {});
  EXPECT_EQ(engine::Camera::main(), nullptr);
  first.isMain = second.isMain = true;
  EXPECT_EQ(engine::Camera::main(), &first);
  first.SetEnabled(false);
  EXPECT_EQ(engine::Camera::main(), &second);
  second.gameObject().SetActive(false);
  EXPECT_EQ(engine::Camera::main(), nullptr);
  (void)ui;
}

TEST_F(CameraTest, FindsACameraByItsObjectsName) {
  // A decoy created first: the search has to go past an object with the right name but no camera.
  e.CreateObject("Main Camera");  // same name, no camera
  engine::Camera& cam = AddCamera("Main Camera", {});
  AddCamera("UI Camera", {});
  EXPECT_EQ(engine::Camera::FindByObjectName("Main Camera"), &cam);
  EXPECT_EQ(engine::Camera::FindByObjectName("Nope"), nullptr);
}

TEST_F(CameraTest, SceneFilesSetEveryField) {
  ASSERT_TRUE(e.LoadSceneNow("cams", R"({"objects": [{"name": "Main Camera", "position": [0, 0, -10],
    "components": [{"type": "Camera", "fieldOfView": 40, "nearClipPlane": 1, "farClipPlane": 50,
      "backgroundColor": [1, 0, 0, 1], "clearColor": false, "depth": 2, "cullingMask": 3,
      "isMain": true, "aspect": 1.5}]}]})",
                             "cams.json"));
  // Fetching the camera through main() tests the "isMain" field as well, because an unmarked
  // camera would give null here.
  engine::Camera* cam = engine::Camera::main();
  ASSERT_NE(cam, nullptr);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 40);
  EXPECT_FLOAT_EQ(cam->nearClipPlane, 1);
  EXPECT_FLOAT_EQ(cam->farClipPlane, 50);
  EXPECT_EQ(cam->backgroundColor, (engine::Color{1, 0, 0, 1}));
  EXPECT_FALSE(cam->clearColor);
  EXPECT_FLOAT_EQ(cam->depth, 2);
  EXPECT_EQ(cam->cullingMask, 3);
  EXPECT_FLOAT_EQ(cam->aspect(), 1.5f);
}

// After the perspective divide the near plane lands on -1 and the far plane on 1, with the camera
// looking along +z. The corner at depth 10 has half height 5.77 and, at aspect 2, half width
// 11.55, and must land on (1, 1).
TEST(Matrix4, PerspectiveMapsNearAndFarToTheDepthRange) {
  engine::Matrix4 p = engine::Matrix4::Perspective(60, 2, 0.5f, 100);
  EXPECT_NEAR(p.MultiplyPoint({0, 0, 0.5f}).z, -1, 1e-5f);
  EXPECT_NEAR(p.MultiplyPoint({0, 0, 100}).z, 1, 1e-4f);
  const float t = std::tan(30 * math::kDeg2Rad);
  Vector3 corner = p.MultiplyPoint({2 * t * 10, t * 10, 10});
  EXPECT_NEAR(corner.x, 1, 1e-5f);
  EXPECT_NEAR(corner.y, 1, 1e-5f);
}

TEST(Matrix4, TrsAppliesScaleThenRotationThenTranslation) {
  engine::Matrix4 m = engine::Matrix4::TRS({1, 2, 3}, engine::Quaternion::AngleAxis(90, {0, 0, 1}), {2, 1, 1});
  // (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and moved to (1, 4, 3). Rotating before
  // scaling would end at (1, 3, 3).
  ExpectNear(m.MultiplyPoint({1, 0, 0}), {1, 4, 3}, 1e-5f);
  // Two opposite moves along z multiply to the identity, so the point must come back unchanged.
  engine::Matrix4 inv = engine::Matrix4::Pose({0, 0, -10}, {});
  ExpectNear((engine::Matrix4::Pose({0, 0, 10}, {}) * inv).MultiplyPoint({4, 5, 6}), {4, 5, 6}, 1e-5f);
}

}  // namespace
