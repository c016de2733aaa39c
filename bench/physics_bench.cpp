// What the physics costs the game: one sphere cast of the aim line (up to 999 per ball per
// step), by our closed-form casts and by Bullet's filtered sweep, and one whole step.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "platform/bullet/bullet_sweep.h"
#include "platform/physics.h"

namespace {

using engine::Vector3;

constexpr int kBoxes = 40;
constexpr float kStepLength = 0.1f;  // the aim line's step
constexpr float kBallRadius = 0.43f;

struct Placed {
  Vector3 position;
  float yaw;
  Vector3 size;
};

// How much wider and higher than a stage of 16 × 10 a layout of `boxes` is: as many
// boxes on each part of it as 40 on a stage.
float Spread(int boxes) { return std::sqrt(float(boxes) / kBoxes); }

// 40 boxes (or `boxes`) spread over a stage of 16 × 10 (or that many stages' area), turned
// about z as pieces often are.
std::vector<Placed> Layout(int boxes = kBoxes) {
  std::mt19937 rng(11);
  const float spread = Spread(boxes);
  std::uniform_real_distribution<float> x(-8 * spread, 8 * spread), y(-5 * spread, 5 * spread), turn(0, 90),
      size(0.3f, 2);
  std::vector<Placed> out;
  for (int i = 0; i < boxes; ++i) out.push_back({{x(rng), y(rng), 0}, turn(rng), {size(rng), size(rng), 1}});
  return out;
}

// Aim-line steps: from points near the boxes, in all directions of the stage's plane.
struct Cast {
  Vector3 origin, dir;
};
std::vector<Cast> Casts(int boxes = kBoxes) {
  std::mt19937 rng(5);
  const float spread = Spread(boxes);
  std::uniform_real_distribution<float> x(-8 * spread, 8 * spread), y(-5 * spread, 5 * spread), angle(0, 6.2831853f);
  std::vector<Cast> out;
  for (int i = 0; i < 1024; ++i) {
    float a = angle(rng);
    out.push_back({{x(rng), y(rng), 0}, {std::cos(a), std::sin(a), 0}});
  }
  return out;
}

struct Stage {
  explicit Stage(int boxes = kBoxes) {
    engine::SetLogToStderr(false);
    engine::RegisterPhysicsComponents();
    e.AddSystem(world);
    for (const Placed& p : Layout(boxes)) {
      engine::GameObject& go = e.CreateObject("box");
      go.transform().SetPosition(p.position);
      go.transform().SetLocalEulerAngles({0, 0, p.yaw});
      go.AddComponent<engine::BoxCollider>().SetSize(p.size);
    }
    world->PhysicsStep(e, 0.02f);
  }
  engine::Engine e;
  std::shared_ptr<engine::PhysicsWorld> world = std::make_shared<engine::PhysicsWorld>();
};

// One aim-line cast among `boxes` boxes, as many on each part of the stage as 40 on one.
void BM_SphereCastExact(benchmark::State& state) {
  const auto boxes = static_cast<int>(state.range(0));
  Stage stage(boxes);
  const std::vector<Cast> casts = Casts(boxes);
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    const Cast& c = casts[i++ & 1023];
    auto hit = engine::physics::SphereCast(c.origin, kBallRadius, c.dir, kStepLength, 1);
    hits += hit.has_value();
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit%"] = 100.0 * double(hits) / double(i);
}
BENCHMARK(BM_SphereCastExact)->Arg(kBoxes)->Arg(1000)->Arg(10000)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SphereCastBullet(benchmark::State& state) {
  const auto boxes = static_cast<int>(state.range(0));
  test::BulletSweepScene scene;
  for (const Placed& p : Layout(boxes)) {
    engine::bullet::ShapeSize size{engine::bullet::ShapeKind::Box, p.size * 0.5f, 0, 0, 1};
    scene.Add(engine::bullet::PlaceShape(size, p.position, engine::Quaternion::Euler({0, 0, p.yaw})));
  }
  const std::vector<Cast> casts = Casts(boxes);
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    const Cast& c = casts[i++ & 1023];
    auto hit = scene.Cast(c.origin, kBallRadius, c.dir, kStepLength);
    hits += hit.has_value();
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit%"] = 100.0 * double(hits) / double(i);
}
BENCHMARK(BM_SphereCastBullet)->Arg(kBoxes)->Arg(1000)->Arg(10000)->Repetitions(5)->ReportAggregatesOnly(true);

// Counts the calls it gets, as the balls' contact rules would react to them.
class Counter : public engine::Behaviour {
 public:
  int calls = 0;
  void OnTriggerEnter(engine::Collider&) override { ++calls; }
  void OnTriggerStay(engine::Collider&) override { ++calls; }
  void OnTriggerExit(engine::Collider&) override { ++calls; }
  void OnCollisionEnter(const engine::Collision&) override { ++calls; }
};

// Two balls bouncing for ever (no gravity, full bounce) in a closed stage with the 40
// boxes, 8 kinematic arms turned every step and a trigger zone.
struct Flight {
  Flight() {
    engine::Engine& e = stage.e;
    auto wall = [&](Vector3 at, Vector3 size) {
      engine::GameObject& go = e.CreateObject("wall");
      go.transform().SetPosition(at);
      go.AddComponent<engine::BoxCollider>().SetSize(size);
    };
    wall({-9.5f, 0, 0}, {1, 12, 2});
    wall({9.5f, 0, 0}, {1, 12, 2});
    wall({0, -6.5f, 0}, {20, 1, 2});
    wall({0, 6.5f, 0}, {20, 1, 2});
    for (int i = 0; i < 8; ++i) {
      engine::GameObject& go = e.CreateObject("arm");
      go.transform().SetPosition({-7 + 2.0f * float(i), i % 2 ? 3.0f : -3.0f, 0});
      go.AddComponent<engine::BoxCollider>().SetSize({1.5f, 0.2f, 1});
      go.AddComponent<engine::Rigidbody>().SetKinematic(true);
      arms.push_back(&go.transform());
    }
    engine::GameObject& zone = e.CreateObject("zone");
    zone.AddComponent<engine::BoxCollider>().SetSize({4, 3, 2});
    zone.GetComponent<engine::BoxCollider>()->SetTrigger(true);
    for (int i = 0; i < 2; ++i) {
      engine::GameObject& go = e.CreateObject("ball");
      go.transform().SetPosition({i ? 2.0f : -2.0f, 0.5f, 0});
      auto& sphere = go.AddComponent<engine::SphereCollider>();
      sphere.SetRadius(kBallRadius);
      sphere.material()->bounciness = 1;
      sphere.material()->bounceCombine = engine::PhysicMaterialCombine::Maximum;
      sphere.material()->dynamicFriction = sphere.material()->staticFriction = 0;
      sphere.material()->frictionCombine = engine::PhysicMaterialCombine::Minimum;
      auto& rb = go.AddComponent<engine::Rigidbody>();
      rb.SetUseGravity(false);
      rb.SetCollisionDetectionMode(engine::CollisionDetectionMode::ContinuousDynamic);
      rb.SetConstraints(engine::RigidbodyConstraints::FreezePositionZ | engine::RigidbodyConstraints::FreezeRotation);
      rb.SetVelocity(i ? Vector3{-23, 31, 0} : Vector3{37, -17, 0});
      counters.push_back(&go.AddComponent<Counter>());
    }
    for (int i = 0; i < kSettlingSteps; ++i) stage.world->PhysicsStep(e, 0.02f);
  }
  void Step() {
    for (engine::Transform* arm : arms) arm->RotateAround(Vector3::Forward(), 2);
    stage.world->PhysicsStep(stage.e, 0.02f);
  }
  int calls() const { return counters[0]->calls + counters[1]->calls; }

  static constexpr int kSettlingSteps = 50;
  Stage stage;
  std::vector<engine::Transform*> arms;
  std::vector<Counter*> counters;
};

void BM_PhysicsStep(benchmark::State& state) {
  Flight flight;
  for (auto _ : state) flight.Step();
  state.counters["calls/step"] = double(flight.calls()) / double(state.iterations() + Flight::kSettlingSteps);
}
BENCHMARK(BM_PhysicsStep)->Repetitions(5)->ReportAggregatesOnly(true);

// The same flight, counting the heap allocations of its steps once every buffer has grown
// to the size the flight needs: a steady flight must not allocate.
void BM_PhysicsStepAllocations(benchmark::State& state) {
  Flight flight;
  // Until the most contacts at once have been met: Bullet's solver keeps its pools at that
  // size. In this flight the most come at about step 9,900 (none more in 300,000 after).
  for (int i = 0; i < 20000; ++i) flight.Step();
  const bench::AllocationCount before = bench::AllocationsSoFar();
  for (auto _ : state) flight.Step();
  const bench::AllocationCount after = bench::AllocationsSoFar();
  const double steps = double(state.iterations());
  state.counters["allocs/step"] = double(after.allocations - before.allocations) / steps;
  state.counters["bytes/step"] = double(after.bytes - before.bytes) / steps;
  if (after.allocations != before.allocations) {
    const std::string error = "the steady flight allocates: " + std::to_string(after.allocations - before.allocations) +
                              " allocations in " + std::to_string(state.iterations()) + " steps";
    state.SkipWithError(error.c_str());
  }
}
BENCHMARK(BM_PhysicsStepAllocations)->Unit(benchmark::kMicrosecond);

// Where the i-th of many generated pieces stands: a grid of 100 columns, 3 units apart.
Vector3 GridPlace(int i) { return {float(i % 100) * 3, float(i / 100) * 3, 0}; }
constexpr Vector3 kGridPieceSize{2, 0.5f, 1};

// A stage of `pieces` solid pieces as the game builds them (a box collider and a
// kinematic body each), spread over a grid, up to the first step that puts them in the
// world. Its counter is the cost per piece, which stays flat when loading is linear.
void BM_LoadPieces(benchmark::State& state) {
  const auto pieces = static_cast<int>(state.range(0));
  engine::SetLogToStderr(false);
  engine::RegisterPhysicsComponents();
  for (auto _ : state) {
    state.PauseTiming();
    auto e = std::make_unique<engine::Engine>();
    auto world = std::make_shared<engine::PhysicsWorld>();
    e->AddSystem(world);
    state.ResumeTiming();
    for (int i = 0; i < pieces; ++i) {
      engine::GameObject& go = e->CreateObject("piece");
      go.transform().SetPosition(GridPlace(i));
      go.AddComponent<engine::BoxCollider>().SetSize(kGridPieceSize);
      go.AddComponent<engine::Rigidbody>().SetKinematic(true);
    }
    world->PhysicsStep(*e, 0.02f);
    state.PauseTiming();  // the unload is another benchmark's
    e.reset();
    state.ResumeTiming();
  }
  state.counters["us_per_piece"] = benchmark::Counter(
      double(pieces) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadPieces)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Two balls crossing the first rows of that grid for ever (no gravity, full bounce).
constexpr Vector3 kGridBallStart[2] = {{1.5f, 1.5f, 0}, {7.5f, 4.5f, 0}};
constexpr Vector3 kGridBallVelocity[2] = {{23, 17, 0}, {-19, 29, 0}};
constexpr int kGridSettlingSteps = 20;

// One physics step of the game's world on that grid with the two balls flying: what a
// stage of many pieces costs while nothing but the balls moves.
void BM_PiecesStep(benchmark::State& state) {
  const auto pieces = static_cast<int>(state.range(0));
  engine::SetLogToStderr(false);
  engine::RegisterPhysicsComponents();
  engine::Engine e;
  auto world = std::make_shared<engine::PhysicsWorld>();
  e.AddSystem(world);
  for (int i = 0; i < pieces; ++i) {
    engine::GameObject& go = e.CreateObject("piece");
    go.transform().SetPosition(GridPlace(i));
    go.AddComponent<engine::BoxCollider>().SetSize(kGridPieceSize);
    go.AddComponent<engine::Rigidbody>().SetKinematic(true);
  }
  for (int i = 0; i < 2; ++i) {
    engine::GameObject& go = e.CreateObject("ball");
    go.transform().SetPosition(kGridBallStart[i]);
    auto& sphere = go.AddComponent<engine::SphereCollider>();
    sphere.SetRadius(kBallRadius);
    sphere.material()->bounciness = 1;
    sphere.material()->bounceCombine = engine::PhysicMaterialCombine::Maximum;
    auto& rb = go.AddComponent<engine::Rigidbody>();
    rb.SetUseGravity(false);
    rb.SetCollisionDetectionMode(engine::CollisionDetectionMode::ContinuousDynamic);
    rb.SetConstraints(engine::RigidbodyConstraints::FreezePositionZ | engine::RigidbodyConstraints::FreezeRotation);
    rb.SetVelocity(kGridBallVelocity[i]);
  }
  for (int i = 0; i < kGridSettlingSteps; ++i) world->PhysicsStep(e, 0.02f);
  for (auto _ : state) world->PhysicsStep(e, 0.02f);
}
BENCHMARK(BM_PiecesStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same scene in Bullet alone, as one would build it there: the pieces static bodies,
// the balls dynamic spheres, bounds refreshed only for what moves. The anchor of the step
// above.
void BM_PiecesStepBullet(benchmark::State& state) {
  const auto pieces = static_cast<int>(state.range(0));
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity({0, 0, 0});
  world.setForceUpdateAllAabbs(false);
  btBoxShape box({kGridPieceSize.x / 2, kGridPieceSize.y / 2, kGridPieceSize.z / 2});
  box.setMargin(0);
  btSphereShape ball(kBallRadius);
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  auto add = [&](btCollisionShape& shape, float mass, Vector3 at) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape.calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
    info.m_startWorldTransform.setOrigin({at.x, at.y, at.z});
    info.m_restitution = 1;
    auto& body = *bodies.emplace_back(std::make_unique<btRigidBody>(info));
    world.addRigidBody(&body);
    return &body;
  };
  for (int i = 0; i < pieces; ++i) add(box, 0, GridPlace(i));
  for (int i = 0; i < 2; ++i) {
    btRigidBody* body = add(ball, 1, kGridBallStart[i]);
    body->setActivationState(DISABLE_DEACTIVATION);
    body->setLinearFactor({1, 1, 0});
    body->setAngularFactor({0, 0, 0});
    body->setLinearVelocity({kGridBallVelocity[i].x, kGridBallVelocity[i].y, 0});
    body->setCcdMotionThreshold(kBallRadius);
    body->setCcdSweptSphereRadius(kBallRadius * 0.85f);
  }
  for (int i = 0; i < kGridSettlingSteps; ++i) world.stepSimulation(0.02f, 0);
  for (auto _ : state) world.stepSimulation(0.02f, 0);
  for (auto& body : bodies) world.removeRigidBody(body.get());
}
BENCHMARK(BM_PiecesStepBullet)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
