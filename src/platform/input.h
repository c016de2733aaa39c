// Touches, the primary pointer, the back key and the screen, as game code reads them.
//
// Positions are in screen pixels with the origin at the bottom-left corner and y up,
// whatever the device reports. The mouse acts as finger 0. State is per frame: it is
// filled in the input phase and stays the same for the rest of the frame.
#pragma once

#include <string>
#include <vector>

#include "platform/math.h"

namespace engine {

class Engine;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  math::Vector2 position;
  TouchPhase phase = TouchPhase::Began;
};

// One thing that happened to the input devices, as replays record it.
struct InputEvent {
  enum class Kind { Touch, BackKey, Screen } kind = Kind::Touch;
  Touch touch;    // Kind::Touch
  int width = 0;  // Kind::Screen
  int height = 0;
};

const char* TouchPhaseName(TouchPhase p);
bool ParseTouchPhase(const std::string& text, TouchPhase& out);

// The input of the current frame. Backends (a window, a replay, a test) feed events with
// Apply during the input phase; fingers held without an event this frame are reported as
// Stationary.
class InputState {
 public:
  // Call once at the start of each frame's input phase, before Apply.
  void BeginFrame();
  void Apply(const InputEvent& e);
  // Events applied this frame, in order (what a recorder writes).
  const std::vector<InputEvent>& eventsThisFrame() const { return events_; }

  // The touches the game may read: those a screen above it has withheld are left out.
  const std::vector<Touch>& touches() const { return visible_; }
  // Every touch, withheld or not: what the UI routes to the screens that lie on top.
  const std::vector<Touch>& allTouches() const { return touches_; }
  // Finger 0 (or the mouse) is down: held now, went down this frame, went up this frame.
  // A withheld finger 0 is none of these.
  bool primaryHeld() const { return primaryHeld_ && !PrimaryWithheld(); }
  bool primaryDown() const { return primaryDown_ && !PrimaryWithheld(); }
  bool primaryUp() const { return primaryUp_ && !PrimaryWithheld(); }
  math::Vector2 primaryPosition() const { return primaryPosition_; }
  bool backKeyDown() const { return backKeyDown_; }

  // A screen of its own lies over the game (a full-screen ad, the platform's achievements
  // list) and has taken this frame's input: from here on the game reads no back key, and
  // every finger down now stays hidden from it until that finger lifts, so a drag made on
  // that screen never reaches the game when it closes. Call in the input phase.
  void Withhold();
  // The player is in another window (the game's lost the focus or is minimised or
  // hidden): the game's time stands still meanwhile, and the game says it is paused.
  // Kept by the window's input backend; false where there is no window.
  bool inBackground() const { return inBackground_; }
  void SetInBackground(bool away) { inBackground_ = away; }
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  void SetScreenSize(int w, int h) { screenWidth_ = w, screenHeight_ = h; }

 private:
  bool PrimaryWithheld() const;
  void UpdateVisible();

  std::vector<Touch> touches_;
  std::vector<Touch> visible_;  // touches_ without the withheld fingers
  std::vector<int> withheld_;   // finger ids
  std::vector<InputEvent> events_;
  bool primaryHeld_ = false, primaryDown_ = false, primaryUp_ = false, backKeyDown_ = false;
  bool inBackground_ = false;
  math::Vector2 primaryPosition_;
  int screenWidth_ = 1920, screenHeight_ = 1080;
};

// The current engine's input state (owned by the engine).
InputState& Input();

}  // namespace engine
