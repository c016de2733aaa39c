/*
 * Keeps its own clock and computes the position afresh from the start in each physics step, so
 * rounding in the position never adds up.
 */
#include "gameplay/ping_pong_mover.h"

#include <cmath>
#include <numbers>

void PingPongMover::Describe(engine::Fields& f) {
  f("offset", offset);
  f("period", period);
  f("phase", phase);
}

void PingPongMover::Start() {
  start_ = transform().localPosition();
  // Written as a negation so that NaN is caught too, which the test in FixedUpdate would let
  // through.
  if (!(period > 0)) {
    engine::Log("PingPongMover '" + engine::EscapeForLog(gameObject().name()) + "': period " + std::to_string(period) +
                " is not above 0; the piece stands still");
    period = 0;
  }
}

void PingPongMover::FixedUpdate() {
  if (period <= 0) return;
  elapsed_ += engine::time::deltaTime();
  // With period 4 and phase 0.25, one second gives 0.5 turns: the far end.
  float turns = elapsed_ / period + phase;
  // 0 at the start position, 1 at the far end, with no jolt at either end.
  float along = 0.5f - 0.5f * std::cos(2 * std::numbers::pi_v<float> * turns);
  transform().SetLocalPosition(start_ + offset * along);
}
