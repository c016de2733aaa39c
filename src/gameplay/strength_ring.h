// The launch strength around a ball being aimed: a faint full circle marks full power and
// an arc from the top, clockwise, fills it as the pull grows, turning from white through
// yellow to red at full power. It sits on the ball, so it stays readable when the aim line
// runs off the screen. Look only: nothing of it takes part in physics.
#pragma once

#include "platform/engine.h"
#include "platform/render.h"

class StrengthRing {
 public:
  // World units around the ball's centre.
  static constexpr float kRadius = 0.95f;
  static constexpr float kWidth = 0.14f;

  // Shows the ring round `centre` for `strength` out of `fullPower`; made on first use in
  // the scene of `owner`.
  void Show(const engine::GameObject& owner, engine::Vector3 centre, float strength, float fullPower);
  // Removes the ring (the ball was launched).
  void Hide();

 private:
  engine::Ref<engine::LineRenderer> track_, arc_;
};
