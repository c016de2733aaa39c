// The browser's backends together, as the page starts them: the canvas with WebGL 2, the
// renderer and input of the desktop over it (SDL's emscripten drivers feed touches, the
// mouse and keys as SDL events), and Web Audio.
#pragma once

#include <memory>

#include "platform/engine.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/window.h"
#include "platform/web/web_audio.h"

namespace engine::web {

struct Browser {
  std::shared_ptr<engine::sdl::Window> window;
  std::shared_ptr<engine::sdl::SdlInput> input;
  std::shared_ptr<engine::sdl::GlRenderer> renderer;
  std::shared_ptr<WebAudio> audio;  // null without Web Audio
  explicit operator bool() const { return renderer != nullptr; }
};

// Takes the page's canvas and adds input, renderer and sound to the engine as systems, in
// that order. Empty, with nothing added, when the page has no WebGL 2 (the log says why).
// `keepFrame`: the frame is drawn in a buffer of the renderer's own, so it can be read
// back (screenshots), and copied to the canvas.
Browser AddBrowserSystems(engine::Engine& e, bool keepFrame);

}  // namespace engine::web
