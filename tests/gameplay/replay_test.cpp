// Each of the first stages is cleared by its recorded solution.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "gameplay/replay_run.h"

namespace test {
namespace {

class StageSolution : public ::testing::TestWithParam<int> {};

TEST_P(StageSolution, ClearsTheStage) {
  const int stage = GetParam();
  std::string path = std::string(TWINORBS_ASSET_DIR) + "/solutions/1-" + std::to_string(stage) + ".replay";
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::stringstream text;
  text << in.rdbuf();
  std::vector<app::ReplayEvent> events;
  std::string error;
  ASSERT_TRUE(app::ParseReplay(text.str(), events, error)) << path << ": " << error;
  ASSERT_FALSE(events.empty());
  // Give the balls ten seconds after the last input to meet.
  int lastFrame = static_cast<int>(events.back().frame);
  ReplayOutcome run = PlayReplay(stage, std::move(events), lastFrame + 600);
  EXPECT_EQ(run.outcome, PlayUI::Outcome::Cleared) << "after " << run.frames << " frames";
  // A first run has only stage 1 unlocked: the clear saves stage N as the progress (the
  // advance two seconds later unlocks the next one).
  EXPECT_EQ(run.savedClearStage, stage);
}

INSTANTIATE_TEST_SUITE_P(Stages, StageSolution, ::testing::Range(1, 11));

}  // namespace
}  // namespace test
