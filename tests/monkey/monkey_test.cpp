// The monkey's short run, its replays of breaks it found, and what makes it trustworthy:
// the same seed gives the same run, and a recorded sequence breaks again where it broke.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "monkey/explorer.h"

namespace {

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Verdict(const monkey::Outcome& o) {
  return o.broken ? "broke " + o.broken->rule + " at frame " + std::to_string(o.broken->frame) + ": " + o.broken->detail
                  : "no break";
}

// Each shard runs its own seeds, so the short run spreads over the test jobs.
constexpr int kShards = 8;
constexpr int kSequencesPerShard = TWINORBS_MONKEY_PER_SHARD;

class ShortRun : public ::testing::TestWithParam<int> {};

TEST_P(ShortRun, NoSequenceBreaksAnInvariant) {
  const int shard = GetParam();
  for (int i = 0; i < kSequencesPerShard; ++i) {
    const auto seed = static_cast<std::uint32_t>(shard * kSequencesPerShard + i + 1);
    monkey::Sequence sequence;
    monkey::Outcome outcome = monkey::Explore(seed, sequence);
    if (!outcome.broken) continue;
    monkey::Sequence shrunk = monkey::Shrink(sequence, outcome.broken->rule);
    ADD_FAILURE() << "seed " << seed << ": " << Verdict(outcome) << "\nshrunk replay:\n"
                  << monkey::ReplayText(shrunk, monkey::Run(shrunk));
    return;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ShortRun, ::testing::Range(0, kShards));

TEST(Monkey, TheSameSeedGivesTheSameRunAndTheRecordedSequenceRunsTheSame) {
  for (std::uint32_t seed : {3u, 17u, 2024u}) {
    monkey::Sequence first, second;
    monkey::Outcome a = monkey::Explore(seed, first);
    monkey::Outcome b = monkey::Explore(seed, second);
    monkey::Outcome c = monkey::Run(first);
    ASSERT_EQ(a.frames, b.frames) << seed;
    ASSERT_EQ(a.frames, c.frames) << seed;
    ASSERT_EQ(a.input.size(), c.input.size()) << seed;
    for (std::size_t i = 0; i < a.input.size(); ++i)
      EXPECT_EQ(app::FormatReplayEvent(a.input[i].frame, a.input[i].event),
                app::FormatReplayEvent(c.input[i].frame, c.input[i].event))
          << seed << " event " << i;
    EXPECT_EQ(Verdict(a), Verdict(c)) << seed;
  }
}

// Breaks the monkey found and shrank, kept as replays: each must now play through clean.
TEST(Monkey, TheReplaysOfEarlierBreaksPlayThroughWithoutABreak) {
  int played = 0;
  for (const auto& entry : std::filesystem::directory_iterator(TWINORBS_MONKEY_REPLAYS)) {
    if (entry.path().extension() != ".replay") continue;
    monkey::Outcome outcome;
    std::string error;
    ASSERT_TRUE(monkey::RunReplay(Read(entry.path()), outcome, error)) << entry.path() << ": " << error;
    EXPECT_FALSE(outcome.broken) << entry.path().filename() << ": " << Verdict(outcome);
    ++played;
  }
  EXPECT_GT(played, 0) << "no replay in " << TWINORBS_MONKEY_REPLAYS;
}

TEST(Monkey, AFileThatIsNoMonkeyReplayIsRefused) {
  for (const char* text : {"", "1 screen 1920 1080\n", "# monkey ads always clearStage 0\n",
                           "# monkey ads always clearStage 1\n1 touch 0 sideways 1 1\n"}) {
    monkey::Outcome outcome;
    std::string error;
    EXPECT_FALSE(monkey::RunReplay(text, outcome, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

}  // namespace
