#include "platform/sim/game_services_sim.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/gameservices.h"
#include "platform/sim/achievements_screen.h"
#include "platform/sqlite/sqlite_store.h"

namespace engine::sim {

namespace {

GameServicesSim* gCurrent = nullptr;

// Gives null for a store that is not SQLite, and the record is then made with a null database.
sqlite3* DatabaseOf(engine::KeyValueStore* store) {
  auto* sqlite = dynamic_cast<engine::SqliteStore*>(store);
  return sqlite ? sqlite->database() : nullptr;
}

}  // namespace

std::shared_ptr<GameServicesSim> GameServicesSim::Install(engine::Engine& engine,
                                                          std::shared_ptr<engine::KeyValueStore> store,
                                                          Settings settings) {
  std::shared_ptr<GameServicesSim> sim(new GameServicesSim(std::move(store), std::move(settings)));
  engine.AddSystem(sim);
  gCurrent = sim.get();
  return sim;
}

// The record is made from store_, not from the moved-from parameter, so store_ must be declared
// before record_.
GameServicesSim::GameServicesSim(std::shared_ptr<engine::KeyValueStore> store, Settings settings)
    : store_(std::move(store)), settings_(std::move(settings)), record_(DatabaseOf(store_.get())) {}

GameServicesSim::~GameServicesSim() {
  if (gCurrent == this) gCurrent = nullptr;
}

void GameServicesSim::DebugLog(const std::string& line) const {
  if (debugLogging_) engine::Log("game services: " + line);
}

bool GameServicesSim::Knows(std::string_view id) const {
  return std::any_of(settings_.achievements.begin(), settings_.achievements.end(),
                     [id](const Achievement& a) { return a.id == id; });
}

void GameServicesSim::Answer(std::function<void()> answer) {
  // Even with a delay of 0 the answer waits for an Input, so `done` does not run inside the
  // request.
  pending_.push_back({settings_.answerDelay, std::move(answer)});
}

void GameServicesSim::Initialize() {
  initialized_ = true;
  DebugLog("initialised with the default client configuration");
}

void GameServicesSim::Activate() {
  if (!initialized_) {
    engine::Log("game services: Activate before Initialize; the platform stays inactive");
    return;
  }
  active_ = true;
  DebugLog("active");
}

void GameServicesSim::Authenticate(Done done) {
  ++signInAttempts_;
  DebugLog("sign-in requested");
  Answer([this, done = std::move(done)] {
    // Once signed in, a further request answers true even if the settings say that sign-ins fail.
    signedIn_ = signedIn_ || settings_.signInSucceeds;
    DebugLog(std::string("sign-in answered ") + engine::BoolText(signedIn_));
    if (done) done(signedIn_);
  });
}

void GameServicesSim::ReportProgress(std::string_view id, double percent, Done done) {
  // Copied because the view's text may be gone by the time the answer runs.
  std::string achievement(id);
  Answer([this, achievement, percent, done = std::move(done)] {
    bool taken = false;
    // Checked when answering, not when asked: progress reported right after a sign-in request is
    // taken if that sign-in succeeds, since equal delays are answered in the order of the
    // requests.
    if (!signedIn_) {
      DebugLog("progress for " + achievement + " refused: nobody is signed in");
    } else if (!Knows(achievement)) {
      engine::Log("game services: no achievement " + engine::EscapeForLog(achievement) + " in this game");
    } else if (!std::isfinite(percent)) {
      engine::Log("game services: progress for " + achievement + " is not a number");
    } else {
      record_.Report(achievement, percent);
      taken = true;
    }
    if (done) done(taken);
  });
}

void GameServicesSim::ShowAchievements() {
  if (!signedIn_) {
    engine::Log("game services: the achievements screen needs a signed-in player");
    return;
  }
  if (screen_) return;
  std::vector<AchievementRow> rows;
  for (const Achievement& a : settings_.achievements) rows.push_back({a.name, Unlocked(a.id), Progress(a.id)});
  screen_ = &OpenAchievementsScreen(rows);
}

void GameServicesSim::SignOut() {
  // Takes effect at once, unlike a sign-in. Progress still waiting for its answer is then refused,
  // while a sign-in still waiting can sign the player in again.
  signedIn_ = false;
  DebugLog("signed out");
}

void GameServicesSim::Input(engine::Engine& engine) {
  for (Pending& p : pending_) p.left -= engine.unscaledDeltaTime();
  // An answer may ask for more (a sign-in from the switch it sets): that waits for its
  // own delay, not for this loop.
  std::vector<Pending> due;
  // Brings the due answers to the front with their order kept. With a delay of 0.5 s and frames of
  // 0.2 s, `left` goes 0.3, 0.1, -0.1, and the answer runs in the third frame.
  auto firstWaiting =
      std::stable_partition(pending_.begin(), pending_.end(), [](const Pending& p) { return p.left <= 0; });
  std::move(pending_.begin(), firstWaiting, std::back_inserter(due));
  pending_.erase(pending_.begin(), firstWaiting);
  for (Pending& p : due) p.answer();
}

}  // namespace engine::sim

namespace engine {

namespace {
// The platform that answers: the installed one, once it is initialised and active.
engine::sim::GameServicesSim* Answering() {
  return engine::sim::gCurrent && engine::sim::gCurrent->active() ? engine::sim::gCurrent : nullptr;
}
}  // namespace

void GamesPlatform::Initialize() {
  // Goes to the installed platform directly, as do SetDebugLogging and Activate: Answering would
  // give null at this stage.
  if (engine::sim::gCurrent) engine::sim::gCurrent->Initialize();
}

void GamesPlatform::SetDebugLogging(bool on) {
  if (engine::sim::gCurrent) engine::sim::gCurrent->SetDebugLogging(on);
}

void GamesPlatform::Activate() {
  if (engine::sim::gCurrent) {
    engine::sim::gCurrent->Activate();
  } else {
    Log("game services: no platform in this run; sign-in and achievements are off");
  }
}

void GamesPlatform::Authenticate(Done done) {
  if (auto* p = Answering()) {
    p->Authenticate(std::move(done));
  } else if (done) {
    // Without an active platform `done` runs inside this call, whereas the platform answers from a
    // later Input; callers have to cope with both.
    done(false);
  }
}

bool GamesPlatform::IsSignedIn() {
  auto* p = Answering();
  return p && p->IsSignedIn();
}

void GamesPlatform::ReportProgress(std::string_view achievementId, double percent, Done done) {
  if (auto* p = Answering()) {
    p->ReportProgress(achievementId, percent, std::move(done));
  } else if (done) {
    // Refused at once and not kept for later, so progress reported before activation has to be
    // reported again.
    done(false);
  }
}

void GamesPlatform::ShowAchievements() {
  if (auto* p = Answering()) p->ShowAchievements();
}

void GamesPlatform::SignOut() {
  if (auto* p = Answering()) p->SignOut();
}

}  // namespace engine
