// Play reaches the game around it only through its seam: with a fake controller in the
// shell's place and no main scene, a stage reads the breaking item from it and tells it
// how the stage ended.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/headless_game.h"
#include "gameplay/PlayerFire.h"
#include "gameplay/play_context.h"
#include "gameplay/stage_builder.h"
#include "platform/physics.h"

namespace {

using engine::Vector3;
using play_context::FailReason;

class FakeController final : public play_context::Controller {
 public:
  bool PassItemOn() const override { return passItem; }
  bool VideoItemOn() const override { return false; }
  bool VideoOfferShown() const override { return false; }
  bool Playing() const override { return true; }
  void PlayStage(int) override {}
  void BackToTitle() override {}
  void MainSceneUnderStage(std::optional<int>) override {}
  void StageFailed(FailReason why) override { failed.push_back(why); }
  void StageCleared(const play_context::FusionSeen&) override { ++cleared; }
  bool FailShown() const override { return !failed.empty(); }

  bool passItem = false;
  std::vector<FailReason> failed;
  int cleared = 0;
};

FakeController* fake = nullptr;

class ControllerSeam : public ::testing::Test {
 protected:
  ControllerSeam() {
    fake = &controller;
    shells_ = play_context::ControllerSeam::Install([]() -> play_context::Controller* { return fake; });
  }
  ~ControllerSeam() override {
    play_context::ControllerSeam::Install(shells_);
    fake = nullptr;
  }

  // The stage alone, sent off at once: the left ball flies right at `speed`.
  void Play(test::StageBuilder& stage, float speed) {
    stage.Ball("Left", {-6, 0, 0});
    stage.Ball("Right", {6, 0, 0});
    game.engine().AddSceneSource("1-1", stage.Text());
    game.LoadScene("1-1");
    game.StepSeconds(0.02f);
    PlayerFire* left = Ball("Left");
    ASSERT_NE(left, nullptr);
    left->mSTATE(PlayerFire::_FIRE);
    left->mRigidbody->SetVelocity({speed, 0, 0});
    game.StepSeconds(1.5f);
  }

  PlayerFire* Ball(const char* name) {
    engine::Scene* scene = game.engine().GetScene("1-1");
    engine::GameObject* go = scene ? scene->Find(name) : nullptr;
    return go ? go->GetComponent<PlayerFire>() : nullptr;
  }

  FakeController controller;
  app::HeadlessGame game;

 private:
  play_context::ControllerSeam::Finder shells_ = nullptr;
};

TEST_F(ControllerSeam, HearsOfTheFusion) {
  test::StageBuilder stage;
  Play(stage, 8);
  EXPECT_EQ(controller.cleared, 1);
  EXPECT_TRUE(controller.failed.empty());
}

TEST_F(ControllerSeam, HearsWhyTheStageWasLost) {
  test::StageBuilder stage;
  stage.Piece("Deadly", Landmark::_DIE, {0, 0, 0}, {1, 4, 1});
  Play(stage, 8);
  EXPECT_EQ(controller.failed, std::vector<FailReason>{FailReason::DeadlyZone});
  EXPECT_EQ(controller.cleared, 0);
}

// Its breaking item, not the shell's, decides: the ball breaks through the wall to the
// other ball.
TEST_F(ControllerSeam, ItsBreakingItemLetsTheBallThroughAWall) {
  controller.passItem = true;
  test::StageBuilder stage;
  stage.Piece("Wall", Landmark::_NONE, {0, 0, 0}, {1, 4, 1});
  Play(stage, 8);
  EXPECT_EQ(controller.cleared, 1);
}

}  // namespace
