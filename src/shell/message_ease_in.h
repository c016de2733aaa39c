// Eases a message in rather than letting it pop up: after `delay` seconds of game time,
// the object grows from `fromScale` to its own size while its graphics and those below it
// fade in from clear to their own colours over `duration`. Game time drives it, so a
// paused game (a full-screen ad sets the time scale to 0) holds it where it is. Look only:
// what is shown and what is written stays as the caller set it.
#pragma once

#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

class MessageEaseIn : public engine::Behaviour {
 public:
  float delay = 0.12f;     // seconds of game time before it starts
  float duration = 0.3f;   // seconds of game time from start to full
  float fromScale = 0.8f;  // of the object's own scale

  // Starts again from clear, taking the colours the graphics have now as the end ones.
  void Play();
  // 0 before it starts, rising to 1 when the message is fully in.
  float progress() const;

  void Update() override;
  // Hidden mid-way, the message is put back as it was, so the next time it is shown
  // without an ease (the fail message) it is whole.
  void OnDisable() override;
  void Describe(engine::Fields& f) override;

 private:
  void Apply(float eased);
  void Finish();

  std::vector<std::pair<ui::Graphic*, float>> alphas_;  // each graphic with its own alpha
  engine::Vector3 scale_;
  float age_ = 0;
  bool playing_ = false;
};
