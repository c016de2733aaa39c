// Every stage file is cleared by its recorded solution: a stage without one fails here.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "common/stages.h"
#include "gameplay/stage_start.h"
#include "stagetool/attempt.h"

namespace test {
namespace {

// The stages whose files are present, in order; the list is read when the test program
// starts, so a new stage file is covered without touching this test.
std::vector<int> StagesWithFiles() {
  std::vector<int> stages;
  for (int n = 1; n <= stages::kLastStage; ++n)
    if (std::filesystem::exists(std::string(TWINORBS_ASSET_DIR) + "/stages/1-" + std::to_string(n) + ".json"))
      stages.push_back(n);
  return stages;
}

class StageSolution : public ::testing::TestWithParam<int> {};

TEST_P(StageSolution, ClearsTheStage) {
  const int stage = GetParam();
  std::string path = std::string(TWINORBS_ASSET_DIR) + "/solutions/1-" + std::to_string(stage) + ".replay";
  std::ifstream in(path);
  ASSERT_TRUE(in) << "stage 1-" << stage << " has no solution " << path;
  std::stringstream text;
  text << in.rdbuf();
  std::vector<app::ReplayEvent> events;
  std::string error;
  ASSERT_TRUE(app::ParseReplay(text.str(), events, error)) << path << ": " << error;
  ASSERT_FALSE(events.empty());
  // The balls get ten seconds after the last input to meet, as the stage tool gives them.
  const int budget = stagetool::FrameBudget(events);
  stagetool::AttemptResult run = stagetool::PlayAttempt(stage, TWINORBS_ASSET_DIR, std::move(events), budget);
  EXPECT_EQ(run.outcome, PlayUI::Outcome::Cleared) << "after " << run.frames << " frames";
  // A first run has only stage 1 unlocked: the clear saves stage N as the progress (the
  // advance two seconds later unlocks the next one).
  EXPECT_EQ(run.savedClearStage, stage);
}

INSTANTIATE_TEST_SUITE_P(Stages, StageSolution, ::testing::ValuesIn(StagesWithFiles()),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Stage1_" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace test
