// The aim line and the stage step.
//
// BM_AimPreview draws one full line (999 steps, a ball that rebounds from walls) through a
// stage of 40 pieces the way the game does; BM_AimPreviewStepByStep casts through the
// physics world at every step instead of looking ahead; BM_AimPreviewNaive casts every
// step with Bullet's own sphere sweep (convexSweepTest) over the same colliders, the cost
// the look-ahead is measured against. Bullet's sweeps agree with ours to about a thousandth
// of a unit, so among 40 pieces its line parts from ours after a few bounces; it is a
// baseline of cost only. BM_StageStep is one frame of one physics step with
// two balls flying among bouncers, walls, a one-way wall and zones. BM_AimedStageFrame is
// a whole frame of the headless game while both balls are aimed with the video item on.
// BM_MovingPiecesStep is one frame of one physics step with two balls carried by four
// moving pieces.
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>
#include <type_traits>

#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/headless_game.h"
#include "common/stages.h"
#include "gameplay/Landmark.h"
#include "gameplay/PlayerFire.h"
#include "gameplay/aim_path.h"
#include "gameplay/gameplay_components.h"
#include "gameplay/stage_start.h"
#include "gameplay/stage_surroundings.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "shell/UIMain.h"

namespace {

using engine::Vector3;

std::string V(Vector3 v) {
  return "[" + std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z) + "]";
}

std::string PieceJson(const std::string& name, Vector3 at, Vector3 size, float degrees, int kind,
                      const std::string& extra = "") {
  return "{\"name\":\"" + name + "\",\"position\":" + V(at) + ",\"euler\":" + V({0, 0, degrees}) +
         ",\"scale\":" + V(size) +
         ",\"components\":[{\"type\":\"BoxCollider\"},{\"type\":\"Landmark\",\"mTYPE\":" + std::to_string(kind) +
         extra + "}]}";
}

std::string BallJson(const std::string& name, Vector3 at) {
  return "{\"name\":\"" + name + "\",\"position\":" + V(at) +
         ",\"scale\":[0.86,0.86,0.86],\"components\":[{\"type\":\"SphereCollider\",\"radius\":0.5},"
         "{\"type\":\"Rigidbody\",\"useGravity\":false},{\"type\":\"PlayerFire\",\"iselasticity\":true,"
         "\"g_itemEff\":\"@" +
         name + "/Mark\"}],\"children\":[{\"name\":\"Mark\",\"active\":false}]}";
}

// A closed room of four walls with 36 pieces inside: plain blocks, bouncers and one-way
// walls at angles (which bend the line), and zones (which it ignores); `more` adds root
// objects.
std::string FortyPieceStage(const std::string& more = "") {
  std::string pieces;
  auto add = [&](const std::string& p) { pieces += (pieces.empty() ? "" : ",") + p; };
  add(PieceJson("Left", {-19, 0, 0}, {1, 22, 1}, 0, Landmark::_NONE));
  add(PieceJson("Right", {19, 0, 0}, {1, 22, 1}, 0, Landmark::_NONE));
  add(PieceJson("Top", {0, 11, 0}, {39, 1, 1}, 0, Landmark::_NONE));
  add(PieceJson("Bottom", {0, -11, 0}, {39, 1, 1}, 0, Landmark::_NONE));
  const int kinds[] = {Landmark::_NONE,   Landmark::_BOUNCE, Landmark::_ONEWAY, Landmark::_Velocity, Landmark::_NONE,
                       Landmark::_BOUNCE, Landmark::_Wind,   Landmark::_ONEWAY, Landmark::_BOUNCE};
  int n = 0;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 9; ++col, ++n) {
      Vector3 at{-14.0f + col * 3.5f + (row % 2) * 1.2f, -7.5f + row * 5.0f, 0};
      int kind = kinds[(row * 9 + col) % 9];
      std::string extra = kind == Landmark::_Velocity ? ",\"addVelocity\":0.5" : "";
      if (kind == Landmark::_ONEWAY) extra = ",\"mWAY\":" + std::to_string(n % 4);
      add(PieceJson("Piece " + std::to_string(n), at, {1.6f, 0.5f, 1}, static_cast<float>((n * 37) % 180), kind,
                    extra));
    }
  }
  return "{\"objects\":[" + BallJson("Ball", {-16.5f, -9.3f, 0}) + "," + BallJson("Other", {16.5f, 9.3f, 0}) +
         ",{\"name\":\"Pieces\",\"children\":[" + pieces + "]}" + more + "]}";
}

// The stage manager, which shows an effect at every hit, and its effect templates, every
// one a particle burst.
std::string ManagerJson() {
  return "{\"name\":\"Stage\",\"components\":[{\"type\":\"InGameManager\",\"g_eff_destroy\":\"@Effects/Destroy\","
         "\"g_eff_fusion_result\":\"@Effects/Fusion\",\"g_eff_bump\":\"@Effects/Bump\","
         "\"g_eff_block_broken_small\":[\"@Effects/B0\",\"@Effects/B1\",\"@Effects/B2\",\"@Effects/B3\"],"
         "\"g_eff_block_die_bomb_broken\":\"@Effects/Die\",\"g_eff_block_Sizedown_broken\":\"@Effects/Down\","
         "\"g_eff_block_SizeUp_broken\":\"@Effects/Up\"}]}";
}
std::string EffectsJson() {
  std::string effects;
  for (const char* name : {"Destroy", "Fusion", "Bump", "B0", "B1", "B2", "B3", "Die", "Down", "Up"}) {
    effects += std::string(effects.empty() ? "" : ",") + "{\"name\":\"" + name +
               "\",\"active\":false,\"components\":[{\"type\":\"ParticleBurst\"}]}";
  }
  return "{\"name\":\"Effects\",\"children\":[" + effects + "]}";
}
const char kCameraJson[] = "{\"name\":\"Main Camera\",\"position\":[0,0,-20],\"components\":[{\"type\":\"Camera\"}]}";

void RegisterTypes() {
  engine::SetLogToStderr(false);
  engine::RegisterPhysicsComponents();
  engine::RegisterRenderComponents();
  engine::RegisterAudioComponents();
  gameplay::RegisterGameplayComponents();
}

// An engine with the stage loaded and its pieces settled by one frame.
struct StageWorld {
  explicit StageWorld(const std::string& json) {
    RegisterTypes();
    e.AddSystem(std::make_shared<engine::PhysicsWorld>());
    e.LoadSceneNow("bench", json, "bench");
    e.Frame(e.fixedDeltaTime());
  }
  engine::Engine e;
};

// The line of the bench: a rebounding ball at full strength, aimed into the room.
aim::Shot FullLine(const engine::Engine& e) {
  auto* ball = e.Find("Ball")->GetComponent<PlayerFire>();
  aim::Shot shot;
  shot.start = ball->transform().position();
  shot.velocity = Vector3(0.8f, 0.6f, 0) * 2000 * e.fixedDeltaTime();
  shot.elastic = true;
  shot.limit = 2000 * 10 / 100.0f;
  return shot;
}

// Bullet's sphere sweep over the stage's solid colliders on layer 0, with the same answer
// rules as the game's casts (a collider the sphere starts inside is not met).
class BulletSweepSurroundings final : public aim::Surroundings {
 public:
  explicit BulletSweepSurroundings(const engine::Engine& e)
      : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &config_) {
    for (auto* box : e.FindObjectsOfType<engine::BoxCollider>()) {
      const engine::GameObject& go = box->gameObject();
      if (go.layer() != 0 || box->isTrigger()) continue;
      engine::Transform& t = go.transform();
      Vector3 half = math::Scale(box->size(), t.lossyScale()) * 0.5f;
      auto shape = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
      shape->setMargin(0);
      auto object = std::make_unique<btCollisionObject>();
      object->setCollisionShape(shape.get());
      engine::Quaternion q = t.rotation();
      Vector3 c = t.TransformPoint(box->center());
      object->setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(c.x, c.y, c.z)));
      object->setUserPointer(box);
      world_.addCollisionObject(object.get());
      shapes_.push_back(std::move(shape));
      objects_.push_back(std::move(object));
    }
  }
  ~BulletSweepSurroundings() override {
    for (auto& o : objects_) world_.removeCollisionObject(o.get());
  }

  std::optional<aim::Obstacle> Cast(Vector3 origin, float radius, Vector3 direction, float reach) const override {
    btSphereShape sphere(radius);
    Vector3 end = origin + direction.Normalized() * reach;
    btVector3 from(origin.x, origin.y, origin.z), to(end.x, end.y, end.z);
    Result result(origin, radius, from, to);
    world_.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                           btTransform(btQuaternion::getIdentity(), to), result, 0);
    if (!result.hasHit()) return std::nullopt;
    auto* collider = static_cast<const engine::Collider*>(result.m_hitCollisionObject->getUserPointer());
    const btVector3& n = result.m_hitNormalWorld;
    return aim::Obstacle{result.m_closestHitFraction * reach, Vector3(n.x(), n.y(), n.z()).Normalized(),
                         collider->gameObject().GetComponent<Landmark>()};
  }
  bool Clear(Vector3, float) const override { return false; }

 private:
  struct Result final : btCollisionWorld::ClosestConvexResultCallback {
    Result(Vector3 origin, float radius, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), origin(origin), radius(radius) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      auto* collider = static_cast<const engine::Collider*>(object->getUserPointer());
      return math::Distance(collider->ClosestPoint(origin), origin) >= radius - 1e-4f;
    }
    Vector3 origin;
    float radius;
  };
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  mutable btCollisionWorld world_;
  std::vector<std::unique_ptr<btBoxShape>> shapes_;
  std::vector<std::unique_ptr<btCollisionObject>> objects_;
};

// Passes every question on and counts it, for one line drawn outside the timed loop.
class CountingSurroundings final : public aim::Surroundings {
 public:
  explicit CountingSurroundings(const aim::Surroundings& world) : world_(world) {}
  std::optional<aim::Obstacle> Cast(Vector3 origin, float radius, Vector3 direction, float reach) const override {
    ++casts;
    return world_.Cast(origin, radius, direction, reach);
  }
  bool Clear(Vector3 center, float radius) const override {
    ++overlaps;
    return world_.Clear(center, radius);
  }
  mutable int casts = 0;
  mutable int overlaps = 0;

 private:
  const aim::Surroundings& world_;
};

// Each line gets a fresh copy of `world`, as the game makes one per line: what the game's
// world learns during a line must not carry over to the next. (The Bullet baseline holds a
// physics world of its own, cannot be copied and learns nothing.)
template <class World>
void RunLine(benchmark::State& state, const World& world, const aim::Shot& shot, aim::Strategy strategy) {
  std::vector<Vector3> points;
  for (auto _ : state) {
    if constexpr (std::is_copy_constructible_v<World>) {
      const World fresh = world;
      aim::Simulate(shot, fresh, points, strategy);
    } else {
      aim::Simulate(shot, world, points, strategy);
    }
    benchmark::DoNotOptimize(points.data());
  }
  CountingSurroundings counted(world);
  aim::Simulate(shot, counted, points, strategy);
  state.counters["points"] = static_cast<double>(points.size());
  state.counters["casts"] = counted.casts;
  state.counters["overlaps"] = counted.overlaps;
}

void BM_AimPreview(benchmark::State& state) {
  StageWorld stage(FortyPieceStage());
  const aim::Shot shot = FullLine(stage.e);
  std::vector<Vector3> fast, slow;
  aim::Simulate(shot, StageSurroundings(), fast, aim::Strategy::LookAhead);
  aim::Simulate(shot, StageSurroundings(), slow, aim::Strategy::StepByStep);
  if (fast != slow) {
    state.SkipWithError("looking ahead drew another line than casting every step");
    return;
  }
  RunLine(state, StageSurroundings(), shot, aim::Strategy::LookAhead);
}
BENCHMARK(BM_AimPreview)->Unit(benchmark::kMicrosecond);

void BM_AimPreviewStepByStep(benchmark::State& state) {
  StageWorld stage(FortyPieceStage());
  RunLine(state, StageSurroundings(), FullLine(stage.e), aim::Strategy::StepByStep);
}
BENCHMARK(BM_AimPreviewStepByStep)->Unit(benchmark::kMicrosecond);

void BM_AimPreviewNaive(benchmark::State& state) {
  StageWorld stage(FortyPieceStage());
  BulletSweepSurroundings bullet(stage.e);
  RunLine(state, bullet, FullLine(stage.e), aim::Strategy::StepByStep);
}
BENCHMARK(BM_AimPreviewNaive)->Unit(benchmark::kMicrosecond);

// Two rooms side by side, one ball in each, flying for ever among their pieces.
std::string TwoRoomStage() {
  std::string pieces;
  auto add = [&](const std::string& p) { pieces += (pieces.empty() ? "" : ",") + p; };
  for (int side : {-1, 1}) {
    float cx = side * 9.5f;
    std::string s = side < 0 ? "L " : "R ";
    add(PieceJson(s + "Left", {cx - 8, 0, 0}, {1, 18, 1}, 0, Landmark::_NONE));
    add(PieceJson(s + "Right", {cx + 8, 0, 0}, {1, 18, 1}, 0, Landmark::_BOUNCE));
    add(PieceJson(s + "Top", {cx, 8.5f, 0}, {17, 1, 1}, 0, Landmark::_BOUNCE));
    add(PieceJson(s + "Bottom", {cx, -8.5f, 0}, {17, 1, 1}, 0, Landmark::_NONE));
    add(PieceJson(s + "Tilted", {cx + 3, 3, 0}, {3, 0.5f, 1}, 30, Landmark::_BOUNCE));
    add(PieceJson(s + "Gate", {cx - 3, 0, 0}, {0.5f, 6, 1}, 0, Landmark::_ONEWAY, ",\"mWAY\":0"));
    add(PieceJson(s + "Slow", {cx, -4, 0}, {4, 3, 1}, 0, Landmark::_Velocity, ",\"addVelocity\":0.5"));
    add(PieceJson(s + "Wind", {cx + 3, -3, 0}, {3, 3, 1}, 0, Landmark::_Wind, ",\"windVelocity\":[0,0.2,0]"));
  }
  return "{\"objects\":[" + std::string(kCameraJson) + "," + ManagerJson() + "," + BallJson("Ball", {-9.5f, 5, 0}) +
         "," + BallJson("Other", {9.5f, 5, 0}) + ",{\"name\":\"Pieces\",\"children\":[" + pieces + "]}," +
         EffectsJson() + "]}";
}

void BM_StageStep(benchmark::State& state) {
  StageWorld stage(TwoRoomStage());
  engine::Engine& e = stage.e;
  auto launch = [&] {
    int k = 0;
    for (auto* ball : e.FindObjectsOfType<PlayerFire>()) {
      ball->transform().SetPosition({k ? 9.5f : -9.5f, 5, 0});
      ball->mSTATE(PlayerFire::_FIRE);
      ball->mRigidbody->SetVelocity(k++ ? Vector3(-9, -13, 0) : Vector3(11, -7, 0));
    }
  };
  launch();
  int steps = 0;
  for (auto _ : state) {
    e.Frame(e.fixedDeltaTime());
    // Now and then the balls start again, so their speed stays that of a real shot.
    if (++steps % 500 == 0) {
      state.PauseTiming();
      launch();
      state.ResumeTiming();
    }
  }
  for (auto* ball : e.FindObjectsOfType<PlayerFire>()) {
    Vector3 at = ball->transform().position();
    if (std::fabs(at.x) > 18 || std::fabs(at.y) > 8.5f) state.SkipWithError("a ball left its room");
  }
}
BENCHMARK(BM_StageStep)->Unit(benchmark::kMicrosecond);

// Two waiting balls, each resting under gravity in the V of two tilted plain planks that
// rise and fall together: four moving pieces pushing the balls at every step, the
// contacts that a moving piece must keep without being heard again.
std::string MovingVStage() {
  std::string pieces;
  int n = 0;
  for (int side : {-1, 1}) {
    for (int half : {-1, 1}) {
      Vector3 at{side * 6.0f + half * 1.3f, 0, 0};
      pieces += std::string(pieces.empty() ? "" : ",") + "{\"name\":\"Plank " + std::to_string(n++) +
                "\",\"position\":" + V(at) + ",\"euler\":" + V({0, 0, half * 30.0f}) +
                ",\"scale\":[3,0.5,1],\"components\":[{\"type\":\"BoxCollider\"},{\"type\":\"Landmark\"},"
                "{\"type\":\"PingPongMover\",\"offset\":[0,1,0],\"period\":4}]}";
    }
  }
  return "{\"objects\":[" + std::string(kCameraJson) + "," + ManagerJson() + "," + BallJson("Ball", {-6, 0.5f, 0}) +
         "," + BallJson("Other", {6, 0.5f, 0}) + ",{\"name\":\"Pieces\",\"children\":[" + pieces + "]}," +
         EffectsJson() + "]}";
}

void BM_MovingPiecesStep(benchmark::State& state) {
  StageWorld stage(MovingVStage());
  engine::Engine& e = stage.e;
  for (auto* ball : e.FindObjectsOfType<PlayerFire>()) ball->mRigidbody->SetUseGravity(true);
  for (int i = 0; i < 200; ++i) e.Frame(e.fixedDeltaTime());  // the balls settle into their Vs
  for (auto _ : state) e.Frame(e.fixedDeltaTime());
  for (auto* ball : e.FindObjectsOfType<PlayerFire>()) {
    Vector3 at = ball->transform().position();
    if (std::fabs(std::fabs(at.x) - 6) > 0.5f || at.y < -1.5f || at.y > 2)
      state.SkipWithError("a ball left the V it rests in");
  }
}
BENCHMARK(BM_MovingPiecesStep)->Unit(benchmark::kMicrosecond);

// The forty-piece room as the game plays it: started from the title, its manager, both
// balls aimed at full strength with the video item on, so every frame draws four full
// lines, steps the physics and the contact rules and lays out the play screen's UI.
std::string AimedStage() {
  const std::string line = "{\"type\":\"LineRenderer\"}";
  std::string lines;
  for (const char* name : {"Sight 0", "Sight 1", "Video 0", "Video 1"})
    lines += std::string(lines.empty() ? "" : ",") + "{\"name\":\"" + name + "\",\"components\":[" + line + "]}";
  const std::string trajectory =
      "{\"name\":\"Aim\",\"components\":[{\"type\":\"TrajectorySimulation\",\"lenLimitRate\":10,"
      "\"sightLineArr\":[\"@Aim lines/Sight 0\",\"@Aim lines/Sight 1\"],"
      "\"videoSightLineArr\":[\"@Aim lines/Video 0\",\"@Aim lines/Video 1\"]}]}";
  return FortyPieceStage("," + std::string(kCameraJson) + "," + ManagerJson() + "," + EffectsJson() + "," + trajectory +
                         ",{\"name\":\"Aim lines\",\"children\":[" + lines + "]}");
}

void BM_AimedStageFrame(benchmark::State& state) {
  app::HeadlessGame game;
  engine::Engine& e = game.engine();
  game.LoadScene("main");
  e.AddSceneSource(stages::SceneName(1), AimedStage());
  if (!UIMain::Instance() || !stage_start::StartStage(1)) {
    state.SkipWithError("the stage did not start");
    return;
  }
  game.Step();
  engine::Scene* stage = e.GetScene(stages::SceneName(1));
  if (!stage) {
    state.SkipWithError("the stage did not load");
    return;
  }
  UIMain::Instance()->b_videoItem = true;
  std::vector<engine::LineRenderer*> lines;
  for (const char* name : {"Aim lines/Sight 0", "Aim lines/Sight 1", "Aim lines/Video 0", "Aim lines/Video 1"})
    lines.push_back(stage->Find(name)->GetComponent<engine::LineRenderer>());
  // Held as a finger holds them: aimed into the room at full strength.
  auto aim = [&] {
    float degrees = 37;
    for (PlayerFire* ball : e.FindObjectsOfType<PlayerFire>()) {
      ball->mSTATE(PlayerFire::_READY);
      ball->fireStrength(ball->maxPow);
      ball->transform().SetRotation(engine::Quaternion::AngleAxis(degrees - 90, {0, 0, 1}));
      degrees += 180;
    }
  };
  aim();
  for (auto _ : state) {
    aim();
    e.Frame(e.fixedDeltaTime());
  }
  int points = 0;
  for (engine::LineRenderer* line : lines) points += line->positionCount();
  state.counters["points"] = points;
  if (points < 4 * 2) state.SkipWithError("the four aim lines were not drawn");
}
BENCHMARK(BM_AimedStageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
