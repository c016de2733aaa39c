// One attempt at a stage: a fresh headless game started with --play N's way in, fed the
// drags of a plan of launches, run until the play screen reports a clear or a fail, or
// until the balls have had ten seconds after the last launch. A fresh game per attempt
// keeps attempts independent of each other and the same on every run.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/replay.h"
#include "platform/math.h"
#include "shell/PlayUI.h"

namespace app {
class HeadlessGame;
}

namespace stagetool {

// The screen every attempt runs on, as the recorded solutions do.
inline constexpr int kScreenWidth = 1920;
inline constexpr int kScreenHeight = 1080;
// The first frame a finger may go down: the stage is up and its balls are waiting.
inline constexpr int kFirstLaunchFrame = 10;
// A drag takes this many frames from touching the ball to letting go.
inline constexpr int kDragFrames = 20;
// Frames the balls get after the last release to meet: ten seconds.
inline constexpr int kFramesAfterLastLaunch = 600;

// One slingshot launch: the finger goes down on the ball at `frame` and is dragged
// `dragPixels` away from the direction the ball is to fly (`angleDegrees`, counter-clockwise
// from screen right).
struct Launch {
  int ball = 0;  // 0 or 1, in the order the balls appear in the stage file
  float angleDegrees = 0;
  float dragPixels = 0;
  int frame = kFirstLaunchFrame;
};

// Where the two balls appear on the screen before any launch, in pixels from the bottom left.
using BallScreens = std::array<engine::Vector2, 2>;

// Loads the stage as play does and reads its balls' screen positions; nothing (with a
// reason in `error`) when the stage does not start or has not two balls.
std::optional<BallScreens> FindBalls(int stage, const std::string& assetDir, std::string& error);

// The input of a plan: the screen size, then each launch's touch, two moves and release.
std::vector<app::ReplayEvent> DragsFor(const std::vector<Launch>& plan, const BallScreens& balls);

struct AttemptResult {
  PlayUI::Outcome outcome = PlayUI::Outcome::None;
  int frames = 0;           // frames run until the outcome, or all of them
  int savedClearStage = 0;  // "clearStage" in the store once the outcome is in
};

// Plays recorded input on a fresh game with a fresh store, for at most `maxFrames` frames.
AttemptResult PlayAttempt(int stage, const std::string& assetDir, std::vector<app::ReplayEvent> events, int maxFrames);
// Frames an attempt with this input gets: ten seconds after its last event.
int FrameBudget(const std::vector<app::ReplayEvent>& events);

// A game of one stage run up to the frame before the first launch may begin. Loading the
// menus and the stage costs more than most attempts, so the search plays each attempt in
// a forked copy of this game: the copy starts exactly where a fresh game would be at that
// frame, and this game stays untouched for the next attempt.
class WaitingStage {
 public:
  WaitingStage(int stage, const std::string& assetDir);
  ~WaitingStage();

  // Plays `events` (a whole attempt's input, from frame 1; the events of the frames already
  // run must be the screen alone) in a child process and returns the play screen's outcome.
  // Nothing when the child cannot be started or dies.
  std::optional<PlayUI::Outcome> PlayForked(const std::vector<app::ReplayEvent>& events, int maxFrames);

 private:
  std::unique_ptr<app::HeadlessGame> game_;
};

}  // namespace stagetool
