// Stages are named "1-N" on the command line, in file names and in scene names.
#pragma once

#include <optional>
#include <string>

namespace stagetool {

// "1-7" into 7; nothing for any other text or a number outside the game's stages.
std::optional<int> ParseStageName(const std::string& text);
std::string StageName(int stage);
// The stage file and the solution replay of a stage, in the asset folder.
std::string StagePath(const std::string& assetDir, int stage);
std::string SolutionPath(const std::string& assetDir, int stage);

}  // namespace stagetool
