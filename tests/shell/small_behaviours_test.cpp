#include <gtest/gtest.h>

#include "platform/render.h"
#include "shell/DelayAni.h"
#include "shell/PlayBG.h"
#include "shell/main_scene.h"
#include "widgets/CustomButton.h"

namespace {

using test::MainScene;

class SmallBehaviours : public ::testing::Test, protected MainScene {
 protected:
  void SetUp() override { Boot(); }
};

TEST_F(SmallBehaviours, ACustomButtonIsSilentDuringATransitionButItsActionsStillRun) {
  auto& go = Screen("Canvas/Intro/BtnStart");
  auto* button = go.GetComponent<CustomButton>();
  ASSERT_NE(button, nullptr);
  int actions = 0, custom = 0;
  CustomButton* reported = nullptr;
  button->onClick.AddListener([&] { ++actions; });
  button->onCustomClick.AddListener([&](CustomButton* b) {
    ++custom;
    reported = b;
  });
  // Clears what Boot() left sounding, so that Sounding() lists only what the clicks start.
  SoundManager::Instance()->Stop();

  main->b_change = true;
  button->OnPointerClick({});
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(custom, 0);
  EXPECT_TRUE(Sounding().empty());

  main->b_change = false;
  button->OnPointerClick({});
  EXPECT_EQ(actions, 2);
  EXPECT_EQ(custom, 1);
  EXPECT_EQ(reported, button);
  EXPECT_EQ(Sounding(), std::vector<std::string>{"_ui_click_gamePlay"}) << "the scene sets the start button's sound";

  // With _NONE a click adds no sound. The Stop() removes the clip of the click before, which would
  // otherwise still be listed.
  button->mSound = SoundManager::_NONE;
  SoundManager::Instance()->Stop();
  button->OnPointerClick({});
  EXPECT_TRUE(Sounding().empty());
}

TEST_F(SmallBehaviours, TheBackgroundOfAHighGroupFallsBackToTheLastPicture) {
  auto* bg = main->mPlayBG.get();
  ASSERT_NE(bg, nullptr);
  // Group 12 must give the same picture as group 9, not ask for "bg/12".
  for (auto [group, picture] : {std::pair{0, "bg/0"}, {9, "bg/9"}, {12, "bg/9"}}) {
    bg->BGSet(group);
    EXPECT_EQ(bg->i->picture(), picture) << group;
    EXPECT_TRUE(bg->gameObject().activeSelf());
  }
}

TEST_F(SmallBehaviours, DelayAniHoldsItsAnimationForItsDelayThenPlaysIt) {
  engine::GameObject& go = game.engine().CreateObject("anim");
  auto& ani = go.AddComponent<engine::Animation>();
  ani.clip.length = 1;
  ani.clip.positionKeys = {{0, {0, 0, 0}}, {1, {10, 0, 0}}};
  auto& delay = go.AddComponent<DelayAni>();
  delay.delayTime = 1.0f;
  game.Step();
  EXPECT_FALSE(ani.isPlaying());
  // 0.95 s stays short of the 1.0 s delay, and the next 0.1 s passes it.
  game.StepSeconds(0.95f);
  EXPECT_FALSE(ani.isPlaying());
  game.StepSeconds(0.1f);
  EXPECT_TRUE(ani.isPlaying());
}

}  // namespace

namespace {

// A game left for another window says it is paused, over whatever screen it was on, and
// says nothing once the player is back.
TEST(PauseOverlay, ShowsWhileThePlayerIsInAnotherWindowOverTheTitleAndOverPlay) {
  MainScene s;
  s.Boot();
  s.game.Step(2);
  for (bool inPlay : {false, true}) {
    SCOPED_TRACE(inPlay ? "in play" : "at the title");
    if (inPlay) {
      s.Tap("Canvas/Intro/BtnStart");
      ASSERT_TRUE(s.StepUntil([&] { return s.game.engine().GetScene("1-1") != nullptr; }, 2));
      s.game.Step(2);
    }
    EXPECT_FALSE(s.Active("Canvas/Paused/Shown"));
    s.game.engine().input().SetInBackground(true);
    s.game.engine().Frame(0);  // time stands still while the player is away
    EXPECT_TRUE(s.Active("Canvas/Paused/Shown"));
    EXPECT_EQ(s.Screen("Canvas/Paused/Shown/Text").GetComponent<ui::Text>()->text(), "Paused");
    s.game.engine().input().SetInBackground(false);
    s.game.Step();
    EXPECT_FALSE(s.Active("Canvas/Paused/Shown"));
  }
}

}  // namespace
