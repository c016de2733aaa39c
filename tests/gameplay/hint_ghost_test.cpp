// The hint's flight files: written and read back alike, and a damaged one gives one log
// line and no hint instead of ghosts flying nonsense.
#include <gtest/gtest.h>

#include "app/log_capture.h"
#include "gameplay/hint_ghost.h"

namespace {

TEST(HintFlight, ReadsBackWhatItWroteWithABallGoneEarly) {
  hint_ghost::Flight flight;
  flight.frameSeconds = 0.05f;
  flight.paths[0] = {{-10, -6, 0}, {-9.5f, -5.25f, 0}, {-9, -4.5f, 0.125f}};
  flight.paths[1] = {{10, -6, 0}};
  std::string text = hint_ghost::FormatFlight(flight, "a test");
  std::optional<hint_ghost::Flight> back = hint_ghost::ParseFlight(text, "test.flight");
  ASSERT_TRUE(back);
  EXPECT_FLOAT_EQ(back->frameSeconds, 0.05f);
  for (std::size_t b = 0; b < 2; ++b) {
    ASSERT_EQ(back->paths[b].size(), flight.paths[b].size());
    for (std::size_t i = 0; i < flight.paths[b].size(); ++i)
      EXPECT_LT((back->paths[b][i] - flight.paths[b][i]).Magnitude(), 1e-3f) << b << ", " << i;
  }
}

TEST(HintFlight, ADamagedFileIsOneLogLineAndNoFlight) {
  struct Case {
    const char* label;
    const char* text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"no frame time", "p 0 0 0 1 1 0\n"},
      {"no sample", "frame_seconds 0.033\n"},
      {"zero frame time", "frame_seconds 0\np 0 0 0 1 1 0\n"},
      {"a word for a number", "frame_seconds 0.033\np 0 zero 0 1 1 0\n"},
      {"a number with junk", "frame_seconds 0.033\np 0 0 0 1 1.5abc 0\n"},
      {"not a finite number", "frame_seconds 0.033\np inf 0 0 1 1 0\n"},
      {"three balls", "frame_seconds 0.033\np 0 0 0 1 1 0 2 2 0\n"},
      {"one ball only", "frame_seconds 0.033\np 0 0 0\n"},
      {"a ball back after it was gone", "frame_seconds 0.033\np 0 0 0 - \np 0 0 0 1 1 0\n"},
      {"an unknown line", "frame_seconds 0.033\nq 0 0 0 1 1 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    app::LogCapture log;
    EXPECT_FALSE(hint_ghost::ParseFlight(c.text, "bad.flight"));
    EXPECT_EQ(log.Count("hint flight bad.flight"), 1);
    EXPECT_EQ(log.lines().size(), 1u);
  }
}

TEST(HintFlight, AStageWithoutAFileHasNoHintAndSaysNothing) {
  app::LogCapture log;
  EXPECT_FALSE(hint_ghost::LoadFlight(TWINORBS_ASSET_DIR, "1-1000"));
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
