// Asks the platform for 60 frames per second.
#pragma once

#include "platform/engine.h"

class FrameRate : public engine::Behaviour {
 public:
  static constexpr int kTargetFrameRate = 60;
  void Start() override;
};
