// End to end: six fails open the video offer, the player watches, the game stands still
// while the simulated network's video runs, and the payout grants both reward items.
#include <gtest/gtest.h>

#include "ad_fixture.h"
#include "gameplay/InGameManager.h"
#include "gameplay/PlayerFire.h"
#include "gameplay/TrajectorySimulation.h"
#include "platform/camera.h"
#include "platform/render.h"
#include "shell/PlayUI.h"
#include "shell/UIMain.h"
#include "shell/VideoUI.h"

namespace {

bool StageLoaded(AdFixture& f) { return f.game.engine().GetScene("1-1") != nullptr && InGameManager::Instance(); }

bool FramesUntil(AdFixture& f, const std::function<bool()>& done, float seconds) {
  for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
    if (done()) return true;
    f.Frames();
  }
  return done();
}

TEST(VideoOfferScenario, SixFailsThenAWatchedVideoGrantsBothRewardItems) {
  // VideoNet is the only source: the interstitial of the fourth restart finds nothing.
  AdFixture f(Networks{.admob = false, .tapjoy = false, .videoNet = true}, /*withMainScene=*/true);
  UIMain* main = UIMain::Instance();
  ASSERT_NE(main, nullptr);
  f.Seconds(1.0f);
  main->nowStage = 1;
  main->mSTATE(UIMain::_PLAY);
  ASSERT_TRUE(FramesUntil(
      f, [&] { return StageLoaded(f); }, 3));
  PlayUI& play = *main->mPlay;

  // Each fail as the stage manager reports it; the offer waits for the sixth.
  for (int fail = 1; fail <= 6; ++fail) {
    SCOPED_TRACE("fail " + std::to_string(fail));
    EXPECT_FALSE(main->mVideoUI->gameObject().activeInHierarchy());
    play.Fail();
    f.Seconds(0.6f);
  }
  f.Seconds(1.0f);
  ASSERT_TRUE(main->mVideoUI->gameObject().activeInHierarchy());
  EXPECT_FALSE(main->b_videoItem);

  main->mVideoUI->Btn_Video->onClick.Invoke();
  f.Seconds(1.0f);
  EXPECT_EQ(f.timeScale(), 0.0f) << "the game stands still while the video runs";
  EXPECT_FALSE(main->b_videoItem);

  f.Seconds(5.0f);
  EXPECT_EQ(f.Logged("OnAdsShowResultCallBack Finished"), 1);
  EXPECT_EQ(f.timeScale(), 1.0f);
  EXPECT_TRUE(main->b_videoItem);
  EXPECT_TRUE(main->b_PassItem);

  // The balls of the stage loaded by the watch light their reward mark.
  InGameManager* manager = InGameManager::Instance();
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(manager->mPlayerFire.size(), 2u);
  for (auto& ball : manager->mPlayerFire) {
    ASSERT_TRUE(ball);
    ASSERT_TRUE(ball->g_itemEff);
    EXPECT_TRUE(ball->g_itemEff->activeSelf());
  }

  // Aiming now draws the second line, twice as far as the normal one.
  engine::Camera* camera = engine::Camera::FindByObjectName("Main Camera");
  ASSERT_NE(camera, nullptr);
  PlayerFire& ball = *manager->mPlayerFire[0];
  engine::Vector3 at = camera->WorldToScreenPoint(ball.transform().position());
  f.game.Touch(0, engine::TouchPhase::Began, {at.x, at.y});
  f.Frames();
  f.game.Touch(0, engine::TouchPhase::Moved, {at.x + 60, at.y + 20});  // a short pull: no piece in reach
  f.Frames(3);
  auto* aim = engine::FindObjectOfType<TrajectorySimulation>();
  ASSERT_NE(aim, nullptr);
  auto length = [](const engine::LineRenderer& line) {
    float total = 0;
    for (int i = 1; i < line.positionCount(); ++i)
      total += math::Distance(line.GetPosition(i - 1), line.GetPosition(i));
    return total;
  };
  // Ball 0's lines sit in slot 0 of both arrays.
  ASSERT_TRUE(aim->sightLineArr[0] && aim->videoSightLineArr[0]);
  float normal = length(*aim->sightLineArr[0]);
  float video = length(*aim->videoSightLineArr[0]);
  ASSERT_GT(normal, 1.0f);
  EXPECT_NEAR(video / normal, 2.0f, 0.05f) << normal << " and " << video;
}

}  // namespace
