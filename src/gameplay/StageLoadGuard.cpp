/*
 * Returns the game to the title when the shell is in play but no usable stage is there. A stage
 * without a manager is logged, switched off and unloaded at once, while a missing one is tolerated
 * for a single frame.
 */
#include "gameplay/StageLoadGuard.h"

#include "gameplay/InGameManager.h"
#include "gameplay/StageCheck.h"
#include "shell/UIMain.h"

namespace {

// A scene the engine does not give back under its own name is passed over.
engine::Scene* LoadedStage() {
  const engine::Engine& e = engine::Current();
  for (const auto& scene : e.scenes())
    if (scene->name().starts_with("1-") && e.GetScene(scene->name()) == scene.get()) return scene.get();
  return nullptr;
}

}  // namespace

void StageLoadGuard::Update() {
  UIMain* ui = UIMain::Instance();
  if (!ui || ui->mSTATE() != UIMain::_PLAY) {
    framesWithoutStage_ = 0;
    return;
  }
  if (engine::Scene* stage = LoadedStage()) {
    framesWithoutStage_ = 0;
    // Without its manager a stage can be neither cleared nor failed.
    if (InGameManager::Instance()) return;
    engine::Log("stage " + stage_check::StageFile(stage->name()) + ": has no InGameManager; back to the title");
    for (engine::GameObject* root : stage->roots()) root->SetActive(false);
    engine::Current().UnloadScene(stage->name());
    ui->mSTATE(UIMain::_INTRO);
    return;
  }
  // The first frame without a stage only counts; a second in a row gives up.
  if (++framesWithoutStage_ < 2) return;
  framesWithoutStage_ = 0;
  ui->mSTATE(UIMain::_INTRO);
}
