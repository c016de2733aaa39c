// "desktop-check": a small scene that shows the desktop runtime works end to end, until the
// game's own scenes exist. The mouse (finger 0) drags a slingshot line from the orange
// ball, letting go bursts it with a shot sound, the music loops, and a label says what
// finger 0 is doing. Escape quits. Open it with --scene desktop-check.
#pragma once

#include "platform/engine.h"
#include "platform/render.h"

namespace app {

inline constexpr const char* kDesktopCheckScene = "desktop-check";

// Registers the check's behaviour and its scene text with the engine.
void AddDesktopCheck(engine::Engine& e);

// The behaviour of the check scene: reads finger 0, moves the line, the burst and the
// label, and plays the sounds.
class DesktopCheck : public engine::Behaviour {
 public:
  engine::Ref<engine::LineRenderer> line;
  engine::Ref<engine::ParticleBurst> burst;
  engine::Ref<engine::GameObject> ball;
  engine::Ref<engine::GameObject> label;       // carries the UI text
  engine::Ref<engine::GameObject> clickSound;  // objects with an AudioSource each
  engine::Ref<engine::GameObject> shotSound;

  void Update() override;
  void Describe(engine::Fields& f) override;

 private:
  void Say(const std::string& text);
  engine::Vector3 start_;
};

}  // namespace app
