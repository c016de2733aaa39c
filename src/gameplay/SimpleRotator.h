// Turns its object about the world y axis at a constant speed.
#pragma once

#include "platform/engine.h"

class SimpleRotator : public engine::Behaviour {
 public:
  float speed = 10;  // degrees per second of game time

  void Update() override;
  void Describe(engine::Fields& f) override { f("speed", speed); }
};
