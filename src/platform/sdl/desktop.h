// The desktop backends together, as the game binary starts them: a window (or the
// offscreen surface) with input and the renderer, and sound.
#pragma once

#include <memory>

#include "platform/engine.h"
#include "platform/sdl/mixer_audio.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/window.h"

namespace engine::sdl {

struct DesktopOptions {
  WindowOptions window;
  // Samples per pixel for smooth edges; 0: none. Cheap on a graphics card, but on a
  // software renderer every sample is the processor's work (four make a 1280x720 frame
  // some 60% slower), so offscreen drawing goes without, and with `multisampleOnCpu`
  // false so does a software-rendered window.
  int multisample = 0;
  bool multisampleOnCpu = true;
  // False: the frame is drawn straight into the window and cannot be read back (no
  // screenshot). It saves copying every frame into the window, a full-screen pass on a
  // software renderer.
  bool keepFrame = true;
  // False: a software renderer draws every frame whole, also where it could draw only
  // what changed (see GlRenderer::Create).
  bool changedPartsOnly = true;
  // False: no sound device is opened at all (a caller that brings its own audio output).
  bool audio = true;
  // False: SDL feeds no input at all (a replay or a test does), and the window takes the
  // engine's screen size every frame instead of reporting its own, so that what is drawn
  // is the screen the game laid itself out for. The window's close button and a
  // termination signal still end the game.
  bool input = true;
};

struct Desktop {
  std::shared_ptr<Window> window;
  std::shared_ptr<SdlInput> input;  // null when the options asked for no input
  std::shared_ptr<GlRenderer> renderer;
  std::shared_ptr<MixerAudio> audio;
  explicit operator bool() const { return renderer != nullptr; }
};

// Opens the window and adds input (or the window's following of the engine's screen),
// renderer and sound to the engine as systems, in that order. When no window or renderer can be had, nothing is added
// and the result is empty (the reason is in the log). Sound that cannot be had leaves `audio` empty.
Desktop AddDesktopSystems(engine::Engine& e, const DesktopOptions& options);

}  // namespace engine::sdl
