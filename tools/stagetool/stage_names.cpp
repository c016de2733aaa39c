#include "stage_names.h"

#include <charconv>

#include "gameplay/StageStart.h"

namespace stagetool {

std::optional<int> ParseStageName(const std::string& text) {
  if (text.rfind("1-", 0) != 0) return std::nullopt;
  int stage = 0;
  const char* first = text.data() + 2;
  const char* last = text.data() + text.size();
  auto [end, error] = std::from_chars(first, last, stage);
  if (error != std::errc() || end != last || first == last || *first == '0') return std::nullopt;
  if (stage < 1 || stage > stage_start::kLastStage) return std::nullopt;
  return stage;
}

std::string StageName(int stage) { return "1-" + std::to_string(stage); }

std::string StagePath(const std::string& assetDir, int stage) {
  return assetDir + "/stages/" + StageName(stage) + ".json";
}

std::string SolutionPath(const std::string& assetDir, int stage) {
  return assetDir + "/solutions/" + StageName(stage) + ".replay";
}

}  // namespace stagetool
