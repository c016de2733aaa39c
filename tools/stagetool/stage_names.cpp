#include "stage_names.h"

#include <iterator>

#include "common/stages.h"

namespace stagetool {

std::string StagePath(const std::string& assetDir, int stage) {
  return assetDir + "/stages/" + stages::SceneName(stage) + ".json";
}

std::string SolutionPath(const std::string& assetDir, int stage) {
  return assetDir + "/solutions/" + stages::SceneName(stage) + ".replay";
}

std::string KindName(int kind) {
  // In the order of the piece kinds' numbers.
  static const char* const kNames[] = {"plain",  "speed", "one-way", "bouncer",  "sticky",
                                       "deadly", "size",  "wind",    "game-over"};
  return kind >= 0 && kind < static_cast<int>(std::size(kNames)) ? kNames[kind] : "unknown";
}

}  // namespace stagetool
