// The browser's back (the phone's back gesture, the back button, Alt+Left) as the game's
// back key. The page keeps one entry of its own on top of the history: going back from it
// stays on the page, puts the entry back and hands the game one back key, as a phone's back
// key does in an app. Escape needs nothing here: SDL delivers it as a key.
#pragma once

#include "platform/engine.h"

namespace engine::web {

class BackGesture final : public engine::System {
 public:
  BackGesture();
  // Each back since the last frame becomes one back key.
  void Input(engine::Engine& e) override;
};

}  // namespace engine::web
