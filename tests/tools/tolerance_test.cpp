// The tolerance measure: its windows end where play stops clearing, plans are ranked for
// the hint as said, and every stage's solution keeps its floor.
#include <filesystem>

#include <gtest/gtest.h>

#include "common/stages.h"
#include "stagetool/solver.h"
#include "stagetool/tolerance.h"

namespace {

using stagetool::Launch;
using stagetool::ShotTolerance;

TEST(PlanOf, ReadsBackTheBallAngleDragAndFrameOfEachLaunch) {
  stagetool::BallScreens balls = {engine::Vector2{500, 300}, engine::Vector2{1400, 300}};
  const std::vector<Launch> plan = {{1, 200.5f, 180, 10}, {0, 33, 95, 45}, {1, 359.5f, 300, 90}};
  std::vector<Launch> back = stagetool::PlanOf(stagetool::DragsFor(plan, balls), balls);
  ASSERT_EQ(back.size(), plan.size());
  for (std::size_t i = 0; i < plan.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back[i].ball, plan[i].ball);
    EXPECT_EQ(back[i].frame, plan[i].frame);
    // The drags are whole pixels.
    float turn = std::remainder(back[i].angleDegrees - plan[i].angleDegrees, 360.0f);
    EXPECT_LT(std::abs(turn), 0.5f);
    EXPECT_NEAR(back[i].dragPixels, plan[i].dragPixels, 1);
  }
}

TEST(MostReadable, KeepsTheFloorThenFewestShotsThenTheWidestNarrowestWindow) {
  const stagetool::ToleranceFloor floor{2, 4};
  auto shot = [](float angle, float strength) {
    return ShotTolerance{{angle / 2, angle / 2}, {strength / 2, strength / 2}};
  };
  const std::vector<Launch> one = {Launch{}}, two = {Launch{}, Launch{0, 0, 0, 40}};
  struct Case {
    const char* label;
    std::vector<std::vector<Launch>> plans;
    std::vector<std::vector<ShotTolerance>> windows;
    std::size_t expected;
  };
  const Case cases[] = {
      {"a wide plan below the floor in strength loses to one that keeps it",
       {one, two},
       {{shot(30, 3)}, {shot(2, 4), shot(5, 9)}},
       1},
      {"of two that keep it, the one with fewer shots", {two, one}, {{shot(9, 9), shot(9, 9)}, {shot(2, 4)}}, 1},
      {"of as many shots, the wider in floors: strength 3 floors beats angle 2",
       {two, two},
       {{shot(4, 40), shot(40, 40)}, {shot(8, 12), shot(9, 20)}},
       1},
      {"none keeps it: still fewest shots first", {two, one}, {{shot(1, 1), shot(1, 1)}, {shot(0, 0)}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(stagetool::MostReadable(c.plans, c.windows, floor), c.expected);
  }
  EXPECT_FALSE(stagetool::MostReadable({}, {}, floor));
}

// Stage 1-1: the balls face each other across open space, so its window is plain aim.
TEST(Tolerance, AWindowEndsAtItsLastClearingStepAndTheNextOneMisses) {
  std::string error;
  auto solved = stagetool::LoadSolution(1, TWINORBS_ASSET_DIR, error);
  ASSERT_TRUE(solved) << error;
  stagetool::ToleranceOptions options;
  options.workers = 4;
  std::vector<ShotTolerance> shots =
      stagetool::MeasureTolerance(1, TWINORBS_ASSET_DIR, solved->balls, solved->fullDrags, solved->plan, options);
  ASSERT_EQ(shots.size(), solved->plan.size());
  const Launch& planned = solved->plan[0];
  EXPECT_GT(shots[0].angle.below, 0);
  EXPECT_GT(shots[0].angle.above, 0);
  auto clearsAt = [&](float turn) {
    std::vector<Launch> plan = solved->plan;
    plan[0].angleDegrees = planned.angleDegrees + turn;
    return stagetool::PlanClears(1, TWINORBS_ASSET_DIR, solved->balls, plan);
  };
  EXPECT_TRUE(clearsAt(-shots[0].angle.below));
  EXPECT_FALSE(clearsAt(-shots[0].angle.below - options.angleStep));
  EXPECT_TRUE(clearsAt(shots[0].angle.above));
  EXPECT_FALSE(clearsAt(shots[0].angle.above + options.angleStep));
  // Strength the same way, where a side ended short of its reach (and of none, and of full).
  const float fullDrag = solved->fullDrags[static_cast<std::size_t>(planned.ball)];
  const float percent = std::min(planned.dragPixels, fullDrag) / fullDrag * 100;
  auto clearsWith = [&](float change) {
    std::vector<Launch> plan = solved->plan;
    plan[0].dragPixels = (percent + change) / 100 * fullDrag;
    return stagetool::PlanClears(1, TWINORBS_ASSET_DIR, solved->balls, plan);
  };
  const stagetool::Window strength = shots[0].strength;
  ASSERT_LT(strength.below, options.strengthReach) << "stage 1-1 no longer shows the end of a strength window";
  EXPECT_TRUE(clearsWith(-strength.below));
  EXPECT_FALSE(clearsWith(-strength.below - options.strengthStep));
}

// Stages whose solution is still below its floor: they wait for a new layout. A stage
// retuned here fails its test until it is taken off the list, so the list only shrinks.
const int kStillToRetune[] = {3,  9,  10, 13, 26, 29, 30, 35, 36, 46, 48, 52, 54,
                              55, 58, 59, 60, 62, 86, 89, 90, 94, 95, 96, 98, 100};

std::vector<int> StagesWithFiles() {
  std::vector<int> out;
  for (int n = 1; n <= stages::kLastStage; ++n)
    if (std::filesystem::exists(std::string(TWINORBS_ASSET_DIR) + "/stages/" + stages::SceneName(n) + ".json"))
      out.push_back(n);
  return out;
}

class StageTolerance : public ::testing::TestWithParam<int> {};

TEST_P(StageTolerance, TheSolutionKeepsItsFloor) {
  const int stage = GetParam();
  std::string error;
  auto solved = stagetool::LoadSolution(stage, TWINORBS_ASSET_DIR, error);
  ASSERT_TRUE(solved) << error;
  const stagetool::ToleranceFloor floor = stagetool::FloorFor(stage);
  stagetool::ToleranceOptions options;
  options.workers = 2;
  // Followed no further than the floor asks: enough to tell, and quick.
  options.angleReach = options.enoughAngle = floor.angleDegrees;
  options.strengthReach = options.enoughStrength = floor.strengthPercent;
  std::vector<ShotTolerance> shots =
      stagetool::MeasureTolerance(stage, TWINORBS_ASSET_DIR, solved->balls, solved->fullDrags, solved->plan, options);
  const ShotTolerance narrowest = stagetool::Narrowest(shots);
  const bool listed =
      std::find(std::begin(kStillToRetune), std::end(kStillToRetune), stage) != std::end(kStillToRetune);
  EXPECT_EQ(stagetool::MeetsFloor(narrowest, floor), !listed)
      << stages::SceneName(stage) << ": narrowest " << narrowest.angle.Width() << " deg, " << narrowest.strength.Width()
      << "% of full strength; floor " << floor.angleDegrees << " deg, " << floor.strengthPercent << "%"
      << (listed ? " (listed as still to retune: take it off)" : "");
}

INSTANTIATE_TEST_SUITE_P(Stages, StageTolerance, ::testing::ValuesIn(StagesWithFiles()),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Stage1_" + std::to_string(info.param);
                         });

}  // namespace
