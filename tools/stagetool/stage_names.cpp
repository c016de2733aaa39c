#include "stage_names.h"

#include "common/stages.h"
#include "gameplay/piece_kinds.h"

namespace stagetool {

std::string StagePath(const std::string& assetDir, int stage) {
  return assetDir + "/stages/" + stages::SceneName(stage) + ".json";
}

std::string SolutionPath(const std::string& assetDir, int stage) {
  return assetDir + "/solutions/" + stages::SceneName(stage) + ".replay";
}

std::string KindName(int kind) { return piece_kinds::Of(kind).name; }

}  // namespace stagetool
