// Where a stage's files are in the asset folder (named by the stage's scene, "1-N").
#pragma once

#include <string>

namespace stagetool {

// The stage file and the solution replay of a stage, in the asset folder.
std::string StagePath(const std::string& assetDir, int stage);
std::string SolutionPath(const std::string& assetDir, int stage);

// A piece kind's name by its number in stage files ("plain", "one-way", ...; "unknown").
std::string KindName(int kind);

}  // namespace stagetool
