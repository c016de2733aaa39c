// The checks a stage must pass before it is played, beyond what the scene loader checks
// (which refuses malformed files and fields of the wrong kind on its own). The stage
// manager runs them on the stage's first frame; the stage tool runs them on every file.
#pragma once

#include <optional>
#include <string>

#include "platform/engine.h"

namespace stage_check {

// What is wrong with a loaded stage scene, in a few words for the log, or nothing.
std::optional<std::string> FindProblem(const engine::Scene& stage);

// Where the loader finds the file of a stage scene, relative to the asset folder.
std::string StageFile(const std::string& sceneName);

}  // namespace stage_check
