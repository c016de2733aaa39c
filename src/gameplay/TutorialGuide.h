// A hint on how to play, shown until the first ball of the attempt is launched.
#pragma once

#include <vector>

#include "platform/engine.h"

class PlayerFire;

class TutorialGuide : public engine::Behaviour {
 public:
  void Start() override;
  void Update() override;

 private:
  std::vector<engine::Ref<PlayerFire>> pf;
};
