/*
 * Polls until the controller exists, then tries the stage once, even if refused.
 */
#include "gameplay/stage_starter.h"

#include "gameplay/play_context.h"
#include "gameplay/stage_start.h"

void StageStarter::Update() {
  if (!play_context::Find()) return;
  stage_start::StartStage(stage);
  engine::Destroy(gameObject());
}
