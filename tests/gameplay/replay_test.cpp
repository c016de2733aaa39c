// Every stage file is cleared by its recorded solution: a stage without one fails here.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "common/stages.h"
#include "gameplay/hint_ghost.h"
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

// The hint's ghosts fly the flight shipped beside the solution: it must be the flight the
// solution makes on the stage as it is now, or the hint shows a path that no longer clears.
TEST_P(StageSolution, ShipsTheFlightItFliesForTheHint) {
  const int stage = GetParam();
  const std::string scene = stages::SceneName(stage);
  std::optional<hint_ghost::Flight> shipped = hint_ghost::LoadFlight(TWINORBS_ASSET_DIR, scene);
  ASSERT_TRUE(shipped) << "no flight for " << scene << "; stagetool flight " << scene << " writes it";
  std::string text;
  std::vector<app::ReplayEvent> events;
  std::string error;
  ASSERT_TRUE(engine::ReadFile(std::string(TWINORBS_ASSET_DIR) + "/solutions/" + scene + ".replay", text, error))
      << error;
  ASSERT_TRUE(app::ParseReplay(text, events, error)) << error;
  const int budget = stagetool::FrameBudget(events);
  stagetool::RecordedFlight now = stagetool::RecordFlight(stage, TWINORBS_ASSET_DIR, std::move(events), budget);
  ASSERT_EQ(now.outcome, PlayUI::Outcome::Cleared);
  EXPECT_NEAR(shipped->frameSeconds, now.flight.frameSeconds, 1e-6f);
  for (std::size_t b = 0; b < 2; ++b) {
    SCOPED_TRACE("ball " + std::to_string(b + 1) + "; stagetool flight " + scene + " writes it anew");
    ASSERT_EQ(shipped->paths[b].size(), now.flight.paths[b].size());
    float worst = 0;
    for (std::size_t i = 0; i < now.flight.paths[b].size(); ++i)
      worst = std::max(worst, (shipped->paths[b][i] - now.flight.paths[b][i]).Magnitude());
    // The file keeps three decimals.
    EXPECT_LT(worst, 0.002f);
  }
}

INSTANTIATE_TEST_SUITE_P(Stages, StageSolution, ::testing::ValuesIn(StagesWithFiles()),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Stage1_" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace test
