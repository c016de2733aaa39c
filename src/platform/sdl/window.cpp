#include "platform/sdl/window.h"

#include <algorithm>
#include <string>

#include "platform/engine.h"

// Last: Xlib's macros (Bool, Status, None...) would otherwise clash with the names above.
#include <epoxy/glx.h>

namespace engine::sdl {

namespace {

int xErrors = 0;

int CountXError(Display*, XErrorEvent*) {
  ++xErrors;
  return 0;
}

// Xlib ends the program, with its own message and status 1, on an X error nobody handles.
// Where one may come (a display whose OpenGL driver is missing answers SDL's GLX requests
// with errors), they are counted instead and the caller says what failed.
class XErrorsCounted {
 public:
  XErrorsCounted() : previous_(XSetErrorHandler(CountXError)) { xErrors = 0; }
  ~XErrorsCounted() { XSetErrorHandler(previous_); }
  XErrorsCounted(const XErrorsCounted&) = delete;
  XErrorsCounted& operator=(const XErrorsCounted&) = delete;
  // Waits for the answers to every request of the current GLX context's display, so that
  // their errors are counted here.
  static void Sync() {
    if (Display* display = glXGetCurrentContext() ? glXGetCurrentDisplay() : nullptr) XSync(display, False);
  }
  int count() const { return xErrors; }

 private:
  int (*previous_)(Display*, XErrorEvent*);
};

}  // namespace

std::shared_ptr<Window> Window::Open(const WindowOptions& options) {
  // Gameplay reads fingers only: the mouse arrives as finger 0, and real touches must not
  // come back a second time as mouse events.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (options.offscreen) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    } else {
      SDL_ResetHint(SDL_HINT_VIDEODRIVER);  // an offscreen window opened earlier must not stick
    }
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    engine::Log(std::string("Window: cannot start SDL video: ") + SDL_GetError());
    return nullptr;
  }
  std::shared_ptr<Window> w(new Window());
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!options.offscreen && (driver == "offscreen" || driver == "dummy")) {
    // SDL falls back to these when there is no display: a window there would be invisible.
    engine::Log("Window: no display to show a window on (SDL video driver \"" + driver + "\")");
    return nullptr;
  }
  w->gles_ = options.gles;
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      options.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, options.gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  int width = options.width, height = options.height;
  if (!options.offscreen) {
    flags |= SDL_WINDOW_RESIZABLE;
    // A size remembered from a bigger screen than today's is cut down to what fits.
    SDL_Rect room;
    if (SDL_GetDisplayUsableBounds(0, &room) == 0 && room.w > 0 && room.h > 0) {
      width = std::min(width, room.w);
      height = std::min(height, room.h);
    }
  }
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w->windowedWidth_ = width;
  w->windowedHeight_ = height;
  XErrorsCounted xErrorsCounted;
  const auto refused = [&] {
    return xErrorsCounted.count() == 0 ? std::string()
                                       : " (the display refused " + std::to_string(xErrorsCounted.count()) +
                                             " of its OpenGL requests: is its Mesa driver installed?)";
  };
  w->window_ =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!w->window_) {
    engine::Log(std::string("Window: cannot open a window: ") + SDL_GetError() + refused());
    return nullptr;  // the destructor hands the video subsystem back
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    engine::Log(std::string("Window: no OpenGL ") + (options.gles ? "ES 3.0" : "3.3") + " context: " + SDL_GetError() +
                refused());
    return nullptr;
  }
  if (driver == "x11") XErrorsCounted::Sync();
  SDL_GL_SetSwapInterval(options.vsync && !options.offscreen ? 1 : 0);
  // Only a GLX context on X11 can copy parts of its back buffer to the window.
  if (driver == "x11" && !options.offscreen && glXGetCurrentContext()) {
    Display* display = glXGetCurrentDisplay();
    w->showsParts_ = display && epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_copy_sub_buffer");
  }
  return w;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

engine::DesktopBox Window::desktopPlace() const {
  engine::DesktopBox box;
  SDL_GetWindowPosition(window_, &box.x, &box.y);
  SDL_GetWindowSize(window_, &box.width, &box.height);
  return box;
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

void Window::Swap() const { SDL_GL_SwapWindow(window_); }

bool Window::ShowParts(std::span<const PixelBox> parts) const {
  if (!showsParts_) return false;
  Display* display = glXGetCurrentDisplay();
  const GLXDrawable drawable = glXGetCurrentDrawable();
  // A part the back buffer does not hold (the window was resized behind SDL's back) is an
  // X error, which would end the program: such a frame is reported, not shown. Errors of
  // earlier requests are not this copy's to take, hence the first sync.
  XSync(display, False);
  XErrorsCounted errors;
  for (const PixelBox& p : parts) glXCopySubBufferMESA(display, drawable, p.x0, p.y0, p.width(), p.height());
  XSync(display, False);
  return errors.count() == 0;
}

bool Window::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void Window::SetFullscreen(bool on) {
  if (on == fullscreen()) return;
  if (on) SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    engine::Log(std::string("Window: cannot ") + (on ? "cover the desktop: " : "leave the desktop: ") + SDL_GetError());
    return;
  }
  if (!on) SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
}

void Window::windowedSize(int& width, int& height) const {
  if (fullscreen()) {
    width = windowedWidth_;
    height = windowedHeight_;
  } else {
    SDL_GetWindowSize(window_, &width, &height);
  }
}

bool Window::Note(const SDL_WindowEvent& event) {
  const bool before = inBackground();
  switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
      focused_ = false;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      focused_ = true;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      minimized_ = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      minimized_ = false;
      exposed_ = true;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      exposed_ = true;
      break;
    default:
      break;
  }
  return inBackground() != before;
}

}  // namespace engine::sdl
