/*
 * Waits until a play context exists, then starts its stage once and destroys its own object.
 */
#include "gameplay/StageStarter.h"

#include "gameplay/PlayContext.h"
#include "gameplay/StageStart.h"

void StageStarter::Update() {
  if (!play_context::Find()) return;
  stage_start::StartStage(stage);
  engine::Destroy(gameObject());
}
