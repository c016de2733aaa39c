// Delivers the touches of a frame to the widgets: presses, hovering, clicks and the drags
// that scroll views take over.
#pragma once

#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

namespace ui::detail {

class PointerRouter {
 public:
  // A press must travel this far (reference pixels) before a scroll view takes it.
  static constexpr float kDragThreshold = 10;

  // Reads this frame's touches from the engine's input state and delivers them.
  void Route(engine::Engine& e);

 private:
  struct Pointer {
    int id = 0;
    Vector2 position, pressPosition;
    engine::Ref<Selectable> pressed;     // went down on it, no up yet
    engine::Ref<Selectable> hovered;     // under the pointer now
    engine::Ref<ScrollView> dragTarget;  // would take a drag of this press
    engine::Ref<ScrollView> dragging;    // has taken it
    bool scrolled = false;               // a scroll drag happened: no click
  };

  void Press(Pointer& p, Vector2 at);
  void Move(Pointer& p, Vector2 to, double time);
  void Release(Pointer& p, Vector2 at, double time);
  void Cancel(Pointer& p);
  void Hover(Pointer& p, Selectable* s);

  engine::Engine* engine_ = nullptr;
  std::vector<Pointer> pointers_;
};

}  // namespace ui::detail
