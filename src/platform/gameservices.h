// The game-services platform (achievements and the player's sign-in) as the game sees it.
//
// The platform is first set up and activated; from then on it answers the sign-in, the
// progress reports and the achievements screen. It keeps the signed-in state and the
// achievements itself; the game stores nothing about either.
//
// On the desktop the platform is the local service in platform/sim/game_services_sim.h,
// which the app installs at start. In a run without a platform every call fails: results
// read false and callbacks run at once, inside the call, with false.
//
// Threads: main thread only. Callbacks run once each, on the main thread, in the input
// phase of a later frame (never inside the call that asked), so that they may change UI
// state freely; a callback still pending when the platform goes away is dropped.
#pragma once

#include <functional>
#include <string_view>

namespace engine {

class GamesPlatform {
 public:
  using Done = std::function<void(bool)>;

  // Sets the platform's client up with its default configuration. Call once, before
  // Activate; calling it again changes nothing.
  static void Initialize();
  // The platform's own diagnostic lines in the log, off by default.
  static void SetDebugLogging(bool on);
  // Makes this platform the one that answers the calls below. Before it (or before
  // Initialize) they fail as if no platform were there.
  static void Activate();

  // Signs the local player in. `done` gets true when the player is signed in afterwards
  // (also when they already were), false when the sign-in failed or was refused.
  static void Authenticate(Done done);
  // Whether the local player is signed in now.
  static bool IsSignedIn();
  // Reports progress toward an achievement, in percent (100.0 unlocks it; an unlocked
  // achievement stays unlocked). `done` gets true when the platform took the report,
  // false when it could not (not signed in, unknown achievement id).
  static void ReportProgress(std::string_view achievementId, double percent, Done done);
  // Opens the platform's own achievements screen over the game. The screen closes itself
  // when the player leaves it. Needs a signed-in player; otherwise nothing opens.
  static void ShowAchievements();
  // Signs the local player out; nothing happens when nobody is signed in.
  static void SignOut();
};

}  // namespace engine
