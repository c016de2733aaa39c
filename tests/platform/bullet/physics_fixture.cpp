/*
 * Builds small physics scenes in code and records the contact calls they cause. The constructor
 * hands the physics world to the engine, the builders create objects in it, and Steps() advances
 * both. Logs attached by Watch() keep their own entries and also append to the test's one journal,
 * which preserves the order of calls across objects.
 */
#include "platform/bullet/physics_fixture.h"

#include <algorithm>

namespace test {

// Names are stored as text, so an entry stays readable after the other object is destroyed. A log
// added without Watch() has no journal and fills only its entries.
void ContactLog::Note(const char* call, const Collider& other) {
  entries.push_back({call, other.gameObject().name(), engine::Current().frameCount()});
  if (journal) journal->push_back(gameObject().name() + "." + call + "(" + other.gameObject().name() + ")");
}

int ContactLog::Count(const std::string& call) const {
  return static_cast<int>(
      std::count_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.call == call; }));
}

std::uint64_t ContactLog::First(const std::string& call) const {
  for (const Entry& e : entries)
    if (e.call == call) return e.step;
  return 0;
}

PhysicsTest::PhysicsTest() : world(std::make_shared<engine::PhysicsWorld>()) {
  engine::RegisterPhysicsComponents();
  engine.AddSystem(world);
}

GameObject& PhysicsTest::Box(const std::string& name, Vector3 position, Vector3 size) {
  GameObject& go = engine.CreateObject(name);
  go.transform().SetPosition(position);
  go.AddComponent<engine::BoxCollider>().SetSize(size);
  return go;
}

GameObject& PhysicsTest::StaticSphere(const std::string& name, Vector3 position, float radius) {
  GameObject& go = engine.CreateObject(name);
  go.transform().SetPosition(position);
  go.AddComponent<engine::SphereCollider>().SetRadius(radius);
  return go;
}

GameObject& PhysicsTest::Zone(const std::string& name, Vector3 position, Vector3 size) {
  GameObject& go = Box(name, position, size);
  go.GetComponent<engine::BoxCollider>()->SetTrigger(true);
  return go;
}

Rigidbody& PhysicsTest::Ball(const std::string& name, Vector3 position, float radius, Vector3 velocity) {
  GameObject& go = StaticSphere(name, position, radius);
  auto material = std::make_shared<engine::PhysicMaterial>();
  material->bounciness = 0;
  // Zero with Minimum keeps the result at 0 against an Average or Minimum surface, whatever its
  // bounciness.
  material->bounceCombine = engine::PhysicMaterialCombine::Minimum;
  material->dynamicFriction = material->staticFriction = 0;
  material->frictionCombine = engine::PhysicMaterialCombine::Minimum;
  go.GetComponent<engine::SphereCollider>()->SetMaterial(material);
  auto& rb = go.AddComponent<Rigidbody>();
  rb.SetUseGravity(false);
  rb.SetVelocity(velocity);
  rb.SetCollisionDetectionMode(engine::CollisionDetectionMode::ContinuousDynamic);
  return rb;
}

Rigidbody& PhysicsTest::Piece(const std::string& name, Vector3 position, Vector3 size) {
  GameObject& go = Box(name, position, size);
  auto& rb = go.AddComponent<Rigidbody>();
  rb.SetKinematic(true);
  return rb;
}

ContactLog& PhysicsTest::Watch(GameObject& go) {
  auto& log = go.AddComponent<ContactLog>();
  // The journal is declared before the engine in the fixture, so it is destroyed after it and the
  // pointer stays valid while the engine runs.
  log.journal = &journal;
  return log;
}

void PhysicsTest::Steps(int n) {
  // Tests work out positions with this same 0.02: a ball at 5 u/s moves 0.1 per frame.
  for (int i = 0; i < n; ++i) engine.Frame(0.02f);
}

}  // namespace test
