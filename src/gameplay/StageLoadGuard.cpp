#include "gameplay/StageLoadGuard.h"

#include "common/stages.h"
#include "gameplay/PlayContext.h"

namespace {

bool StageSceneLoaded() {
  const engine::Engine& e = engine::Current();
  for (const auto& scene : e.scenes())
    if (scene->name().starts_with(stages::kScenePrefix) && e.GetScene(scene->name()) == scene.get()) return true;
  return false;
}

}  // namespace

void StageLoadGuard::Update() {
  play_context::Controller* controller = play_context::Find();
  if (!controller || !controller->Playing() || StageSceneLoaded()) {
    framesWithoutStage_ = 0;
    return;
  }
  if (++framesWithoutStage_ < 2) return;
  framesWithoutStage_ = 0;
  controller->BackToTitle();
}
