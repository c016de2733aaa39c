// The game's window and its OpenGL context. With `offscreen` the window is drawn through
// SDL's offscreen video driver (EGL on Mesa's software renderer): no display is needed and
// the pixels are the same as in a real window, which is how tests and --headless
// screenshots render.
#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <span>
#include <string>
#include <utility>

#include "platform/sdl/frame_damage.h"
#include "platform/webview.h"

namespace engine::sdl {

struct WindowOptions {
  // Pixels; the window can be resized, and never opens larger than the desktop has room for.
  int width = 1280;
  int height = 720;
  bool fullscreen = false;  // the whole desktop, at its resolution
  bool offscreen = false;
  // An OpenGL ES 3.0 context instead of OpenGL 3.3 core (what a phone has).
  bool gles = false;
  bool vsync = true;
  std::string title = "Twin Orbs";
};

class Window {
 public:
  // Null, with one log line saying why, when no window or context can be had.
  static std::shared_ptr<Window> Open(const WindowOptions& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool gles() const { return gles_; }
  // Size of the drawing surface in pixels (can differ from the window size on high-DPI
  // screens); changes when the window is resized.
  int drawableWidth() const;
  int drawableHeight() const;
  // Pixels; an offscreen window takes the size exactly.
  void Resize(int width, int height) const;
  // Where the window is on the desktop (its top-left corner) and its size, in the
  // desktop's pixels.
  engine::DesktopBox desktopPlace() const;
  void MakeCurrent() const;
  void Swap() const;

  // Whether the window can show parts of the drawn frame: they are copied from the back
  // buffer to the screen and the back buffer keeps every pixel, since it is never swapped
  // (X11 with Mesa's sub-buffer copy). Then a frame needs only its changed parts drawn.
  bool showsParts() const { return showsParts_; }
  // Shows these parts of the back buffer (rows from the bottom); the rest of the screen
  // keeps what it shows. False when the window cannot (not showsParts(), or a part lies
  // outside the buffer as the window system sees it, during a resize): Swap() then.
  bool ShowParts(std::span<const PixelBox> parts) const;
  // True once after the screen lost some of the window's pixels (the window was uncovered
  // or shown again): the whole frame must be shown again.
  bool TakeExposed() { return std::exchange(exposed_, false); }

  // Between a window and the whole desktop; leaving the desktop gives the window back the
  // size it had before.
  bool fullscreen() const;
  void SetFullscreen(bool on);
  // The window's size when not covering the desktop (while it does, the size it goes back
  // to), in the units --size takes.
  void windowedSize(int& width, int& height) const;

  // Minimised, hidden or without the focus: the player is elsewhere. Kept by SdlInput from
  // the window's events; a window starts in front.
  bool inBackground() const { return !focused_ || minimized_; }
  // Takes one SDL window event; true when it changed inBackground(). Kept by SdlInput, or
  // by whatever pumps the window's events when the game reads no input from SDL.
  bool Note(const SDL_WindowEvent& event);

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool gles_ = false;
  bool focused_ = true;
  bool minimized_ = false;
  bool showsParts_ = false;
  bool exposed_ = false;
  int windowedWidth_ = 0, windowedHeight_ = 0;  // kept while on the whole desktop
};

}  // namespace engine::sdl
