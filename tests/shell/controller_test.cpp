#include <gtest/gtest.h>

#include "ads/AdControll.h"
#include "common/stages.h"
#include "shell/PlayBG.h"
#include "shell/main_scene.h"

namespace {

using test::MainScene;

class Controller : public ::testing::Test, protected MainScene {};

TEST_F(Controller, AFirstRunWritesProgressShowsTheTitleAndStartsTheMusic) {
  Boot();
  // The default of -1 tells a key that was never written from a stored 1.
  EXPECT_EQ(game.store().GetInt("clearStage", -1), 1) << "written back at once";
  EXPECT_GE(game.store().flushCount(), 1);
  EXPECT_TRUE(main->b_Sound_BGM);
  EXPECT_TRUE(main->b_Sound_EFF);
  EXPECT_EQ(main->nowStage, 1);
  EXPECT_EQ(main->mSTATE(), UIMain::_INTRO);
  EXPECT_TRUE(Active("Canvas/Intro"));
  for (const char* hidden : {"Canvas/SelectStage", "Canvas/Play", "Canvas/Option", "Canvas/Banner"})
    EXPECT_FALSE(Active(hidden)) << hidden;
  EXPECT_EQ(Sounding(), std::vector<std::string>{"_Main"});
  EXPECT_EQ(main->g_preMenuUI.get(), &Screen("Canvas/Intro"));
}

TEST_F(Controller, StoredProgressAndSwitchesAreReadBack) {
  struct Case {
    int stored;
    const char* bgm;
    const char* eff;
    int clearStage;
    bool music, effects;
    bool logged;
  };
  const Case cases[] = {
      {37, "False", "true", 37, false, true, false}, {100, "FALSE", "TrUe", 100, false, true, false},
      {250, "True", "True", 100, true, true, true},  // a hand-edited store: clamped
      {-3, "True", "False", 1, true, false, true},   {5, "yes", "True", 5, true, true, true},  // not a switch text: on
  };
  for (const Case& c : cases) {
    MainScene s;
    s.game.store().SetInt("clearStage", c.stored);
    s.game.store().SetString("b_Sound_BGM", c.bgm);
    s.game.store().SetString("b_Sound_EFF", c.eff);
    s.Boot();
    // Progress is held within 1 to 100 and the held value goes back to the store: 250 becomes 100
    // and -3 becomes 1.
    EXPECT_EQ(s.main->clearStage(), c.clearStage) << c.stored;
    EXPECT_EQ(s.game.store().GetInt("clearStage"), c.clearStage) << c.stored;
    EXPECT_EQ(s.main->nowStage, c.clearStage);
    EXPECT_EQ(s.main->b_Sound_BGM, c.music) << c.bgm;
    EXPECT_EQ(s.main->b_Sound_EFF, c.effects) << c.eff;
    // A line is logged for a number out of range or an unknown switch text; odd capitals such as
    // "TrUe" are accepted without one.
    EXPECT_EQ(s.game.log().Contains("UIMain: stored"), c.logged) << c.stored << " " << c.bgm;
    EXPECT_EQ(!s.Sounding().empty(), c.music) << "music only when it is on";
  }
}

// Made with the title, so the ad networks' start never lands in a frame of the menus.
TEST_F(Controller, TheAdControllerIsMadeWithTheTitleLongBeforeTheFirstBanner) {
  Boot();
  AdControll* made = engine::FindObjectOfType<AdControll>();
  ASSERT_NE(made, nullptr);
  EXPECT_LT(game.engine().time(), 1.0);
  EXPECT_FALSE(made->b_BannerShow);
  EXPECT_FALSE(main->b_AdControll);
}

TEST_F(Controller, TheFirstBannerIsAskedForOnceJustPastFiveSeconds) {
  Boot();
  AdControll* ads = AdControll::I();
  while (!main->b_AdControll) {
    ASSERT_FALSE(ads->b_BannerShow);
    ASSERT_LT(game.engine().time(), 6.0);
    game.Step();
  }
  EXPECT_TRUE(ads->b_BannerShow);
  EXPECT_GT(main->adTime, 5.0f);
  EXPECT_LE(main->adTime - app::HeadlessGame::kFrameStep, 5.0f);
  float stopped = main->adTime;
  ads->BannerHide();
  game.StepSeconds(10);
  EXPECT_EQ(main->adTime, stopped);
  EXPECT_FALSE(ads->b_BannerShow) << "asked for once only";
}

TEST_F(Controller, EnteringPlayLoadsTheStageAdditivelyAndShowsItsBackground) {
  struct Case {
    int stage;
    const char* picture;
  };
  // The rows sit on the edges of the groups of ten: (10 - 1) / 10 is 0, (11 - 1) / 10 is 1 and
  // (100 - 1) / 10 is 9.
  for (Case c : {Case{1, "bg/0"}, Case{10, "bg/0"}, Case{11, "bg/1"}, Case{100, "bg/9"}}) {
    MainScene s;
    s.AddPlaceholderStage(c.stage);
    s.Boot();
    s.main->nowStage = c.stage;
    s.main->mSTATE(UIMain::_PLAY);
    EXPECT_TRUE(s.Active("Canvas/Play")) << "shown in the same frame";
    EXPECT_FALSE(s.Active("Canvas/Intro"));
    EXPECT_FALSE(s.Active("Canvas/ParticleEffect"));
    EXPECT_TRUE(s.Active("BackCanvas/PlayBG"));
    EXPECT_EQ(s.Screen("BackCanvas/PlayBG").GetComponent<ui::Image>()->picture(), c.picture) << c.stage;
    // The screens change within the mSTATE call, while the stage scene is looked for only after a
    // frame has run.
    s.game.Step();
    EXPECT_NE(s.game.engine().GetScene("1-" + std::to_string(c.stage)), nullptr);
    EXPECT_NE(s.game.engine().GetScene("main"), nullptr) << "loaded on top of the main scene";
    EXPECT_EQ(s.main->mSTATE(), UIMain::_PLAY);
  }
}

TEST_F(Controller, LeavingPlayShowsTheTitleAtOnceAtTheOrigin) {
  AddPlaceholderStage(1);
  Boot();
  main->mSTATE(UIMain::_PLAY);
  game.Step();
  // Moved away from the origin first, so that finding it at 0,0 proves the state change put it
  // back.
  Rect("Canvas/Intro").SetAnchoredPosition({0, 2000});
  main->mSTATE(UIMain::_INTRO);
  EXPECT_TRUE(Active("Canvas/Intro"));
  EXPECT_EQ(At("Canvas/Intro"), (engine::Vector2{0, 0}));
  EXPECT_FALSE(Active("Canvas/Play"));
  EXPECT_FALSE(main->b_change) << "no transition";
  EXPECT_TRUE(Active("Canvas/ParticleEffect"));
  EXPECT_FALSE(Active("BackCanvas/PlayBG"));
  EXPECT_TRUE(AdControll::I()->b_BannerShow);
}

TEST_F(Controller, AnUndefinedStateReshowsTheCurrentScreenAndIsStored) {
  // Counts the hiding and showing, which Active alone would miss: the title is active both before
  // and after the change.
  struct Watcher : engine::Behaviour {
    int enables = 0, disables = 0;
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
  };
  engine::RegisterComponent<Watcher>("Watcher");
  Boot();
  auto& w = Screen("Canvas/Intro").AddComponent<Watcher>();
  main->mSTATE(static_cast<UIMain::STATE>(7));
  EXPECT_EQ(w.disables, 1);
  EXPECT_EQ(w.enables, 2);  // once when added, once when shown again
  EXPECT_TRUE(Active("Canvas/Intro"));
  EXPECT_EQ(static_cast<int>(main->mSTATE()), 7);
}

TEST_F(Controller, TempLoadEntersPlayWithoutLoadingAnything) {
  Boot();
  main->TempLoad();
  EXPECT_EQ(main->mSTATE(), UIMain::_PLAY);
  EXPECT_FALSE(Active("Canvas/Intro"));
  EXPECT_TRUE(Active("Canvas/Play"));
  // Entering through mSTATE(_PLAY) hides this object, so finding it active shows that TempLoad
  // takes a different way in.
  EXPECT_TRUE(Active("Canvas/ParticleEffect")) << "kept as it was";
  game.Step();
  EXPECT_EQ(game.engine().scenes().size(), 2u) << "main and the kept-alive objects only";
}

TEST_F(Controller, ClearStageIsWrittenAndFlushedByItsSetter) {
  Boot();
  int before = game.store().flushCount();
  main->clearStage(8);
  EXPECT_EQ(game.store().GetInt("clearStage"), 8);
  // Compared with the count after Boot, since starting up already flushes the store.
  EXPECT_EQ(game.store().flushCount(), before + 1);
  EXPECT_EQ(main->clearStage(), 8);
}

}  // namespace
