// Input from SDL: fingers (the mouse arrives as finger 0, see Window), the back key
// (Escape, and the Android back key), window size changes and the window's close button.
// Runs in the engine's input phase; it is the one place that takes events off SDL's queue.
#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/sdl/window.h"

namespace sdl {

class SdlInput final : public engine::System {
 public:
  explicit SdlInput(std::shared_ptr<Window> window) : window_(std::move(window)) {}

  void Input(engine::Engine& e) override;

 private:
  // Turns one SDL event into engine input.
  void Handle(engine::Engine& e, const SDL_Event& event);
  struct HeldFinger {
    SDL_TouchID device;
    SDL_FingerID finger;
    int id;  // the engine's finger id: the lowest one free when the finger went down
  };
  engine::Vector2 ToPixels(float normalizedX, float normalizedY) const;
  void Send(engine::Engine& e, int id, engine::TouchPhase phase, engine::Vector2 position);

  std::shared_ptr<Window> window_;
  std::vector<HeldFinger> held_;
  int screenWidth_ = 0, screenHeight_ = 0;
};

}  // namespace sdl
