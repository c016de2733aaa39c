#include <gtest/gtest.h>

#include "app/headless_game.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, EulerAnglesRoundTrip) {
  for (Vector3 deg : {Vector3{0, 0, 0}, Vector3{0, 90, 0}, Vector3{30, 45, 60}, Vector3{350, 10, 200},
                      Vector3{80, 270, 15}, Vector3{0, 0, 123}}) {
    // The triple may come back in another form, as 350 degrees and -10 are the same turn, so the
    // rotations are compared and not the angles.
    Vector3 back = Quaternion::Euler(deg).EulerAngles();
    Quaternion a = Quaternion::Euler(deg), b = Quaternion::Euler(back);
    // Same rotation (q and -q are the same), not necessarily the same triple.
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // For unit quaternions the dot product is the cosine of half the angle between the rotations,
    // so 1 or -1 means no difference.
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f) << deg.x << " " << deg.y << " " << deg.z;
  }
  ExpectNear(Quaternion::Euler({30, 45, 60}).EulerAngles(), {30, 45, 60}, 1e-3f);
}

TEST(Math, RotationAboutYTurnsRightIntoMinusZ) {
  // Turning (1, 0, 0) about Y by t gives (cos t, 0, -sin t), which is (0, 0, -1) at 90 degrees.
  ExpectNear(Quaternion::Euler({0, 90, 0}) * Vector3::Right(), {0, 0, -1});
  ExpectNear(Quaternion::Euler({0, 0, 90}) * Vector3::Right(), {0, 1, 0});
}

class Transforms : public ::testing::Test {
 protected:
  app::HeadlessGame game;
  engine::Engine& e = game.engine();
  engine::Transform& parent = e.CreateObject("parent").transform();
  engine::Transform& child = e.CreateObject("child").transform();
};

TEST_F(Transforms, WorldPoseComposesPositionRotationAndScale) {
  parent.SetLocalPosition({10, 0, 0});
  parent.SetLocalEulerAngles({0, 0, 90});
  parent.SetLocalScale({2, 2, 2});
  // With false the child keeps its local values and its world pose may jump; the default, used in
  // the next test, does the opposite.
  child.SetParent(&parent, false);
  child.SetLocalPosition({1, 0, 0});
  // Scale, then rotation, then position: (1, 0, 0) doubles to (2, 0, 0), turns to (0, 2, 0) and
  // moves to (10, 2, 0).
  ExpectNear(child.position(), {10, 2, 0});
  ExpectNear(child.up(), {-1, 0, 0});
  child.SetPosition({10, 4, 0});
  // The same steps undone: (10, 4, 0) less the parent's position is (0, 4, 0), turned back (4, 0,
  // 0), halved (2, 0, 0).
  ExpectNear(child.localPosition(), {2, 0, 0});
  ExpectNear(parent.InverseTransformPoint(parent.TransformPoint({3, -1, 5})), {3, -1, 5});
}

TEST_F(Transforms, ReparentingKeepsTheWorldPose) {
  parent.SetLocalPosition({5, 5, 0});
  parent.SetLocalEulerAngles({0, 0, 45});
  child.SetLocalPosition({1, 2, 3});
  child.SetParent(&parent);
  ExpectNear(child.position(), {1, 2, 3});
  EXPECT_EQ(parent.childCount(), 1u);
  EXPECT_EQ(&parent.GetChild(0), &child);
  child.SetParent(nullptr);
  ExpectNear(child.position(), {1, 2, 3});
  EXPECT_EQ(parent.childCount(), 0u);
}

TEST_F(Transforms, ACycleIsRefused) {
  app::LogCapture log;
  child.SetParent(&parent);
  parent.SetParent(&child);
  EXPECT_EQ(parent.parent(), nullptr);
  EXPECT_TRUE(log.Contains("descendant"));
}

TEST_F(Transforms, RotateAroundAWorldAxis) {
  parent.SetLocalEulerAngles({0, 0, 90});  // up now points at -x
  parent.RotateAround(Vector3::Up(), 90);
  ExpectNear(parent.up(), {0, 0, 1});
  // Three more quarter turns complete 360 degrees, so up returns to where it began.
  for (int i = 0; i < 3; ++i) parent.RotateAround(Vector3::Up(), 90);
  ExpectNear(parent.up(), {-1, 0, 0});
}

TEST_F(Transforms, FindByPath) {
  child.SetParent(&parent);
  auto& grandchild = e.CreateObject("g").transform();
  grandchild.SetParent(&child);
  EXPECT_EQ(parent.Find("child/g"), &grandchild);
  EXPECT_EQ(parent.Find("child/x"), nullptr);
  // A search from the engine starts with the root's own name, while Transform::Find starts at the
  // children.
  EXPECT_EQ(e.Find("parent/child/g"), &grandchild.gameObject());
}

}  // namespace
