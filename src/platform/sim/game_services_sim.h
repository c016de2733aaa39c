// The game-services platform on the desktop: a local service that answers
// engine::GamesPlatform (platform/gameservices.h) as the real platform would. Sign-ins
// succeed or fail as set; progress reports need a signed-in player and an achievement the
// platform knows; the achievements screen is an overlay (achievements_screen.h). The
// platform keeps achievement progress in its own table of the SQLite store file, apart from
// the game's keys; the signed-in state lasts for the run.
//
// The app installs one at start; tests install their own. Main thread only; answers are
// delivered in the engine's input phase once their delay has passed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/kvstore.h"
#include "platform/sim/achievement_record.h"

namespace engine::sim {

class GameServicesSim final : public engine::System {
 public:
  struct Achievement {
    std::string id;
    std::string name;  // as the achievements screen lists it
  };
  struct Settings {
    // What a sign-in answers.
    bool signInSucceeds = true;
    // Seconds of real (unscaled) time before each answer arrives.
    float answerDelay = 0.25f;
    // The achievements the platform holds for this game, in the order its screen lists
    // them.
    std::vector<Achievement> achievements;
  };
  using Done = std::function<void(bool)>;

  // Adds a new platform to `engine`; it answers engine::GamesPlatform from now until it is
  // destroyed with the engine. Achievement progress goes into `store`'s SQLite file when it
  // is one, else it is kept in memory.
  static std::shared_ptr<GameServicesSim> Install(engine::Engine& engine, std::shared_ptr<engine::KeyValueStore> store,
                                                  Settings settings);
  ~GameServicesSim() override;

  void SetSignInSucceeds(bool succeeds) { settings_.signInSucceeds = succeeds; }

  // What the game has done with the platform, for tests and tools.
  bool initialized() const { return initialized_; }
  bool active() const { return active_; }
  bool debugLogging() const { return debugLogging_; }
  int signInAttempts() const { return signInAttempts_; }
  double Progress(std::string_view id) const { return record_.Progress(id); }
  bool Unlocked(std::string_view id) const { return record_.Progress(id) >= 100.0; }
  bool achievementsScreenOpen() const { return static_cast<bool>(screen_); }

  // The platform's operations, as engine::GamesPlatform passes them on.
  void Initialize();
  void SetDebugLogging(bool on) { debugLogging_ = on; }
  void Activate();
  void Authenticate(Done done);
  bool IsSignedIn() const { return signedIn_; }
  void ReportProgress(std::string_view id, double percent, Done done);
  void ShowAchievements();
  void SignOut();

  void Input(engine::Engine& engine) override;

 private:
  GameServicesSim(std::shared_ptr<engine::KeyValueStore> store, Settings settings);
  void Answer(std::function<void()> answer);
  void DebugLog(const std::string& line) const;
  bool Knows(std::string_view id) const;

  struct Pending {
    float left;  // seconds
    std::function<void()> answer;
  };

  std::shared_ptr<engine::KeyValueStore> store_;  // keeps the record's database open
  Settings settings_;
  AchievementRecord record_;
  bool initialized_ = false;
  bool active_ = false;
  bool debugLogging_ = false;
  bool signedIn_ = false;
  int signInAttempts_ = 0;
  std::vector<Pending> pending_;
  engine::Ref<engine::GameObject> screen_;
};

}  // namespace engine::sim
