#include "platform/sdl/desktop.h"

namespace engine::sdl {

namespace {

// Sizes the window to the engine's screen, after whatever fed this frame's input.
class FollowEngineScreen final : public engine::System {
 public:
  explicit FollowEngineScreen(std::shared_ptr<Window> window) : window_(std::move(window)) {}
  void Input(engine::Engine& e) override {
    // Nothing SDL sees is the game's input here, but the window's close button and a
    // termination signal (which SDL turns into a quit event) still end the game.
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) e.Quit();
    // An uncovered window is still shown again; its focus does not pause a game that
    // follows no player.
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) > 0)
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED) window_->Note(event.window);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    const int w = e.input().screenWidth(), h = e.input().screenHeight();
    if (w > 0 && h > 0 && (w != window_->drawableWidth() || h != window_->drawableHeight())) window_->Resize(w, h);
  }

 private:
  std::shared_ptr<Window> window_;
};

}  // namespace

Desktop AddDesktopSystems(engine::Engine& e, const DesktopOptions& options) {
  Desktop d;
  d.window = Window::Open(options.window);
  if (!d.window) return {};
  d.renderer = GlRenderer::Create(d.window, options.multisample, options.multisampleOnCpu, options.keepFrame,
                                  options.changedPartsOnly);
  if (!d.renderer) return {};
  if (options.audio) d.audio = MixerAudio::Open();
  if (options.input) {
    // A game the player has left is not heard: its sound waits for them, as its time does.
    std::weak_ptr<MixerAudio> audio = d.audio;
    d.input = std::make_shared<SdlInput>(d.window, [audio](bool inBackground) {
      if (auto a = audio.lock()) a->SetPaused(inBackground);
    });
    e.AddSystem(d.input);
  } else {
    e.AddSystem(std::make_shared<FollowEngineScreen>(d.window));
  }
  e.AddSystem(d.renderer);
  if (d.audio) e.AddSystem(d.audio);
  return d;
}

}  // namespace engine::sdl
