/*
 * Hands a stage number to the main scene's controller, either at once or through a waiting object
 * that retries every frame. The controller is looked up before the range is checked, so without it
 * even a bad number is logged as a missing scene.
 */
#include "gameplay/stage_start.h"

#include <string>

#include "common/stages.h"
#include "gameplay/play_context.h"
#include "gameplay/stage_starter.h"

namespace stage_start {

bool StartStage(int stage) {
  play_context::Controller* controller = play_context::Find();
  if (!controller) {
    engine::Log("play stage " + std::to_string(stage) + ": the main scene is not loaded");
    return false;
  }
  if (stage < 1 || stage > stages::kLastStage) {
    engine::Log("play stage " + std::to_string(stage) + ": there are stages 1 to " +
                std::to_string(stages::kLastStage) + " only; staying on the title");
    return false;
  }
  controller->PlayStage(stage);
  return true;
}

void StartStageOnceTitleIsUp(engine::Engine& e, int stage) {
  engine::GameObject& holder = e.CreateObject("Stage starter");
  // A holder that went away with its scene would never start the stage.
  e.DontDestroyOnLoad(holder);
  holder.AddComponent<StageStarter>().stage = stage;
}

}  // namespace stage_start
