// The simulated game-services platform's own achievements screen: a canvas above
// everything else that lists the achievements with their locked or unlocked state, and a
// Close button. It blocks touches to the game while it is open and is kept across scene
// loads, as the real platform's screen lies outside the game.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"

namespace engine::sim {

struct AchievementRow {
  std::string name;
  bool unlocked = false;
  double percent = 0;  // progress of a locked one
};

// Canvas order of the screen: above any canvas of the game.
inline constexpr int kAchievementsScreenOrder = 32000;

// Builds and shows the screen ("AchievementsScreen", rows "Panel/Row<i>" with texts "Name"
// and "State"); Close destroys it. Main thread, with a current engine.
engine::GameObject& OpenAchievementsScreen(const std::vector<AchievementRow>& rows);

}  // namespace engine::sim
