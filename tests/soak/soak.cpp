// The soak: one headless game that lives through thousands of stage attempts the way a
// restless player would make them, with ads on the flaky profile, to show that nothing
// piles up across attempts. Each attempt drags one or both balls in a seeded random
// direction, then restarts, gives up to the title and comes back to a random stage,
// takes or turns down the video offer, or waits out a clear. The resident memory at
// attempt 1,000 is the baseline: by then every allocator pool and cache has had its
// chance to grow, so a later rise is memory kept by the game.
//
//   twinorbs_soak [--attempts N] [--seed S]     (N also from TWINORBS_SOAK_ATTEMPTS)
//
// Exits 1 when the game gets stuck (no playable stage within the wait), when a long run
// ends more than 10 % above its baseline, or when the run never reached a part of the game
// it is there to exercise.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "app/headless_game.h"
#include "common/stages.h"
#include "gameplay/InGameManager.h"
#include "gameplay/PlayerFire.h"
#include "gameplay/stage_start.h"
#include "platform/camera.h"
#include "platform/sim/admob_sim.h"
#include "platform/sim/tapjoy_placement_sim.h"
#include "platform/sim/videonet_sim.h"
#include "shell/PlayUI.h"
#include "shell/UIMain.h"
#include "shell/VideoUI.h"
#include "stagetool/attempt.h"

namespace {

constexpr int kBaselineAttempt = 1000;
// Runs shorter than this end before the baseline has settled; they check the rest only.
constexpr int kShortestMemoryCheck = 2000;
constexpr double kAllowedGrowth = 0.10;
// Longest wait for a playable stage: a full-screen ad (5 s) and a stage load fit easily.
constexpr int kReadyFrames = 30 * 60;
// Frames the balls get after the last release before the player loses patience.
constexpr int kPatienceFrames = 5 * 60;
// Frames for the fail message and a possible video offer to come up.
constexpr int kFailSettleFrames = 60;

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

struct Tally {
  int attempts = 0, cleared = 0, failed = 0, gaveUp = 0, restarts = 0, toTitle = 0;
  int offersTaken = 0, offersDeclined = 0, adFrames = 0;
};

class Soak {
 public:
  explicit Soak(std::uint32_t seed) : random_(seed) {
    engine::Engine& e = game_.engine();
    // The headless game comes without ad networks; these are the ones the app installs.
    const engine::sim::AdProfile flaky = *engine::sim::AdProfile::Named("flaky", seed);
    engine::sim::TapjoyPlacementSim::Install(e, flaky);
    admob_ = engine::sim::AdMobSim::Install(e, flaky);
    engine::sim::VideoNetSim::Install(e, flaky);
    // Every stage open, so the attempts walk all hundred of them.
    game_.store().SetInt("clearStage", stages::kLastStage);
    game_.SetScreen(stagetool::kScreenWidth, stagetool::kScreenHeight);
    game_.LoadScene("main");
  }

  // False, with the reason on stderr, when the game stopped offering a stage to play.
  bool Attempt() {
    game_.log().Clear();  // the capture would otherwise hold every line of the whole run
    if (!ReachPlayableStage()) return false;
    ++tally_.attempts;
    PlayUI::Outcome outcome = Launch();
    UIMain& main = *UIMain::Instance();
    PlayUI& play = *main.mPlay;
    if (main.mSTATE() != UIMain::_PLAY) {
      ++tally_.toTitle;  // the finger went down on the menu button rather than a ball
    } else if (outcome == PlayUI::Outcome::Cleared) {
      ++tally_.cleared;  // the play screen moves on to the next stage by itself
    } else if (outcome == PlayUI::Outcome::Failed) {
      ++tally_.failed;
      Frames(kFailSettleFrames);
      if (main.mVideoUI && main.mVideoUI->gameObject().activeInHierarchy()) {
        if (Chance(50)) {
          ++tally_.offersTaken;
          Press(main.mVideoUI->Btn_Video);
          return true;
        }
        ++tally_.offersDeclined;
        Press(main.mVideoUI->Btn_Close);
        Frames(30);
      }
      Choose(play.Btn_RestartFail, play.Btn_MenuFail);
    } else {
      ++tally_.gaveUp;
      Choose(play.Btn_Restart, play.Btn_Menu);
    }
    return true;
  }

  const Tally& tally() const { return tally_; }

 private:
  // Steps until a stage is up with its two balls and nothing over it, starting a random
  // stage from the title when the game is there.
  bool ReachPlayableStage() {
    for (int frame = 0; frame < kReadyFrames; ++frame) {
      UIMain* main = UIMain::Instance();
      if (main && Playable(*main)) {
        Frames(stagetool::kFirstLaunchFrame);  // the screen finishes sliding in
        if (Playable(*main)) return true;
      }
      if (main && main->mSTATE() == UIMain::_INTRO && !main->b_change && AdsDone())
        stage_start::StartStage(std::uniform_int_distribution(1, main->clearStage())(random_));
      Frames(1);
    }
    UIMain* main = UIMain::Instance();
    InGameManager* manager = InGameManager::Instance();
    std::cerr << "soak: no playable stage after " << kReadyFrames / 60 << " s at attempt " << tally_.attempts + 1
              << " (screen state " << (main ? main->mSTATE() : -1) << ", stage " << (main ? main->nowStage : 0)
              << ", attempt over " << (main && main->mPlay && Over(*main->mPlay)) << ", stage manager "
              << (manager ? "up" : "none") << ", time scale " << game_.engine().timeScale() << ", AdMob full screen "
              << admob_->fullScreenUp() << "); the last log lines:\n";
    auto lines = game_.log().lines();
    for (std::size_t i = lines.size() > 20 ? lines.size() - 20 : 0; i < lines.size(); ++i)
      std::cerr << "  " << lines[i] << '\n';
    return false;
  }

  bool Playable(UIMain& main) {
    InGameManager* manager = InGameManager::Instance();
    return main.mSTATE() == UIMain::_PLAY && main.mPlay && !Over(*main.mPlay) &&
           game_.engine().GetScene(stages::SceneName(main.nowStage)) && manager && manager->mPlayerFire.size() == 2 &&
           manager->mPlayerFire[0] && manager->mPlayerFire[1] && engine::Camera::FindByObjectName("Main Camera") &&
           AdsDone();
  }

  bool AdsDone() { return game_.engine().timeScale() > 0 && !admob_->fullScreenUp(); }

  // One or two slingshot drags; sometimes the player restarts before the balls settle.
  PlayUI::Outcome Launch() {
    InGameManager& manager = *InGameManager::Instance();
    engine::Camera& camera = *engine::Camera::FindByObjectName("Main Camera");
    stagetool::BallScreens balls;
    for (std::size_t i = 0; i < 2; ++i)
      balls[i] = camera.WorldToScreenPoint(manager.mPlayerFire[i]->transform().position()).XY();
    std::vector<stagetool::Launch> plan;
    const int first = std::uniform_int_distribution(0, 1)(random_);
    const int launches = Chance(80) ? 2 : 1;
    for (int k = 0; k < launches; ++k) {
      const int ball = (first + k) % 2;
      // A third of the shots go roughly at the other ball, so that some attempts clear.
      const engine::Vector2 toOther = balls[1 - ball] - balls[ball];
      const float angle = Chance(33) ? std::atan2(toOther.y, toOther.x) * math::kRad2Deg +
                                           std::uniform_real_distribution(-10.0f, 10.0f)(random_)
                                     : std::uniform_real_distribution(0.0f, 360.0f)(random_);
      plan.push_back({.ball = ball,
                      .angleDegrees = angle,
                      .dragPixels = std::uniform_real_distribution(40.0f, 400.0f)(random_),
                      .frame = k * std::uniform_int_distribution(stagetool::kDragFrames + 1, 90)(random_)});
    }
    std::vector<app::ReplayEvent> drags = stagetool::DragsFor(plan, balls);
    int frames = static_cast<int>(drags.back().frame) + kPatienceFrames;
    if (Chance(10)) frames = std::uniform_int_distribution(1, frames)(random_);

    PlayUI& play = *UIMain::Instance()->mPlay;
    std::size_t next = 0;
    const engine::Touch* held = nullptr;
    for (int frame = 0; frame < frames && !Over(play) && UIMain::Instance()->mSTATE() == UIMain::_PLAY; ++frame) {
      for (; next < drags.size() && drags[next].frame == static_cast<std::uint64_t>(frame); ++next) {
        const engine::InputEvent& e = drags[next].event;
        if (e.kind != engine::InputEvent::Kind::Touch) continue;
        game_.Touch(e.touch.fingerId, e.touch.phase, e.touch.position);
        held = e.touch.phase == engine::TouchPhase::Ended ? nullptr : &e.touch;
      }
      Frames(1);
    }
    // A finger still down when the attempt ends comes off the screen.
    if (held) game_.Touch(held->fingerId, engine::TouchPhase::Canceled, held->position);
    if (!Over(play)) return PlayUI::Outcome::None;
    return play.g_Text_Clear->activeSelf() || play.g_Text_AllClear->activeSelf() ? PlayUI::Outcome::Cleared
                                                                                 : PlayUI::Outcome::Failed;
  }

  // The attempt is over when the screen's restart button has made way for a message.
  // Read from the screen, as the player sees it: after a watched video the play screen's
  // outcome() still says Failed while the reloaded stage is being played.
  static bool Over(const PlayUI& play) { return !play.Btn_Restart->gameObject().activeSelf(); }

  // Mostly `again`; a quarter of the time back to the title, by the button or the back key.
  void Choose(const engine::Ref<ui::Button>& again, const engine::Ref<ui::Button>& title) {
    if (Chance(75)) {
      ++tally_.restarts;
      Press(again);
    } else {
      ++tally_.toTitle;
      if (Chance(50))
        Press(title);
      else
        game_.BackKey();
    }
    Frames(1);
  }

  // A player can press only what is on the screen; when the button is not, the game waits
  // and the next attempt reports it stuck.
  static void Press(const engine::Ref<ui::Button>& button) {
    if (button->gameObject().activeInHierarchy()) button->onClick.Invoke();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      game_.Step();
      admob_->WaitIdle();  // the ad thread's events land in the frame that made them due
      if (game_.engine().timeScale() == 0) ++tally_.adFrames;
    }
  }

  bool Chance(int percent) { return std::uniform_int_distribution(0, 99)(random_) < percent; }

  app::HeadlessGame game_;
  std::shared_ptr<engine::sim::AdMobSim> admob_;
  std::mt19937 random_;
  Tally tally_;
};

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Plays many stage attempts in one headless game and watches its memory"};
  int attempts = 500;
  std::uint32_t seed = 1;
  // scripts/soak sets the length through the environment, as it runs the soak by its test.
  cli.add_option("--attempts", attempts, "Stage attempts to play")
      ->envname("TWINORBS_SOAK_ATTEMPTS")
      ->check(CLI::PositiveNumber);
  cli.add_option("--seed", seed, "Seed of the drags, the choices and the ad networks");
  CLI11_PARSE(cli, argc, argv);

  const auto started = std::chrono::steady_clock::now();
  Soak soak(seed);
  long baseline = 0;
  for (int i = 1; i <= attempts; ++i) {
    if (!soak.Attempt()) return 1;
    if (i == kBaselineAttempt) {
      baseline = ResidentKilobytes();
      std::printf("soak: attempt %d: VmRSS %ld kB\n", i, baseline);
      std::fflush(stdout);
    }
  }
  const long end = ResidentKilobytes();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const Tally& t = soak.tally();
  std::printf("soak: %d attempts in %.0f s: VmRSS %ld kB at the end", attempts, seconds, end);
  if (baseline) std::printf(" (%+.1f %% from attempt %d)", 100.0 * (end - baseline) / baseline, kBaselineAttempt);
  std::printf(
      "\nsoak: %d cleared, %d failed, %d given up; %d restarts, %d returns to the title; video offer "
      "taken %d, declined %d; %d frames under a full-screen ad\n",
      t.cleared, t.failed, t.gaveUp, t.restarts, t.toTitle, t.offersTaken, t.offersDeclined, t.adFrames);

  bool ok = true;
  if (attempts >= kShortestMemoryCheck && end > baseline * (1 + kAllowedGrowth)) {
    std::printf("soak: FAILED: resident memory grew more than %.0f %% after attempt %d\n", 100 * kAllowedGrowth,
                kBaselineAttempt);
    ok = false;
  }
  // Hundreds of attempts always meet each of these; a run that did not was not a soak.
  if (attempts >= 300 &&
      (!t.failed || !t.restarts || !t.toTitle || !t.offersTaken || !t.offersDeclined || !t.adFrames)) {
    std::printf("soak: FAILED: the run missed fails, restarts, the title, either video offer answer or the ads\n");
    ok = false;
  }
  return ok ? 0 : 1;
}
