#include "platform/sdl/sdl_input.h"

#include <algorithm>

namespace engine::sdl {

void SdlInput::Input(engine::Engine& e) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(e, event);
  int w = window_->drawableWidth(), h = window_->drawableHeight();
  // Both remembered sizes start at 0, so the first pass reports the real size without waiting for
  // a resize.
  if (w != screenWidth_ || h != screenHeight_) {
    screenWidth_ = w;
    screenHeight_ = h;
    engine::InputEvent screen;
    screen.kind = engine::InputEvent::Kind::Screen;
    screen.width = w;
    screen.height = h;
    e.input().Apply(screen);
  }
}

// On a 1280 by 720 surface, a finger at (0.25, 0.25) lands on (320, 540).
engine::Vector2 SdlInput::ToPixels(float normalizedX, float normalizedY) const {
  // SDL measures fingers from the top-left; the game from the bottom-left.
  return {normalizedX * window_->drawableWidth(), (1 - normalizedY) * window_->drawableHeight()};
}

void SdlInput::Send(engine::Engine& e, int id, engine::TouchPhase phase, engine::Vector2 position) {
  engine::InputEvent ev;
  ev.kind = engine::InputEvent::Kind::Touch;
  ev.touch = {id, position, phase};
  e.input().Apply(ev);
}

void SdlInput::Handle(engine::Engine& e, const SDL_Event& event) {
  switch (event.type) {
    case SDL_FINGERDOWN: {
      const SDL_TouchFingerEvent& f = event.tfinger;
      int id = 0;
      while (std::any_of(held_.begin(), held_.end(), [id](const HeldFinger& h) { return h.id == id; })) ++id;
      held_.push_back({f.touchId, f.fingerId, id});
      Send(e, id, engine::TouchPhase::Began, ToPixels(f.x, f.y));
      break;
    }
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const SDL_TouchFingerEvent& f = event.tfinger;
      auto it = std::find_if(held_.begin(), held_.end(),
                             [&](const HeldFinger& h) { return h.device == f.touchId && h.finger == f.fingerId; });
      if (it == held_.end()) break;  // went down before the game saw it
      bool up = event.type == SDL_FINGERUP;
      Send(e, it->id, up ? engine::TouchPhase::Ended : engine::TouchPhase::Moved, ToPixels(f.x, f.y));
      if (up) held_.erase(it);
      break;
    }
    case SDL_KEYDOWN: {
      if (event.key.repeat) break;
      const SDL_Keycode key = event.key.keysym.sym;
      const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
      if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
        engine::InputEvent back;
        back.kind = engine::InputEvent::Kind::BackKey;
        e.input().Apply(back);
      } else if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
        window_->SetFullscreen(!window_->fullscreen());
      }
      break;
    }
    case SDL_WINDOWEVENT:
      // Fingers held while the window loses focus never report their lift: end them here.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        for (const HeldFinger& h : held_) {
          engine::Vector2 last;
          for (const engine::Touch& t : e.input().touches())
            if (t.fingerId == h.id) last = t.position;
          Send(e, h.id, engine::TouchPhase::Canceled, last);
        }
        held_.clear();
      }
      if (window_->Note(event.window)) {
        e.input().SetInBackground(window_->inBackground());
        if (onBackground_) onBackground_(window_->inBackground());
      }
      break;
    case SDL_QUIT:
      e.Quit();
      break;
    default:
      break;
  }
}

}  // namespace engine::sdl
