#include <gtest/gtest.h>

#include "app/headless_game.h"
#include "app/log_capture.h"
#include "app/replay.h"

namespace {

using app::ParseReplay;
using app::ReplayEvent;
using engine::InputEvent;
using engine::TouchPhase;

TEST(Replay, ParsesEveryKindOfLineAndKeepsFileOrderWithinAFrame) {
  std::vector<ReplayEvent> events;
  std::string error;
  ASSERT_TRUE(
      ParseReplay("# a stage 1 clear\n"
                  "3 touch 0 moved 980 600   # drag\n"
                  "2 touch 0 began 960.5 540\n"
                  "3 key back\n"
                  "\n"
                  "1 screen 1280 720\n",
                  events, error))
      << error;
  // Six lines of text, but the comment and the empty line give no event. The screen line, last in
  // the file, comes first because its frame is the lowest.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].frame, 1u);
  EXPECT_EQ(events[0].event.kind, InputEvent::Kind::Screen);
  EXPECT_EQ(events[0].event.width, 1280);
  EXPECT_EQ(events[1].event.touch.phase, TouchPhase::Began);
  EXPECT_FLOAT_EQ(events[1].event.touch.position.x, 960.5f);
  // Both events of frame 3 keep their order from the file: the drag, then the back key.
  EXPECT_EQ(events[2].event.touch.phase, TouchPhase::Moved);
  EXPECT_EQ(events[3].event.kind, InputEvent::Kind::BackKey);
}

TEST(Replay, ABadLineIsNamedByItsNumber) {
  // Lines count from 1, with comments and empty lines included: in the "key front" case the bad
  // line is the third. Frames start at 1, finger ids run from 0 to 9 and screen sides from 64 to
  // 16384.
  const std::pair<const char*, const char*> cases[] = {
      {"1 touch 0 began 1 2\nx touch 0 moved 1 2\n", "line 2"},
      {"0 key back\n", "line 1"},
      {"1 touch 0 wiggle 1 2\n", "line 1"},
      {"1 touch -1 began 1 2\n", "line 1"},
      {"1 touch 0 began 1\n", "line 1"},
      {"1 touch 0 began nan 2\n", "line 1"},
      {"#\n\n1 key front\n", "line 3"},
      {"1 screen 0 720\n", "line 1"},
      {"1 touch 10 began 1 2\n", "line 1"},  // an eleventh finger
      {"1 screen 63 720\n", "line 1"},
      {"1 screen 1280 16385\n", "line 1"},
      {"1 jump\n", "unknown event \"jump\""},
  };
  for (auto [text, expected] : cases) {
    std::vector<ReplayEvent> events;
    std::string error;
    EXPECT_FALSE(ParseReplay(text, events, error)) << text;
    EXPECT_NE(error.find(expected), std::string::npos) << text << " -> " << error;
  }
}

TEST(Replay, TheLastFingerAndTheSmallestAndLargestScreensAreTaken) {
  std::vector<ReplayEvent> events;
  std::string error;
  EXPECT_TRUE(ParseReplay("1 touch 9 began 1 2\n1 screen 64 16384\n2 screen 16384 64\n", events, error)) << error;
}

TEST(Replay, WhatIsRecordedPlaysBackTheSame) {
  InputEvent touch;
  // 12.25 has an exact binary form, so the position can be compared for equality after its trip
  // through text.
  touch.touch = {2, {12.25f, 700}, TouchPhase::Ended};
  InputEvent back;
  back.kind = InputEvent::Kind::BackKey;
  std::string text = app::FormatReplayEvent(5, touch) + "\n" + app::FormatReplayEvent(9, back) + "\n";
  std::vector<ReplayEvent> events;
  std::string error;
  ASSERT_TRUE(ParseReplay(text, events, error)) << error;
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].frame, 5u);
  EXPECT_EQ(events[0].event.touch.fingerId, 2);
  EXPECT_EQ(events[0].event.touch.phase, TouchPhase::Ended);
  EXPECT_EQ(events[0].event.touch.position, (math::Vector2{12.25f, 700}));
  EXPECT_EQ(events[1].frame, 9u);
}

TEST(Replay, EventsReachTheInputOnTheirFrame) {
  app::HeadlessGame game;
  std::vector<ReplayEvent> events;
  std::string error;
  ASSERT_TRUE(ParseReplay("2 touch 0 began 100 200\n4 touch 0 ended 100 200\n", events, error));
  game.engine().AddSystem(std::make_shared<app::ReplaySystem>(std::move(events)));
  auto& in = game.engine().input();
  game.Step();
  EXPECT_FALSE(in.primaryHeld());
  game.Step();
  EXPECT_TRUE(in.primaryDown());
  game.Step();
  EXPECT_TRUE(in.primaryHeld());
  EXPECT_EQ(in.touches().at(0).phase, TouchPhase::Stationary);
  game.Step();
  EXPECT_TRUE(in.primaryUp());
}

// A replay may hold any screen --size allows, but one larger than a 4K screen is played on a
// smaller one of its shape, with its touches where they were on the recorded one.
TEST(Replay, AScreenOfMorePixelsThanA4KScreenIsPlayedSmallerWithItsTouchesScaled) {
  struct Case {
    const char* screen;
    int width, height;
    float touchX, touchY;  // where "touch 0 began 8192 4096" lands
    bool logged;
  };
  const Case cases[] = {
      {"16384 16384", 2880, 2880, 1440, 720, true},
      {"3840 2160", 3840, 2160, 8192, 4096, false},
      {"16384 64", 16384, 64, 8192, 4096, false},
  };
  for (const Case& c : cases) {
    app::HeadlessGame game;
    app::LogCapture log;
    std::vector<ReplayEvent> events;
    std::string error;
    ASSERT_TRUE(ParseReplay("1 screen " + std::string(c.screen) + "\n2 touch 0 began 8192 4096\n", events, error));
    game.engine().AddSystem(std::make_shared<app::ReplaySystem>(std::move(events)));
    game.Step(2);
    const auto& in = game.engine().input();
    EXPECT_EQ(in.screenWidth(), c.width) << c.screen;
    EXPECT_EQ(in.screenHeight(), c.height) << c.screen;
    ASSERT_EQ(in.touches().size(), 1u);
    EXPECT_NEAR(in.touches()[0].position.x, c.touchX, 1) << c.screen;
    EXPECT_NEAR(in.touches()[0].position.y, c.touchY, 1) << c.screen;
    EXPECT_EQ(log.Count("replay: a screen of"), c.logged ? 1 : 0) << c.screen;
  }
}

}  // namespace
