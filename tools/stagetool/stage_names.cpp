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

std::string KindName(int kind) {
  const PieceKind* k = FindPieceKind(kind);
  return k ? k->name : "unknown";
}

}  // namespace stagetool
