// Every stage's aim lines against the flights they promise: a coarse grid of shots for each
// ball, aimed and released by touches; wherever the line runs, the ball must run within the
// tolerance of it, and stop where it ends (`stagetool lines` runs a finer grid). The shots
// that still disagree are listed with their gap in aim_line_known_gaps.txt: none of them
// may grow, and no other shot may disagree.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "common/stages.h"
#include "stagetool/line_check.h"

namespace test {
namespace {

std::string KnownGaps() {
  std::ifstream in(std::string(TWINORBS_TEST_DIR) + "/aim_line_known_gaps.txt");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Stages are checked ten to a test: each test process starts the game before its first
// stage (its pictures, its components, the title), which costs about a third of a stage's
// whole grid.
constexpr int kStagesPerTest = 10;

class LineAndFlight : public ::testing::TestWithParam<int> {};

TEST_P(LineAndFlight, AgreeOnEveryShotOfTheGrid) {
  static const std::string known = KnownGaps();
  ASSERT_FALSE(known.empty()) << "no list of known gaps";
  const std::vector<stagetool::LineShot> grid = stagetool::LineGrid(12, {0.3f, 1.0f});
  const int first = GetParam();
  for (int stage = first; stage < first + kStagesPerTest && stage <= stages::kLastStage; ++stage) {
    SCOPED_TRACE(stages::SceneName(stage));
    stagetool::LineCheck check = stagetool::CheckLines(stage, TWINORBS_ASSET_DIR, grid);
    ASSERT_TRUE(check.error.empty()) << check.error;
    EXPECT_EQ(check.shots, 2 * static_cast<int>(grid.size())) << "every shot of both balls was taken";
    for (const stagetool::LineGap& g : check.gaps) {
      const std::optional<float> before = stagetool::KnownGap(known, stage, g.shot);
      const float allowed = before ? *before + stagetool::kKnownGapSlack : stagetool::kLineTolerance;
      EXPECT_LE(g.gap, allowed) << "ball " << g.shot.ball << " at " << g.shot.degrees << " degrees, "
                                << g.shot.strengthShare << " of full strength: the line and the flight are " << g.gap
                                << " apart at (" << g.where.x << ", " << g.where.y << "), parting at (" << g.parts.x
                                << ", " << g.parts.y << ")"
                                << (before ? " (known: " + std::to_string(*before) + ")" : std::string());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Stages, LineAndFlight, ::testing::Range(1, stages::kLastStage + 1, kStagesPerTest),
                         [](const ::testing::TestParamInfo<int>& info) {
                           const int last = std::min(info.param + kStagesPerTest - 1, stages::kLastStage);
                           return "Stages1_" + std::to_string(info.param) + "To1_" + std::to_string(last);
                         });

}  // namespace
}  // namespace test
