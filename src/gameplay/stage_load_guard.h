// Sends the game back to the title when play was entered but no stage scene came up (the
// scene loader refused the stage file, and has said why in the log), or the stage that
// came up has no InGameManager (one log line). Lives beside the controller in the main
// scene.
#pragma once

#include "platform/engine.h"

class StageLoadGuard : public engine::Behaviour {
 public:
  void Update() override;

  // A stage scene that came up without an InGameManager can be neither cleared nor failed,
  // and opened on its own it cannot bring up the menus either. Says so in one line and
  // unloads the stage, so the caller can show the title; false (nothing done) when the
  // stage has its manager.
  static bool RefuseStageWithoutManager(engine::Scene& stage);

 private:
  // Frames in a row that ended in play without a stage scene and none on its way. A stage
  // load completes on the frame after its request, so one such frame is normal.
  int framesWithoutStage_ = 0;
};
