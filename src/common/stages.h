// The stages as every part of the game names them: how many there are, the scene that
// holds stage n and the group of ten it belongs to. The game, the app and the stage tool
// all read these facts here.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace stages {

// Stages are numbered from 1 to this.
inline constexpr int kLastStage = 100;
// Stage n lives in the scene kScenePrefix + n, n in decimal without leading zeros.
inline constexpr std::string_view kScenePrefix = "1-";

inline std::string SceneName(int stage) { return std::string(kScenePrefix) + std::to_string(stage); }

// "1-7" into 7; nothing for any other text or a number outside 1..kLastStage.
inline std::optional<int> ParseSceneName(std::string_view text) {
  if (!text.starts_with(kScenePrefix)) return std::nullopt;
  const char* first = text.data() + kScenePrefix.size();
  const char* last = text.data() + text.size();
  int stage = 0;
  auto [end, error] = std::from_chars(first, last, stage);
  if (error != std::errc() || end != last || first == last || *first == '0') return std::nullopt;
  if (stage < 1 || stage > kLastStage) return std::nullopt;
  return stage;
}

// Stages come in groups of ten for backgrounds and select pages.
inline int Group(int stage) { return (stage - 1) / 10; }

}  // namespace stages
