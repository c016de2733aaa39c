// The game's achievement identifiers, as the game-services console issued them for Twin
// Orbs (18 characters each). Achievement k * 10 star unlocks when k * 10 stages are
// cleared. This is the one place the identifiers are written.
#pragma once

class GPGSIds {
 public:
  static constexpr const char* achievement_10_star = "CgkI8t2v0J4QEAIQAQ";
  static constexpr const char* achievement_20_star = "CgkI8t2v0J4QEAIQAg";
  static constexpr const char* achievement_30_star = "CgkI8t2v0J4QEAIQAw";
  static constexpr const char* achievement_40_star = "CgkI8t2v0J4QEAIQBA";
  static constexpr const char* achievement_50_star = "CgkI8t2v0J4QEAIQBQ";
  static constexpr const char* achievement_60_star = "CgkI8t2v0J4QEAIQBg";
  static constexpr const char* achievement_70_star = "CgkI8t2v0J4QEAIQBw";
  static constexpr const char* achievement_80_star = "CgkI8t2v0J4QEAIQCA";
  static constexpr const char* achievement_90_star = "CgkI8t2v0J4QEAIQCQ";
  static constexpr const char* achievement_100_star = "CgkI8t2v0J4QEAIQCg";
};
