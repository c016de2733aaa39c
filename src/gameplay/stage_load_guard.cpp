#include "gameplay/stage_load_guard.h"

#include <algorithm>

#include "common/stages.h"
#include "gameplay/InGameManager.h"
#include "gameplay/play_context.h"
#include "gameplay/stage_check.h"

namespace {

engine::Scene* LoadedStage() {
  const engine::Engine& e = engine::Current();
  // A listed scene counts only if looking up its name leads back to that same scene.
  for (const auto& scene : e.scenes())
    if (scene->name().starts_with(stages::kScenePrefix) && e.GetScene(scene->name()) == scene.get()) return scene.get();
  return nullptr;
}

}  // namespace

void StageLoadGuard::Update() {
  play_context::Controller* controller = play_context::Find();
  if (!controller || !controller->Playing()) {
    framesWithoutStage_ = 0;
    return;
  }
  if (engine::Scene* stage = LoadedStage()) {
    framesWithoutStage_ = 0;
    if (RefuseStageWithoutManager(*stage)) controller->BackToTitle();
    return;
  }
  // A stage still on its way is no refused one: a restart tapped before the first load
  // arrived asks for it again, a frame later.
  const std::vector<std::string> pending = engine::Current().PendingLoads();
  if (std::any_of(pending.begin(), pending.end(),
                  [](const std::string& name) { return name.starts_with(stages::kScenePrefix); })) {
    framesWithoutStage_ = 0;
    return;
  }
  if (++framesWithoutStage_ < 2) return;
  framesWithoutStage_ = 0;
  controller->BackToTitle();
}

bool StageLoadGuard::RefuseStageWithoutManager(engine::Scene& stage) {
  if (InGameManager::Instance()) return false;
  engine::Log("stage " + engine::EscapeForLog(stage_check::StageFile(stage.name())) +
              ": has no InGameManager; back to the title");
  for (engine::GameObject* root : stage.roots()) root->SetActive(false);
  engine::Current().UnloadScene(stage.name());
  return true;
}
