// The monkey: a seeded explorer of the whole game. From the title it plays random
// sequences of what a restless player does (taps on any visible button, also pressed and
// released in one frame and two at once, drags on the balls and the stage pages, the back
// key, window resizes, a stage's recorded clear) at random frames, under one of the ad
// profiles, and checks the game's invariants after every frame. A broken invariant is
// shrunk to a short sequence whose input is written out as a replay.
//
// The same seed gives the same sequence, the same frames and the same verdict.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/replay.h"

namespace monkey {

// The ad set-ups a sequence runs under: "none" (no ad network answers) or a profile of
// engine::sim::AdProfile::Named, with the networks' events on the main thread.
inline constexpr const char* kAdProfiles[] = {"none", "always", "never", "flaky"};

struct Action {
  enum class Kind { Wait, Tap, QuickTap, Hold, TwoTaps, DragBall, DragPages, Back, Resize, Solution };
  Kind kind = Kind::Wait;
  std::string target, second;  // object paths of the buttons tapped
  int frames = 0;              // Wait: frames; Hold: frames held; drags: frames of the drag; TwoTaps: 0 = one frame
  int ball = 0;                // DragBall: which of the stage's two balls
  float dx = 0, dy = 0;        // drags: where the finger ends, in pixels from where it went down
  int width = 0, height = 0;   // Resize
};

struct Sequence {
  std::string ads = "none";
  int clearStage = 1;  // stored before the game starts
  std::vector<Action> actions;
};

struct Break {
  std::string rule;    // which invariant: "screen", "overlay", "stage scenes", "clearStage", "log", "escape"
  std::string detail;  // what was seen
  std::uint64_t frame = 0;
  std::size_t action = 0;  // index of the action running; actions.size() for the final escape check
};

struct Outcome {
  std::optional<Break> broken;
  std::uint64_t frames = 0;
  std::vector<app::ReplayEvent> input;  // everything fed to the game, by frame
};

// Draws a sequence from `seed` while running it: each action is chosen from what the
// screen shows at that moment. `sequence` receives the actions that ran.
Outcome Explore(std::uint32_t seed, Sequence& sequence);

// Runs a sequence again, action by action.
Outcome Run(const Sequence& sequence);

// The shortest sequence found that still breaks the same rule.
Sequence Shrink(const Sequence& sequence, const std::string& rule);

// A replay of a run: a header naming the ad set-up and the stored clearStage, what broke,
// and the input in the game's replay format.
std::string ReplayText(const Sequence& sequence, const Outcome& outcome);

// Plays a replay written by ReplayText with the same checks. False, with `error`, for a
// file that is no such replay.
bool RunReplay(const std::string& text, Outcome& outcome, std::string& error);

std::string Describe(const Action& action);

}  // namespace monkey
