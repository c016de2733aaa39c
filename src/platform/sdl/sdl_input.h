// Input from SDL: fingers (the mouse arrives as finger 0, see Window), the back key
// (Escape, and the Android back key), window size changes and the window's close button.
// F11 and Alt+Enter switch the window between the desktop and a window, and the window's
// focus and minimising are noted on it (Window::inBackground). Runs in the engine's input
// phase; it is the one place that takes events off SDL's queue.
#pragma once

#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/sdl/window.h"

namespace engine::sdl {

class SdlInput final : public engine::System {
 public:
  // `onBackground` hears each change of the window's inBackground(), with its new value.
  explicit SdlInput(std::shared_ptr<Window> window, std::function<void(bool)> onBackground = {})
      : window_(std::move(window)), onBackground_(std::move(onBackground)) {}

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
  std::function<void(bool)> onBackground_;
  std::vector<HeldFinger> held_;
  int screenWidth_ = 0, screenHeight_ = 0;
};

}  // namespace engine::sdl
