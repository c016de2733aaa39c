// Progress the player can see: a check on every cleared stage's button, and "N / 100" on the
// title, from the store and from clears played through.
#include <gtest/gtest.h>

#include <string>

#include "common/stages.h"
#include "shell/PlayUI.h"
#include "shell/main_scene.h"

namespace {

using test::MainScene;

std::string TitleCount(const MainScene& s) {
  return s.Screen("Canvas/Intro/Progress").GetComponent<ui::Text>()->text();
}

// The stage buttons whose check is up, in stage order.
std::vector<int> CheckedStages(const MainScene& s) {
  std::vector<int> out;
  engine::Transform& content = s.Screen("Canvas/SelectStage/Scroll/Content").transform();
  for (std::size_t page = 0; page < content.childCount(); ++page) {
    engine::Transform& buttons = content.GetChild(page);
    for (std::size_t b = 0; b < 10 && b < buttons.childCount(); ++b)
      for (engine::Transform* child : buttons.GetChild(b).children())
        if (child->gameObject().name() == "Cleared" && child->gameObject().activeSelf())
          out.push_back(static_cast<int>(page * 10 + b + 1));
  }
  return out;
}

std::vector<int> UpTo(int n) {
  std::vector<int> out;
  for (int k = 1; k <= n; ++k) out.push_back(k);
  return out;
}

void OpenStageSelect(MainScene& s) {
  s.Tap("Canvas/Intro/Btn_SelectStage");
  s.game.StepSeconds(0.6f);
  ASSERT_EQ(s.main->mSTATE(), UIMain::_SELECTSTAGE);
}

TEST(Progress, TheTitleCountsAndTheStageButtonsMarkTheStagesClearedSoFar) {
  struct Case {
    int clearStage;
    bool lastCleared;
    int cleared;
  };
  for (Case c : {Case{1, false, 0}, Case{13, false, 12}, Case{100, false, 99}, Case{100, true, 100}}) {
    SCOPED_TRACE(c.clearStage);
    MainScene s;
    s.game.store().SetInt("clearStage", c.clearStage);
    if (c.lastCleared) s.game.store().SetInt("lastStageCleared", 1);
    s.Boot();
    s.game.Step(2);
    EXPECT_EQ(TitleCount(s), std::to_string(c.cleared) + " / 100");
    ASSERT_NO_FATAL_FAILURE(OpenStageSelect(s));
    EXPECT_EQ(CheckedStages(s), UpTo(c.cleared));
  }
}

TEST(Progress, AClearPlayedThroughIsCountedAndMarked) {
  MainScene s;
  s.Boot();
  s.game.Step(2);
  EXPECT_EQ(TitleCount(s), "0 / 100");
  s.Tap("Canvas/Intro/BtnStart");
  ASSERT_TRUE(s.StepUntil([&] { return s.game.engine().GetScene("1-1") != nullptr; }, 2));
  s.game.Step(2);
  s.PlaySolution(1);
  ASSERT_TRUE(s.StepUntil([&] { return s.main->mPlay->outcome() == PlayUI::Outcome::Cleared; }, 15));
  ASSERT_TRUE(s.StepUntil([&] { return s.game.engine().GetScene("1-2") != nullptr; }, 3)) << "the advance";
  s.game.Step(2);
  s.Tap("Canvas/Play/Btn_Menu");
  ASSERT_TRUE(s.StepUntil([&] { return s.main->mSTATE() == UIMain::_INTRO; }, 2));
  s.game.StepSeconds(0.6f);
  EXPECT_EQ(TitleCount(s), "1 / 100");
  ASSERT_NO_FATAL_FAILURE(OpenStageSelect(s));
  EXPECT_EQ(CheckedStages(s), UpTo(1));
}

// The best stage stays at the last one once it is reached, so the last stage's own clear
// is what counts it.
TEST(Progress, ClearingTheLastStageCountsAllOfThem) {
  MainScene s;
  s.game.store().SetInt("clearStage", stages::kLastStage);
  s.Boot();
  s.game.Step(2);
  EXPECT_EQ(TitleCount(s), "99 / 100");
  s.Tap("Canvas/Intro/BtnStart");
  ASSERT_TRUE(s.StepUntil([&] { return s.game.engine().GetScene("1-100") != nullptr; }, 2));
  s.game.Step(2);
  s.PlaySolution(stages::kLastStage);
  ASSERT_TRUE(s.StepUntil([&] { return s.main->mPlay->outcome() == PlayUI::Outcome::Cleared; }, 15));
  ASSERT_TRUE(s.StepUntil([&] { return s.main->mSTATE() == UIMain::_INTRO; }, 5)) << "back to the title";
  s.game.StepSeconds(0.6f);
  EXPECT_EQ(TitleCount(s), "100 / 100");
  EXPECT_EQ(s.game.store().GetInt("lastStageCleared"), 1);
  ASSERT_NO_FATAL_FAILURE(OpenStageSelect(s));
  EXPECT_EQ(CheckedStages(s), UpTo(100));
}

}  // namespace
