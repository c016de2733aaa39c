// Holds its object's animation still for a while after the first frame, then plays it.
#pragma once

#include "platform/engine.h"
#include "platform/render.h"

class DelayAni : public engine::Behaviour {
 public:
  float delayTime = 1.0f;  // seconds of game time
  engine::Ref<engine::Animation> mAni;

  void Start() override;
  void Describe(engine::Fields& f) override { f("delayTime", delayTime); }

 private:
  engine::Routine PlayLater(float seconds);
};
