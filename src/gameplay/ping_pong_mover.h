// Moves its object back and forth along a straight line: from where the stage put it to
// that place plus `offset` and back, once every `period` seconds of game time, easing in
// and out at both ends. Moves in physics steps, so a kinematic piece carries what rides on
// it and pushes what it meets at the speed it really has.
#pragma once

#include "platform/engine.h"

class PingPongMover : public engine::Behaviour {
 public:
  engine::Vector3 offset{0, 2, 0};  // world units, from the start position
  float period = 4;                 // seconds for the way there and back
  float phase = 0;                  // fraction of a period already gone at the start, 0..1

  // The place the piece started from: it moves between there and there + `offset`.
  engine::Vector3 startPosition() const { return start_; }

  void Start() override;
  void FixedUpdate() override;
  void Describe(engine::Fields& f) override;

 private:
  engine::Vector3 start_;
  float elapsed_ = 0;
};
