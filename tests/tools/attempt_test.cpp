// Launch plans become drags on the balls, and an attempt forked from a waiting stage ends
// as the same plan played on a fresh game does: the search's shortcut must not change
// which plans clear.
#include <cmath>

#include <gtest/gtest.h>

#include "stagetool/attempt.h"
#include "stagetool/solver.h"
#include "support/table_rows.h"

namespace {

using stagetool::Launch;

TEST(Drags, PullAwayFromTheFlightAndKeepFrameOrder) {
  stagetool::BallScreens balls = {engine::Vector2{500, 300}, engine::Vector2{1400, 300}};
  // Ball 2 to the left, launched first; ball 1 straight up, let go later.
  std::vector<app::ReplayEvent> events = stagetool::DragsFor({{1, 180, 200, 10}, {0, 90, 100, 40}}, balls);
  ASSERT_EQ(events.size(), 9u);
  EXPECT_EQ(events[0].event.kind, engine::InputEvent::Kind::Screen);
  for (std::size_t i = 1; i < events.size(); ++i) EXPECT_LE(events[i - 1].frame, events[i].frame);

  const engine::Touch& grab = events[1].event.touch;
  const engine::Touch& letGo = events[4].event.touch;
  EXPECT_EQ(events[1].frame, 10u);
  EXPECT_EQ(grab.phase, engine::TouchPhase::Began);
  EXPECT_FLOAT_EQ(grab.position.x, 1400);
  EXPECT_EQ(letGo.phase, engine::TouchPhase::Ended);
  EXPECT_EQ(events[4].frame, 10u + stagetool::kDragFrames);
  EXPECT_FLOAT_EQ(letGo.position.x, 1600);  // pulled right to fly left
  EXPECT_FLOAT_EQ(letGo.position.y, 300);
  EXPECT_FLOAT_EQ(events[8].event.touch.position.y, 200);  // pulled down to fly up
}

TEST(RandomPlans, AreTheSameForTheSameNumbersAndStayInRange) {
  bool twoBalls = false, oneBall = false;
  for (std::uint64_t i = 0; i < 200; ++i) {
    std::vector<Launch> plan = stagetool::RandomPlan(3, i);
    std::vector<Launch> again = stagetool::RandomPlan(3, i);
    ASSERT_EQ(plan.size(), again.size());
    for (std::size_t k = 0; k < plan.size(); ++k) {
      EXPECT_EQ(plan[k].ball, again[k].ball);
      EXPECT_EQ(plan[k].angleDegrees, again[k].angleDegrees);
      EXPECT_EQ(plan[k].dragPixels, again[k].dragPixels);
      EXPECT_GE(plan[k].angleDegrees, 0);
      EXPECT_LT(plan[k].angleDegrees, 360);
    }
    if (plan.size() == 2) {
      twoBalls = true;
      EXPECT_NE(plan[0].ball, plan[1].ball);
      EXPECT_GT(plan[1].frame, plan[0].frame + stagetool::kDragFrames);
    } else {
      oneBall = true;
    }
  }
  EXPECT_TRUE(oneBall && twoBalls);
  EXPECT_NE(stagetool::RandomPlan(3, 0)[0].angleDegrees, stagetool::RandomPlan(4, 0)[0].angleDegrees);
}

struct PlanCase {
  std::string label;
  std::vector<Launch> plan;
  PlayUI::Outcome expected;
};

class ForkedAttempt : public ::testing::TestWithParam<PlanCase> {};

// Stage 1-1 has the two balls facing each other across open space.
TEST_P(ForkedAttempt, EndsAsOnAFreshGame) {
  std::string error;
  auto balls = stagetool::FindBalls(1, TWINORBS_ASSET_DIR, error);
  ASSERT_TRUE(balls) << error;
  std::vector<app::ReplayEvent> events = stagetool::DragsFor(GetParam().plan, *balls);
  int budget = stagetool::FrameBudget(events);

  stagetool::AttemptResult fresh = stagetool::PlayAttempt(1, TWINORBS_ASSET_DIR, events, budget);
  EXPECT_EQ(fresh.outcome, GetParam().expected) << "after " << fresh.frames << " frames";
  stagetool::WaitingStage waiting(1, TWINORBS_ASSET_DIR);
  EXPECT_EQ(waiting.PlayForked(events, budget), fresh.outcome);
  // The waiting game is left as it was: the same plan again ends the same.
  EXPECT_EQ(waiting.PlayForked(events, budget), fresh.outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Plans, ForkedAttempt,
    ::testing::Values(PlanCase{"StraightAtTheOther", {{0, 0, 200, 10}}, PlayUI::Outcome::Cleared},
                      PlanCase{"BothOutOfPlay", {{0, 180, 400, 10}, {1, 0, 400, 40}}, PlayUI::Outcome::Failed}),
    test::ByLabel());

}  // namespace
