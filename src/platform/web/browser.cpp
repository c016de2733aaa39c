#include "platform/web/browser.h"

#include "platform/web/back_gesture.h"

namespace engine::web {

Browser AddBrowserSystems(engine::Engine& e, bool keepFrame) {
  Browser b;
  engine::sdl::WindowOptions window;
  window.gles = true;
  b.window = engine::sdl::Window::Open(window);
  if (!b.window) return {};
  // The browser samples the canvas itself (antialias: the context's default); the
  // renderer draws whole frames, which a graphics card and WebGL prefer.
  b.renderer = engine::sdl::GlRenderer::Create(b.window, 0, true, keepFrame, false);
  if (!b.renderer) return {};
  b.audio = WebAudio::Open();
  // A hidden page is not heard: its sound waits for the player, as its time does.
  std::weak_ptr<WebAudio> audio = b.audio;
  b.input = std::make_shared<engine::sdl::SdlInput>(b.window, [audio](bool inBackground) {
    if (auto a = audio.lock()) a->SetPaused(inBackground);
  });
  e.AddSystem(b.input);
  e.AddSystem(std::make_shared<BackGesture>());
  e.AddSystem(b.renderer);
  if (b.audio) e.AddSystem(b.audio);
  return b;
}

}  // namespace engine::web
