// The options screen's game-services controls, tapped as a player does: the sign-in switch
// (signing in, a failed sign-in, taps while one is pending, signing out) and the
// achievements button, signed in and signed out.
#include <gtest/gtest.h>

#include <set>

#include "app/game.h"
#include "shell/OptionUI.h"
#include "shell/main_scene.h"
#include "support/table_rows.h"

namespace {

using test::MainScene;

constexpr const char* kSwitch = "Canvas/Option/Panel/toggle_Login";
constexpr const char* kAchievements = "Canvas/Option/Panel/Btn_Achievement";
constexpr float kBannerHeight = 120;  // the banner strip along the bottom edge

class OptionsServices : public ::testing::Test, protected MainScene {
 protected:
  // Boots over a platform whose sign-in at start answers `signedInAtStart`, lets it answer
  // and opens the options screen.
  void OpenOptions(bool signedInAtStart) {
    engine::sim::GameServicesSim::Settings settings = app::GamesPlatformSettings();
    settings.signInSucceeds = signedInAtStart;
    platform = engine::sim::GameServicesSim::Install(game.engine(), std::make_shared<engine::MemoryStore>(), settings);
    Boot();
    game.StepSeconds(1);
    ASSERT_EQ(platform->IsSignedIn(), signedInAtStart);
    Tap("Canvas/Intro/Btn_Option");
    game.StepSeconds(0.6f);
    ASSERT_EQ(main->mSTATE(), UIMain::_OPTION);
    clicks.clear();
    game.log().Clear();
  }
  OptionUI& Options() const { return *Screen("Canvas/Option").GetComponent<OptionUI>(); }
  ui::Toggle& LoginSwitch() const { return *Screen(kSwitch).GetComponent<ui::Toggle>(); }

  // Taps like MainScene::Tap and then runs `frames` more, noting every click that sounds.
  void TapAndRun(const char* path, int frames = 0) {
    Tap(path);
    NoteClicks();
    Run(frames);
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      game.Step();
      NoteClicks();
    }
  }
  void NoteClicks() {
    for (const auto& [voice, state] : game.audio().voices())
      if (state.clip->name == "_ui_click_basic") clicks.insert(voice);
  }

  std::shared_ptr<engine::sim::GameServicesSim> platform;
  std::set<engine::audio::Output::Voice> clicks;  // the click voices started since the screen opened
};

struct SwitchCase {
  const char* label;
  bool signedInBefore;
  bool signInSucceeds;  // what a sign-in from the switch answers
  int taps;             // quick taps on the switch, all before any answer
  bool signedInAfter;
  int signIns;  // sign-ins the switch started
  int clicks;
  const char* logged;  // the switch's answer line, or "" for none
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.label; }

class SignInSwitch : public OptionsServices, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SignInSwitch, FollowsThePlatformsAnswer) {
  const SwitchCase& c = GetParam();
  OpenOptions(c.signedInBefore);
  EXPECT_EQ(LoginSwitch().isOn(), !c.signedInBefore) << "on while signed out";
  platform->SetSignInSucceeds(c.signInSucceeds);
  const int attemptsBefore = platform->signInAttempts();
  const auto storedBefore = game.store().entries();

  for (int i = 0; i < c.taps; ++i) {
    TapAndRun(kSwitch);
    EXPECT_EQ(Options().b_logining, c.signIns > 0) << "tap " << i;
  }
  Run(60);  // the platform answers

  EXPECT_EQ(platform->IsSignedIn(), c.signedInAfter);
  EXPECT_EQ(LoginSwitch().isOn(), !c.signedInAfter);
  EXPECT_FALSE(Options().b_logining);
  EXPECT_EQ(platform->signInAttempts() - attemptsBefore, c.signIns);
  EXPECT_EQ(static_cast<int>(clicks.size()), c.clicks);
  const std::string logged = c.logged;
  EXPECT_EQ(game.log().Count("Login "), logged.empty() ? 0 : 1);
  if (!logged.empty()) {
    EXPECT_EQ(game.log().Count(logged), 1);
  }
  EXPECT_EQ(game.store().entries(), storedBefore) << "the sign-in is the platform's to keep";
  EXPECT_EQ(main->mSTATE(), UIMain::_OPTION);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SignInSwitch,
    ::testing::Values(SwitchCase{"SignedOutSignsIn", false, true, 1, true, 1, 1, "Login True"},
                      // The answer turns the switch back on, which runs its action once more:
                      // a second click, stopped by the pending sign-in.
                      SwitchCase{"AFailedSignInTurnsTheSwitchBackOn", false, false, 1, false, 1, 2, "Login False"},
                      SwitchCase{"TwoMoreTapsWhilePendingOnlyClick", false, true, 3, true, 1, 3, "Login True"},
                      // Turned back while pending: the answer turns it off again, and that
                      // change only clicks; it does not sign the player straight out.
                      SwitchCase{"TurnedBackWhilePendingStillSignsIn", false, true, 2, true, 1, 3, "Login True"},
                      SwitchCase{"SignedInSignsOut", true, true, 1, false, 0, 1, ""}),
    test::ByLabel());

struct AchievementsCase {
  const char* label;
  bool signedIn;
  bool opens;
};

void PrintTo(const AchievementsCase& c, std::ostream* os) { *os << c.label; }

class AchievementsButton : public OptionsServices, public ::testing::WithParamInterface<AchievementsCase> {};

TEST_P(AchievementsButton, ClicksAndAsksThePlatformForItsScreen) {
  const AchievementsCase& c = GetParam();
  OpenOptions(c.signedIn);
  const int attemptsBefore = platform->signInAttempts();
  TapAndRun(kAchievements, 2);
  EXPECT_EQ(clicks.size(), 1u);
  EXPECT_EQ(platform->achievementsScreenOpen(), c.opens);
  engine::GameObject* lastRow = game.engine().Find("AchievementsScreen/Panel/Row9/Name");
  ASSERT_EQ(lastRow != nullptr, c.opens);
  if (lastRow) {
    EXPECT_EQ(lastRow->GetComponent<ui::Text>()->text(), "100 Star");
    // The whole list stays above the banner strip along the bottom edge.
    engine::GameObject& panel = *game.engine().Find("AchievementsScreen/Panel");
    const float bottom =
        panel.transform().position().y - dynamic_cast<ui::RectTransform&>(panel.transform()).size().y / 2;
    EXPECT_GT(bottom, kBannerHeight);
  }
  // Signed out the platform opens nothing, and the button starts no sign-in of its own.
  EXPECT_EQ(platform->signInAttempts(), attemptsBefore);
  EXPECT_FALSE(Options().b_logining);
  EXPECT_EQ(main->mSTATE(), UIMain::_OPTION);
  EXPECT_TRUE(Active("Canvas/Option"));
}

INSTANTIATE_TEST_SUITE_P(Cases, AchievementsButton,
                         ::testing::Values(AchievementsCase{"SignedIn", true, true},
                                           AchievementsCase{"SignedOut", false, false}),
                         test::ByLabel());

}  // namespace
