// What the player sees of a game they have left for another window: its time stands still
// (the frames run with no time passing), and this dims it and says "Paused" until they are
// back. Its object stays active; the first child is what it shows.
#pragma once

#include "platform/engine.h"

class PauseOverlay : public engine::Behaviour {
 public:
  void Update() override;
};
