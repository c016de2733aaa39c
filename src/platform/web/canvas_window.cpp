// The browser's side of engine::sdl::Window (platform/sdl/window.h): the window is the
// page's canvas, through SDL's emscripten video driver, with a WebGL 2 context (OpenGL ES
// 3.0). The page's style sizes the canvas; SDL keeps its pixels at that size times the
// device's pixel ratio through resizes and turns of the phone. A hidden page (another tab,
// the phone's home screen) counts as minimised.
#include <string>

#include "platform/engine.h"
#include "platform/sdl/window.h"

namespace engine::sdl {

std::shared_ptr<Window> Window::Open(const WindowOptions& options) {
  // Gameplay reads fingers only: the mouse arrives as finger 0, and real touches must not
  // come back a second time as mouse events.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    engine::Log(std::string("Window: cannot start SDL video: ") + SDL_GetError());
    return nullptr;
  }
  std::shared_ptr<Window> w(new Window());
  w->gles_ = true;  // WebGL 2 is OpenGL ES 3.0, whatever the options asked
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
  w->windowedWidth_ = options.width;
  w->windowedHeight_ = options.height;
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, options.width,
                                options.height, flags);
  if (!w->window_) {
    engine::Log(std::string("Window: cannot take the page's canvas: ") + SDL_GetError());
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    engine::Log(std::string("Window: no WebGL 2 context: ") + SDL_GetError());
    return nullptr;
  }
  return w;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::drawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int Window::drawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

void Window::Resize(int width, int height) const { SDL_SetWindowSize(window_, width, height); }

void Window::MakeCurrent() const { SDL_GL_MakeCurrent(window_, context_); }

// The browser shows the canvas when the frame's callback returns; there is no swap.
void Window::Swap() const {}

// A page shows whole frames only.
bool Window::ShowParts(std::span<const PixelBox>) const { return false; }

// The page already fills the browser's window; a full screen of its own is the browser's
// to give (its menu, or the phone's own), not the game's.
bool Window::fullscreen() const { return false; }

void Window::SetFullscreen(bool) {}

void Window::windowedSize(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

bool Window::Note(const SDL_WindowEvent& event) {
  const bool before = inBackground();
  switch (event.event) {
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_MINIMIZED:
      minimized_ = true;
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
      minimized_ = false;
      exposed_ = true;
      break;
    default:
      break;
  }
  return inBackground() != before;
}

}  // namespace engine::sdl
