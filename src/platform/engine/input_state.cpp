/*
 * Folds input events into the touches, primary pointer and back key state of the current frame.
 * BeginFrame first clears what lasted one frame, then Apply takes each new event, and Withhold
 * hides the fingers now down until they lift. The full record is touches_; visible_ is rebuilt
 * from it without the ids in withheld_ after each change.
 */
#include <algorithm>

#include "platform/engine.h"
#include "platform/input.h"

namespace engine {

const char* TouchPhaseName(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began:
      return "began";
    case TouchPhase::Moved:
      return "moved";
    case TouchPhase::Stationary:
      return "stationary";
    case TouchPhase::Ended:
      return "ended";
    case TouchPhase::Canceled:
      return "canceled";
  }
  return "?";
}

// Compares against TouchPhaseName, so both directions share one set of words; `out` stays
// untouched when nothing matches.
bool ParseTouchPhase(const std::string& text, TouchPhase& out) {
  for (TouchPhase p :
       {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary, TouchPhase::Ended, TouchPhase::Canceled}) {
    if (text == TouchPhaseName(p)) {
      out = p;
      return true;
    }
  }
  return false;
}

void InputState::BeginFrame() {
  // A lifted touch stays listed for the rest of its frame, so its end can be seen, and is dropped
  // here at the start of the next.
  std::erase_if(touches_, [this](const Touch& t) {
    if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return false;
    std::erase(withheld_, t.fingerId);  // a lifted finger is the game's again next time
    return true;
  });
  for (Touch& t : touches_) t.phase = TouchPhase::Stationary;
  events_.clear();
  primaryDown_ = primaryUp_ = backKeyDown_ = false;
  UpdateVisible();
}

// Covers only fingers already listed; one that lands later is visible as usual.
void InputState::Withhold() {
  for (const Touch& t : touches_)
    if (std::find(withheld_.begin(), withheld_.end(), t.fingerId) == withheld_.end()) withheld_.push_back(t.fingerId);
  backKeyDown_ = false;
  UpdateVisible();
}

// Finger 0 is the primary pointer, as in Apply.
bool InputState::PrimaryWithheld() const { return std::find(withheld_.begin(), withheld_.end(), 0) != withheld_.end(); }

void InputState::UpdateVisible() {
  visible_.clear();
  for (const Touch& t : touches_)
    if (std::find(withheld_.begin(), withheld_.end(), t.fingerId) == withheld_.end()) visible_.push_back(t);
}

void InputState::Apply(const InputEvent& e) {
  events_.push_back(e);
  switch (e.kind) {
    case InputEvent::Kind::BackKey:
      backKeyDown_ = true;
      return;
    case InputEvent::Kind::Screen:
      SetScreenSize(e.width, e.height);
      return;
    case InputEvent::Kind::Touch:
      break;
  }
  const Touch& in = e.touch;
  auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == in.fingerId; });
  if (it == touches_.end()) {
    if (in.phase == TouchPhase::Ended || in.phase == TouchPhase::Canceled) return;  // never went down
    // A finger first seen moving is a new touch: the game must see it begin.
    touches_.push_back({in.fingerId, in.position, TouchPhase::Began});
    it = touches_.end() - 1;
  } else if (in.phase == TouchPhase::Began) {
    // A finger that lands again before BeginFrame dropped its lifted entry reuses that entry, so
    // each id occurs once.
    it->phase = TouchPhase::Began;
  } else if (it->phase != TouchPhase::Began || in.phase == TouchPhase::Ended || in.phase == TouchPhase::Canceled) {
    // A touch that began this frame keeps reporting Began until the next frame.
    it->phase = in.phase;
  }
  it->position = in.position;
  if (in.fingerId == 0) {
    primaryPosition_ = in.position;
    // A tap inside one frame reports both edges: Began sets primaryDown_ and primaryHeld_, then
    // Ended sets primaryUp_ and clears only primaryHeld_.
    if (it->phase == TouchPhase::Began) primaryDown_ = primaryHeld_ = true;
    if (in.phase == TouchPhase::Ended || in.phase == TouchPhase::Canceled) {
      primaryUp_ = true;
      primaryHeld_ = false;
    }
  }
  UpdateVisible();
}

InputState& Input() { return Engine::Current().input(); }

}  // namespace engine
