// The checks a stage must pass before it is played, beyond what the scene loader checks
// (which refuses malformed files and fields of the wrong kind on its own). The stage
// manager runs them on the stage's first frame; the stage tool runs them on every file.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"

namespace stage_check {

// Whether a loaded stage scene can be played; when not, `error` says what is wrong in a few
// words for the log.
bool IsPlayable(const engine::Scene& stage, std::string& error);

// What is odd about a stage that still plays: a piece of a kind no rule knows (it is
// solid and nothing reacts to it), other than two balls (the stage never fails by the
// balls leaving the area), no "Main Camera" (no ball can be grabbed). For the stage tool;
// the game plays such stages as they are.
std::vector<std::string> FindOddities(const engine::Scene& stage);

// Where the loader finds the file of a stage scene, relative to the asset folder.
std::string StageFile(const std::string& sceneName);

}  // namespace stage_check
