// Waits for the controller of the main scene and then starts one stage, as its stage
// button would (see stage_start::StartStageOnceTitleIsUp).
#pragma once

#include "platform/engine.h"

class StageStarter : public engine::Behaviour {
 public:
  int stage = 1;

  void Update() override;
  void Describe(engine::Fields& f) override { f("stage", stage); }
};
