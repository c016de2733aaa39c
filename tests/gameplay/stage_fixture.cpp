/*
 * Builds small stages as JSON and runs them in a headless game for the gameplay tests. A
 * StageBuilder starts with the camera, manager, aim lines and effects, and tests add balls and
 * pieces, adjusting the returned JSON before play. StageTest loads the main scene first, then
 * registers the built text as a stage, starts it and keeps the loaded scene in `stage`. The
 * lookups by name or path read that scene, so they find nothing until a stage has been started.
 */
#include "gameplay/stage_fixture.h"

#include "common/stages.h"
#include "gameplay/gameplay_components.h"
#include "gameplay/stage_start.h"
#include "platform/camera.h"
#include "platform/headless/headless_audio.h"

namespace test {

namespace {

json V(Vector3 v) { return json::array({v.x, v.y, v.z}); }

// The template is inactive, so ActiveCopies leaves it out and counts only active objects of the
// same name.
json Burst(const std::string& name) {
  return {{"name", name}, {"active", false}, {"components", json::array({{{"type", "ParticleBurst"}, {"count", 8}}})}};
}

}  // namespace

StageBuilder::StageBuilder() {
  const std::string e = "@Effects/";
  json effects = json::array();
  // These names must match the "@Effects/" references in the InGameManager entry below.
  for (const char* name : {"Destroy", "Fusion", "Bump", "Broken plain", "Broken stick", "Broken bounce",
                           "Broken one-way", "Broken die", "Broken shrink", "Broken grow"})
    effects.push_back(Burst(name));
  json line = {{"type", "LineRenderer"}};
  scene_ = {{"objects",
             json::array({
                 {{"name", "Main Camera"},
                  {"position", V({0, 0, kCameraZ})},
                  {"components", json::array({{{"type", "Camera"}, {"isMain", true}, {"fieldOfView", 60}},
                                              {{"type", "AudioListener"}}})}},
                 {{"name", "Stage"},
                  {"components",
                   json::array({{{"type", "InGameManager"},
                                 {"g_eff_destroy", e + "Destroy"},
                                 {"g_eff_fusion_result", e + "Fusion"},
                                 {"g_eff_bump", e + "Bump"},
                                 {"g_eff_block_broken_small",
                                  {e + "Broken plain", e + "Broken stick", e + "Broken bounce", e + "Broken one-way"}},
                                 {"g_eff_block_die_bomb_broken", e + "Broken die"},
                                 {"g_eff_block_Sizedown_broken", e + "Broken shrink"},
                                 {"g_eff_block_SizeUp_broken", e + "Broken grow"}},
                                {{"type", "TrajectorySimulation"},
                                 {"lenLimitRate", 10},
                                 {"drawColor", {0.2, 0.4, 0.6, 1}},
                                 {"sightLineArr", {"@Aim lines/Sight 0", "@Aim lines/Sight 1"}},
                                 {"videoSightLineArr", {"@Aim lines/Video 0", "@Aim lines/Video 1"}}}})}},
                 {{"name", "Aim lines"},
                  {"children", json::array({{{"name", "Sight 0"}, {"components", {line}}},
                                            {{"name", "Sight 1"}, {"components", {line}}},
                                            {{"name", "Video 0"}, {"components", {line}}},
                                            {{"name", "Video 1"}, {"components", {line}}}})}},
                 {{"name", "Pieces"}, {"children", json::array()}},
                 {{"name", "Effects"}, {"children", effects}},
             })}};
}

// Searches depth first, an object before its children, so the first of several objects with the
// same name wins.
json* StageBuilder::FindObject(json& list, const std::string& name) {
  for (json& o : list) {
    if (o["name"] == name) return &o;
    if (o.contains("children"))
      if (json* found = FindObject(o["children"], name)) return found;
  }
  return nullptr;
}

// Throws because a gtest ASSERT cannot be used in a function that returns a reference.
json& StageBuilder::ObjectOf(const std::string& name) {
  json* o = FindObject(scene_["objects"], name);
  if (!o) throw std::runtime_error("test stage has no object " + name);
  return *o;
}

json& StageBuilder::Component(const std::string& object, const std::string& type) {
  for (json& c : ObjectOf(object)["components"])
    if (c["type"] == type) return c;
  throw std::runtime_error("test stage object " + object + " has no " + type);
}

// The returned reference holds only until the next Root or Ball call, since a growing array may
// move its elements.
json& StageBuilder::Root(json object) {
  scene_["objects"].push_back(std::move(object));
  return scene_["objects"].back();
}

// A collider radius of 0.5 under a scale of 0.86 gives a ball of radius 0.43 in the world. Gravity
// starts off; Launch sets it from the ball's isGravity. Names must be unique, because the
// component is looked up again by name.
json& StageBuilder::Ball(const std::string& name, Vector3 position) {
  Root({{"name", name},
        {"position", V(position)},
        {"scale", V({0.86f, 0.86f, 0.86f})},
        {"components", json::array({{{"type", "SphereCollider"}, {"radius", 0.5}},
                                    {{"type", "Rigidbody"}, {"useGravity", false}},
                                    {{"type", "PlayerFire"}, {"g_itemEff", "@" + name + "/Mark"}}})},
        {"children", json::array({{{"name", "Mark"}, {"active", false}}})}});
  return Component(name, "PlayerFire");
}

// Walls hang under "Pieces", so Object finds them as "Pieces/" plus the name. The reference holds
// until the next Wall or Piece call.
json& StageBuilder::Wall(const std::string& name, Vector3 position, Vector3 size) {
  json& pieces = ObjectOf("Pieces")["children"];
  pieces.push_back({{"name", name},
                    {"position", V(position)},
                    {"scale", V(size)},
                    {"components", json::array({{{"type", "BoxCollider"}}})}});
  return pieces.back();
}

// A piece is a wall with a Landmark added. With a repeated name the lookup would return the first
// piece's Landmark, not the new one.
json& StageBuilder::Piece(const std::string& name, Landmark::TYPE kind, Vector3 position, Vector3 size) {
  Wall(name, position, size)["components"].push_back({{"type", "Landmark"}, {"mTYPE", static_cast<int>(kind)}});
  return Component(name, "Landmark");
}

StageTest::StageTest() {
  game.LoadScene("main");
  if (!UIMain::Instance()) throw std::runtime_error("the main scene has no controller");
}

// The builder's text is taken here, so set every field before this call.
void StageTest::Play(const StageBuilder& builder) {
  game.engine().AddSceneSource("1-1", builder.Text());
  PlayStageFile(1);
}

// A failed ASSERT leaves only this function and the calling test runs on. If the scene did not
// load, `stage` is null, and Object and ActiveObjectsNamed return null and an empty list.
void StageTest::PlayStageFile(int n) {
  ASSERT_TRUE(stage_start::StartStage(n));
  Steps();
  stage = game.engine().GetScene(stages::SceneName(n));
  ASSERT_NE(stage, nullptr) << "stage " << n << " did not load";
}

// Each frame is given exactly one fixed time step, so that tests can count frames as physics
// steps.
void StageTest::Steps(int n) {
  for (int i = 0; i < n; ++i) game.engine().Frame(game.engine().fixedDeltaTime());
}

engine::GameObject* StageTest::Object(std::string_view path) const { return stage ? stage->Find(path) : nullptr; }

PlayerFire* StageTest::Ball(std::string_view name) const {
  engine::GameObject* go = Object(name);
  return go ? go->GetComponent<PlayerFire>() : nullptr;
}

// Finds pieces by bare name at any depth, unlike Ball, which takes a path from the stage. An
// inactive piece, or one marked for destruction, gives null.
Landmark* StageTest::Piece(std::string_view name) const {
  for (engine::GameObject* go : ActiveObjectsNamed(name))
    if (auto* piece = go->GetComponent<Landmark>()) return piece;
  return nullptr;
}

InGameManager& StageTest::Manager() const {
  InGameManager* m = InGameManager::Instance();
  if (!m) throw std::runtime_error("no stage manager");
  return *m;
}

// The state changes first, so whatever that does to the body's velocity or gravity is overwritten
// by the two calls after it.
void StageTest::Launch(PlayerFire& ball, Vector3 velocity) {
  ball.mSTATE(PlayerFire::_FIRE);
  ball.mRigidbody->SetVelocity(velocity);
  ball.mRigidbody->SetUseGravity(ball.isGravity);
}

// Counts voices, not distinct clips: two voices playing the same clip give 2.
int StageTest::Sounding(std::string_view clip) const {
  int n = 0;
  for (auto& [voice, state] : game.audio().voices())
    if (state.clip && state.clip->name == clip) ++n;
  return n;
}

// Visits the whole tree, but skips objects already marked for destruction, which can still hang in
// it. The result is in tree order, a parent before its children.
std::vector<engine::GameObject*> StageTest::ActiveObjectsNamed(std::string_view name) const {
  std::vector<engine::GameObject*> out;
  if (!stage) return out;
  std::function<void(engine::GameObject&)> visit = [&](engine::GameObject& go) {
    if (go.activeInHierarchy() && !go.DestroyRequested() && go.name() == name) out.push_back(&go);
    for (engine::Transform* child : go.transform().children()) visit(child->gameObject());
  };
  for (engine::GameObject* root : stage->roots()) visit(*root);
  return out;
}

int StageTest::ActiveCopies(std::string_view name) const { return static_cast<int>(ActiveObjectsNamed(name).size()); }

// Drops the depth that WorldToScreenPoint returns and keeps the screen x and y.
engine::Vector2 StageTest::ScreenOf(Vector3 world) const {
  engine::Camera* camera = engine::Camera::FindByObjectName("Main Camera");
  if (!camera) throw std::runtime_error("no Main Camera");
  return camera->WorldToScreenPoint(world).XY();
}

}  // namespace test
