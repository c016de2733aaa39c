// The same scene gives bit-identical runs: in two fresh engines, and when a running game
// loads the scene again.
#include <bit>
#include <random>
#include <sstream>

#include "platform/bullet/physics_fixture.h"

namespace test {
namespace {

// Turns about the world y axis, as the game's rotators do.
class SceneTurner : public engine::Behaviour {
 public:
  float speed = 10;
  void Describe(engine::Fields& f) override { f("speed", speed); }
  void Update() override { transform().RotateAround(Vector3::Up(), speed * engine::time::deltaTime()); }
};

// Pushes what stays inside, as the game's wind zones do.
class SceneWind : public engine::Behaviour {
 public:
  void OnTriggerStay(Collider& other) override {
    if (auto* rb = other.gameObject().GetComponent<Rigidbody>())
      rb->SetVelocity(rb->velocity() + Vector3{3, 0, 0} * engine::time::deltaTime());
  }
};

// Gives its object a kinematic body on its first frame, as level pieces do.
class SceneMakeSolid : public engine::Behaviour {
 public:
  void Start() override { gameObject().AddComponent<Rigidbody>().SetKinematic(true); }
};

// A closed box with 40 blocks (some made solid pieces on their first frame), 8 turning arms, a wind zone and two
// bouncing balls.
std::string Arena() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> across(-8, 8), size(0.3f, 1.5f), turn(0, 360);
  std::ostringstream s;
  auto box = [&](const std::string& name, float x, float y, float z, float yaw, float sx, float sy, float sz,
                 const std::string& extra) {
    s << "{\"name\": \"" << name << "\", \"position\": [" << x << ", " << y << ", " << z << "], \"euler\": [0, " << yaw
      << ", 0], \"components\": [{\"type\": \"BoxCollider\", \"size\": [" << sx << ", " << sy << ", " << sz << "]}"
      << extra << "]},\n";
  };
  s << "{\"objects\": [\n";
  box("floor", 0, -0.5f, 0, 0, 20, 1, 20, "");
  for (int side = 0; side < 4; ++side) {
    float x = side == 0 ? -10.0f : side == 1 ? 10.0f : 0.0f, z = side == 2 ? -10.0f : side == 3 ? 10.0f : 0.0f;
    box("side" + std::to_string(side), x, 2, z, 0, x ? 0.4f : 20, 4, z ? 0.4f : 20, "");
  }
  for (int i = 0; i < 40; ++i)
    box("block" + std::to_string(i), across(rng), 0.5f, across(rng), turn(rng), size(rng), 1, size(rng),
        i % 4 ? "" : ", {\"type\": \"SceneMakeSolid\"}");
  for (int i = 0; i < 8; ++i)
    box("arm" + std::to_string(i), across(rng), 0.5f, across(rng), turn(rng), 3, 0.6f, 0.2f,
        ", {\"type\": \"Rigidbody\", \"isKinematic\": true}, {\"type\": \"SceneTurner\", \"speed\": " +
            std::to_string(30 + 10 * i) + "}");
  s << "{\"name\": \"wind\", \"position\": [0, 1, 0], \"components\": [{\"type\": \"BoxCollider\", \"size\": [4, 2, "
       "4], "
       "\"isTrigger\": true}, {\"type\": \"SceneWind\"}]},\n";
  auto ball = [&](const char* name, float x, float z, float vx, float vz) {
    s << "{\"name\": \"" << name << "\", \"position\": [" << x << ", 2, " << z
      << "], \"components\": [{\"type\": \"SphereCollider\", \"radius\": 0.43, \"material\": {\"bounciness\": 0.6, "
         "\"bounceCombine\": 3}}, {\"type\": \"Rigidbody\", \"collisionDetectionMode\": 2, \"velocity\": ["
      << vx << ", 0, " << vz << "]}]}";
  };
  ball("ballA", -3, -3, 14, 9);
  s << ",\n";
  ball("ballB", 3, 4, -11, 17);
  s << "]}\n";
  return s.str();
}

struct Track {
  std::vector<std::uint32_t> bits;  // both balls' positions and velocities, every frame
  bool operator==(const Track&) const = default;
};

// Plays 10 seconds of the arena in frames of 1/60 s, loaded over the main scene as the game
// loads its stages; a stage played before is unloaded first.
void Play(engine::Engine& e, Track& run) {
  if (!e.GetScene("main")) {
    e.LoadScene("main");
    e.Frame(1.0f / 60);
  }
  if (e.GetScene("arena")) e.UnloadScene("arena");
  e.LoadScene("arena", engine::LoadSceneMode::Additive);
  for (int frame = 0; frame < 600; ++frame) {
    e.Frame(1.0f / 60);
    for (const char* name : {"ballA", "ballB"}) {
      GameObject* go = e.Find(name);
      ASSERT_NE(go, nullptr);
      auto* rb = go->GetComponent<Rigidbody>();
      for (Vector3 v : {go->transform().position(), rb->velocity()})
        for (float f : {v.x, v.y, v.z}) run.bits.push_back(std::bit_cast<std::uint32_t>(f));
    }
  }
}

struct Game {
  Game() {
    engine::RegisterPhysicsComponents();
    engine::RegisterComponent<SceneTurner>("SceneTurner");
    engine::RegisterComponent<SceneWind>("SceneWind");
    engine::RegisterComponent<SceneMakeSolid>("SceneMakeSolid");
    e.AddSystem(std::make_shared<engine::PhysicsWorld>());
    e.AddSceneSource("arena", Arena());
    // Colliders that stay while stages come and go.
    e.AddSceneSource("main", R"({"objects": [
      {"name": "frame", "position": [0, 6, 0], "components": [{"type": "BoxCollider", "size": [30, 0.2, 30]}]},
      {"name": "ceiling", "position": [0, 8, 0], "components": [{"type": "BoxCollider", "size": [3, 0.2, 3],
        "isTrigger": true}, {"type": "Rigidbody", "isKinematic": true}]}]})");
  }
  app::LogCapture log;
  engine::Engine e;
};

TEST(PhysicsDeterminism, TwoFreshEnginesRunTenSecondsBitForBit) {
  Track first, second;
  {
    Game g;
    Play(g.e, first);
    ASSERT_TRUE(g.log.lines().empty()) << g.log.lines().front();
  }
  {
    Game g;
    Play(g.e, second);
  }
  ASSERT_EQ(first.bits.size(), 600u * 2 * 6);
  EXPECT_TRUE(first == second);
  // And the balls did move around, so there was something to compare.
  EXPECT_NE(first.bits[0], first.bits[first.bits.size() - 6]);
}

TEST(PhysicsDeterminism, LoadingTheSceneAgainRunsItAsTheFirstTime) {
  Game g;
  Track first, again;
  Play(g.e, first);
  Play(g.e, again);
  EXPECT_TRUE(first == again);
}

}  // namespace
}  // namespace test
