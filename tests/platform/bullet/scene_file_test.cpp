// Physics components in scene files, clones and dumps, and the one log line each bad value
// gets.
#include "platform/bullet/physics_fixture.h"
#include "support/table_rows.h"

namespace test {
namespace {

using engine::BoxCollider;
using engine::PhysicMaterialCombine;

// Loads three objects, reads their fields back through the components, then checks that the dump
// writes enum fields as the same numbers the scene file uses.
TEST_F(PhysicsTest, SceneFilesSetEveryField) {
  // Here engine is the fixture's member, while engine:: further down still names the namespace,
  // because name lookup before :: skips variables.
  ASSERT_TRUE(engine.LoadSceneNow("stage", R"({"objects": [
    {"name": "piece", "components": [
      {"type": "BoxCollider", "center": [0, 1, 0], "size": [2, 3, 4], "isTrigger": true, "enabled": false,
       "material": {"dynamicFriction": 0.1, "staticFriction": 0.2, "bounciness": 0.3,
                    "frictionCombine": 2, "bounceCombine": 3}},
      {"type": "Rigidbody", "mass": 2, "isKinematic": true, "useGravity": false, "constraints": 126,
       "collisionDetectionMode": 2, "velocity": [1, 2, 3]}]},
    {"name": "ball", "components": [{"type": "SphereCollider", "radius": 0.43, "center": [0, 0.5, 0]}]},
    {"name": "pill", "components": [{"type": "CapsuleCollider", "radius": 0.2, "height": 1.5, "direction": 0}]}
  ]})",
                                  "stage.json"));
  GameObject& piece = *engine.Find("piece");
  auto& box = *piece.GetComponent<BoxCollider>();
  EXPECT_EQ(box.center(), (Vector3{0, 1, 0}));
  EXPECT_EQ(box.size(), (Vector3{2, 3, 4}));
  EXPECT_TRUE(box.isTrigger());
  EXPECT_FALSE(box.enabled());
  EXPECT_FLOAT_EQ(box.material()->dynamicFriction, 0.1f);
  EXPECT_FLOAT_EQ(box.material()->staticFriction, 0.2f);
  EXPECT_FLOAT_EQ(box.material()->bounciness, 0.3f);
  // The file holds enums as plain numbers: 2 must arrive as Multiply and 3 as Maximum. Renumbering
  // the enum would change the meaning of existing scene files.
  EXPECT_EQ(box.material()->frictionCombine, PhysicMaterialCombine::Multiply);
  EXPECT_EQ(box.material()->bounceCombine, PhysicMaterialCombine::Maximum);
  auto& rb = *piece.GetComponent<Rigidbody>();
  EXPECT_FLOAT_EQ(rb.mass(), 2);
  EXPECT_TRUE(rb.isKinematic());
  EXPECT_FALSE(rb.useGravity());
  // 126 is 2 + 4 + 8 + 16 + 32 + 64, six bits that together must equal FreezeAll.
  EXPECT_EQ(rb.constraints(), engine::RigidbodyConstraints::FreezeAll);
  EXPECT_EQ(rb.collisionDetectionMode(), engine::CollisionDetectionMode::ContinuousDynamic);
  EXPECT_EQ(rb.velocity(), (Vector3{1, 2, 3}));
  EXPECT_FLOAT_EQ(engine.Find("ball")->GetComponent<engine::SphereCollider>()->radius(), 0.43f);
  auto& pill = *engine.Find("pill")->GetComponent<engine::CapsuleCollider>();
  EXPECT_FLOAT_EQ(pill.height(), 1.5f);
  EXPECT_EQ(pill.direction(), 0);

  std::string dump = engine.DumpScenes();
  EXPECT_NE(dump.find("\"bounceCombine\": 3"), std::string::npos);
  EXPECT_NE(dump.find("\"collisionDetectionMode\": 2"), std::string::npos);
  // Valid values must not trigger any of the reports that BadValues looks for.
  EXPECT_TRUE(log.lines().empty());
}

// If the two colliders shared one material, changing the bounciness of one object would change the
// other as well.
TEST_F(PhysicsTest, AClonedColliderGetsAMaterialOfItsOwnWithTheSameValues) {
  GameObject& original = Box("original", {}, {1, 1, 1});
  auto& material = *original.GetComponent<BoxCollider>()->material();
  // Set before cloning, so the clone has to take the current value of the original.
  material.bounciness = 0.7f;
  GameObject& clone = engine.Instantiate(original);
  auto& copy = *clone.GetComponent<BoxCollider>()->material();
  EXPECT_FLOAT_EQ(copy.bounciness, 0.7f);
  // Compares addresses, since equal values alone would not tell a copy from a shared material.
  EXPECT_NE(&copy, &material);
}

struct BadValue {
  const char* label;
  // The inside of the "components" array, without its brackets, because the test splices it
  // between two fixed pieces of JSON.
  const char* components;  // of a scene file
  const char* logged;      // part of the line
};
void PrintTo(const BadValue& c, std::ostream* os) { *os << c.label; }

// A new fixture is built for each row, so engine and log start fresh and the line counts belong to
// that row alone.
class BadValues : public PhysicsTest, public ::testing::WithParamInterface<BadValue> {};

// A bad value is reported once, by a line naming the component and its object, and the
// world goes on with the nearest valid value.
TEST_P(BadValues, AreReportedOnceAndReplaced) {
  std::string scene = std::string(R"({"objects": [{"name": "odd", "position": [0, 5, 0], "components": [)") +
                      GetParam().components + "]}]}";
  ASSERT_TRUE(engine.LoadSceneNow("stage", scene, "stage.json"));
  // Many steps serve two checks: a report repeated on each step would show in the line count, and
  // the body gets time to fall from y = 5 to below zero.
  Steps(50);
  // The three checks work together: there is one line in all, it contains the expected text, and
  // it names the object.
  EXPECT_EQ(log.lines().size(), 1u);
  // The message prints the line that was really logged. It tests for an empty log first, because
  // front() on an empty vector is undefined.
  EXPECT_EQ(log.Count(GetParam().logged), 1) << (log.lines().empty() ? "" : log.lines().front());
  EXPECT_EQ(log.Count("odd"), 1);
  // Still a body that falls under gravity.
  EXPECT_LT(engine.Find("odd")->transform().position().y, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadValues,
    ::testing::Values(
        BadValue{"NegativeSize", R"({"type": "BoxCollider", "size": [-1, 1, 1]}, {"type": "Rigidbody"})",
                 "BoxCollider on odd: a size"},
        BadValue{"NegativeRadius", R"({"type": "SphereCollider", "radius": -0.5}, {"type": "Rigidbody"})",
                 "SphereCollider on odd: a size"},
        BadValue{"CapsuleDirection", R"({"type": "CapsuleCollider", "direction": 5}, {"type": "Rigidbody"})",
                 "CapsuleCollider on odd: a size"},
        BadValue{"Bounciness", R"({"type": "SphereCollider", "material": {"bounciness": 2}}, {"type": "Rigidbody"})",
                 "bounciness 0..1"},
        BadValue{"Friction",
                 R"({"type": "SphereCollider", "material": {"dynamicFriction": -1}}, {"type": "Rigidbody"})",
                 "friction must"},
        BadValue{"Mass", R"({"type": "SphereCollider"}, {"type": "Rigidbody", "mass": 0})", "Rigidbody on odd: mass 0"},
        BadValue{"SecondBody", R"({"type": "SphereCollider"}, {"type": "Rigidbody"}, {"type": "Rigidbody"})",
                 "odd already has a Rigidbody"}),
    test::ByLabel());

}  // namespace
}  // namespace test
