// Starting a stage from outside the menus: the command line's --play N, replays and the
// stage tool start stage N exactly as its stage button does.
#pragma once

#include "platform/engine.h"

namespace stage_start {

// Stages are numbered from 1 to this.
inline constexpr int kLastStage = 100;

// Sets the controller's nowStage to `stage`, then its state to play, as a stage button
// does. Needs the main scene's controller; false (with one log line) without it or for a
// stage outside 1..100.
bool StartStage(int stage);

// Starts `stage` with StartStage on the first frame in which the controller is up. Call
// before or after the main scene is requested; the waiting object lives across scene
// loads and goes once it has started the stage.
void StartStageOnceTitleIsUp(engine::Engine& e, int stage);

}  // namespace stage_start
