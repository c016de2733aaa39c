#include <gtest/gtest.h>

#include "shell/main_scene.h"

namespace {

using S = SoundManager;
using test::MainScene;

class Sounds : public ::testing::Test, protected MainScene {
 protected:
  void SetUp() override { Boot(); }
  SoundManager& sound() { return *SoundManager::Instance(); }
  // Counts exact name matches, so a clip started twice gives 2 instead of merely being present.
  int Count(const std::string& clip) {
    auto all = Sounding();
    return static_cast<int>(std::count(all.begin(), all.end(), clip));
  }
};

// A request made before the manager has its sources is dropped, so the wrong set-up order would
// leave _Main missing here.
TEST_F(Sounds, TheManagerIsSetUpBeforeTheControllerSoTheFirstMusicIsHeard) {
  EXPECT_EQ(sound().sources().size(), 3u);
  EXPECT_EQ(sound().soundDic.size(), 19u);
  EXPECT_EQ(Sounding(), std::vector<std::string>{"_Main"});
  EXPECT_EQ(engine::Current().GetScene("main")->Find("SoundManager"), nullptr) << "kept alive outside the scene";
}

TEST_F(Sounds, RequestingTheSameMusicAgainDoesNotStartASecondCopy) {
  sound().Play(S::_Main, true);
  sound().Play(S::_Main, true);
  EXPECT_EQ(Count("_Main"), 1);
}

TEST_F(Sounds, EachSwitchGatesItsOwnKind) {
  struct Case {
    bool music, effects;
    int mainAfterRestart, shoot;
  };
  for (Case c : {Case{true, true, 1, 1}, Case{false, true, 0, 1}, Case{true, false, 1, 0}, Case{false, false, 0, 0}}) {
    // Without this, the _Main started by the first case would still sound in the second, which
    // expects 0.
    sound().Stop();
    game.Step();
    main->b_Sound_BGM = c.music;
    main->b_Sound_EFF = c.effects;
    sound().Play(S::_Main, true);
    sound().Play(S::_shoot, false);
    EXPECT_EQ(Count("_Main"), c.mainAfterRestart) << c.music << c.effects;
    EXPECT_EQ(Count("_shoot"), c.shoot) << c.music << c.effects;
  }
}

TEST_F(Sounds, ThePoolGrowsByOneWhenEverySourceIsBusyAndReusesFinishedOnes) {
  // _Main holds one source, so these two effects fill the pool of three without growing it.
  sound().Play(S::_fusion, false);
  sound().Play(S::_die, false);
  EXPECT_EQ(sound().sources().size(), 3u);
  sound().Play(S::_shoot, false);  // music and two effects sound: a fourth source
  EXPECT_EQ(sound().sources().size(), 4u);
  EXPECT_EQ(Count("_shoot"), 1);
  game.StepSeconds(3);  // the effects have ended; the music loops on
  EXPECT_EQ(Sounding(), std::vector<std::string>{"_Main"});
  // Music plus three effects need exactly four sources, so failing to reuse one would add a fifth.
  sound().Play(S::_hit_none, false);
  sound().Play(S::_hit_bounce, false);
  sound().Play(S::_hit_stick, false);
  EXPECT_EQ(sound().sources().size(), 4u) << "finished sources are reused";
}

TEST_F(Sounds, StopSilencesEffectsToo) {
  sound().Play(S::_fusion, false);
  sound().Stop();
  EXPECT_TRUE(Sounding().empty());
}

TEST_F(Sounds, AnotherLoopedClipPlaysBesideTheMusic) {
  sound().Play(S::_hit_none, true);
  EXPECT_EQ(Count("_Main"), 1);
  EXPECT_EQ(Count("_hit_none"), 1);
}

TEST_F(Sounds, ASecondManagerBroughtInByASceneRemovesItself) {
  SoundManager* first = SoundManager::Instance();
  game.engine().AddSceneSource(
      "more", R"({"objects": [ {"name": "SoundManager2", "components": [ {"type": "SoundManager"} ]} ]})");
  // Additive loading keeps the first manager alive beside the new one, and the Step() gives the
  // newcomer a frame to remove itself.
  game.LoadScene("more", engine::LoadSceneMode::Additive);
  game.Step();
  EXPECT_EQ(SoundManager::Instance(), first);
  EXPECT_EQ(game.engine().FindObjectsOfType<SoundManager>().size(), 1u);
  EXPECT_EQ(Count("_Main"), 1);
}

TEST(SoundsWithoutSetUp, ARequestBeforeTheFirstFrameDoesNothing) {
  app::HeadlessGame game;
  auto& sm = game.engine().CreateObject("sm").AddComponent<SoundManager>();
  sm.Play(S::_shoot, false);
  EXPECT_TRUE(sm.sources().empty());
  EXPECT_TRUE(game.audio().voices().empty());
}

}  // namespace
