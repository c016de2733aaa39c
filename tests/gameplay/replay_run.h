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
  int frames = 0;  // frames run until the outcome, or all of them
};

// Runs at most `maxFrames` frames, stopping at the first outcome of the attempt.
ReplayOutcome PlayReplay(int stage, std::vector<app::ReplayEvent> events, int maxFrames);

}  // namespace test
