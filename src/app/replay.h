// Recorded input: one event a line, by frame.
//
//   <frame> touch <finger> <began|moved|stationary|ended|canceled> <x> <y>
//   <frame> key back
//   <frame> screen <w> <h>
//   # a comment
//
// Frames count from 1 (the first frame the game runs); positions are screen pixels with
// the origin at the bottom-left. A replay feeds the same input path as a window does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/input.h"

namespace app {

// What a replay may hold: fingers as a touch screen tracks them (ids 0 to 9), and screen
// sides as --size allows them.
inline constexpr int kMaxFingers = 10;
inline constexpr int kSmallestScreenSide = 64;
inline constexpr int kLargestScreenSide = 16384;
// A recorded screen of more pixels than a 4K screen is played on a smaller one of the same
// shape, its touches scaled with it: every frame of a 16384x16384 screen would take a
// second to draw.
inline constexpr long long kLargestReplayScreenPixels = 3840LL * 2160;
// A replay file larger than this is refused unread (an hour of input is a few MB).
inline constexpr std::size_t kMaxReplayBytes = 64u << 20;

struct ReplayEvent {
  std::uint64_t frame;
  engine::InputEvent event;
};

// Parses a whole replay. On a bad line returns false and says which in `error`
// ("line 7: ...").
bool ParseReplay(const std::string& text, std::vector<ReplayEvent>& out, std::string& error);
std::string FormatReplayEvent(std::uint64_t frame, const engine::InputEvent& e);

// Feeds a parsed replay into the engine's input, frame by frame.
class ReplaySystem final : public engine::System {
 public:
  explicit ReplaySystem(std::vector<ReplayEvent> events) : events_(std::move(events)) {}
  void Input(engine::Engine& e) override;
  bool finished() const { return next_ >= events_.size(); }

 private:
  // The event as it is played: a screen over the pixel cap shrunk, touches on it scaled.
  engine::InputEvent Played(engine::InputEvent event);

  std::vector<ReplayEvent> events_;
  std::size_t next_ = 0;
  float scale_ = 1;  // played screen over recorded screen
};

// Writes every input event of each frame to a file, in replay format.
class RecordSystem final : public engine::System {
 public:
  explicit RecordSystem(const std::string& path);
  // False when the file could not be opened at all.
  bool ok() const { return opened_; }
  // Why the file cannot be written.
  const std::string& why() const { return out_.why(); }
  void EndFrame(engine::Engine& e) override;

 private:
  std::string path_;
  engine::OutFile out_;
  bool opened_ = false;
  bool failed_ = false;
  void Write(const std::string& text);
};

}  // namespace app
