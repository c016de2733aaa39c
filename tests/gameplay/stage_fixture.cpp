#include "gameplay/stage_fixture.h"

#include "common/stages.h"
#include "gameplay/gameplay_components.h"
#include "gameplay/stage_start.h"
#include "platform/camera.h"
#include "platform/headless/headless_audio.h"

namespace test {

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
