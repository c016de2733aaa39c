// Plays a stage from the command line's way in (--play N) with recorded input, as the game
// binary does: the stage starts once the title is up, and the input of each frame is fed
// from the replay.
#pragma once

#include <vector>

#include "app/replay.h"
#include "shell/PlayUI.h"

namespace test {

struct ReplayOutcome {
  PlayUI::Outcome outcome = PlayUI::Outcome::None;
  int frames = 0;          // frames run until the outcome, or all of them
  int savedClearStage = 0;  // "clearStage" in the store once the outcome is in
};

// Runs at most `maxFrames` frames on a fresh store, stopping at the first outcome of the
// attempt.
ReplayOutcome PlayReplay(int stage, std::vector<app::ReplayEvent> events, int maxFrames);

}  // namespace test
