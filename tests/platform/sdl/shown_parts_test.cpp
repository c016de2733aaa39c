// A window that shows only the changed parts of its frames shows on the screen what a window
// showing whole frames does, and shows everything again once the screen lost it. Needs an X
// display (ctest runs this program under xvfb-run); the pixels are read from the X server.
// And a display without its OpenGL driver costs the window, not the program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/draw2d.h"
#include "platform/sdl/desktop.h"

// Last: Xlib's macros would otherwise clash with the names above.
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using engine::Color;

constexpr int kWidth = 320, kHeight = 180, kFrames = 8;

// What the window shows, as the X server holds it.
std::vector<std::uint8_t> OnScreen(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  Display* display = info.info.x11.display;
  XSync(display, False);
  XImage* image = XGetImage(display, info.info.x11.window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
  if (!image) return {};
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      pixels.insert(pixels.end(), {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                                   static_cast<std::uint8_t>(p)});
    }
  XDestroyImage(image);
  return pixels;
}

// Scribbles over the window behind the game's back, as a window lying over it would.
void Scribble(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) return;
  Display* display = info.info.x11.display;
  GC gc = XCreateGC(display, info.info.x11.window, 0, nullptr);
  XSetForeground(display, gc, 0x00ff00);
  XFillRectangle(display, info.info.x11.window, gc, 0, 0, kWidth, kHeight);
  XFreeGC(display, gc);
  XSync(display, False);
}

void Lay(int frame, engine::draw::PictureId backdrop, engine::draw::PictureId disc) {
  auto& background = engine::draw::UiBackgroundList();
  auto& ui = engine::draw::UiDrawList();
  background.Clear();
  ui.Clear();
  background.Add(engine::draw::Quad{{0, 0, 1920, 1080}, Color::White(), backdrop, 0});
  ui.Add(engine::draw::Quad{{300.0f + 90 * frame, 400, 160, 160}, Color{1, 1, 1, 0.7f}, disc, 0});
  engine::draw::Text label;
  label.text = "Frame " + std::to_string(frame / 3);
  label.rect = {100, 850, 900, 150};
  label.size = 100;
  label.color = Color::White();
  ui.Add(label);
}

struct Shown {
  bool showsParts = false;
  std::vector<std::vector<std::uint8_t>> frames;
  std::vector<std::uint8_t> afterScribbleAndExposure;
};

Shown Show(bool changedPartsOnly) {
  engine::RegisterRenderComponents();
  engine::Engine e;
  engine::sdl::DesktopOptions options;
  options.window.width = kWidth;
  options.window.height = kHeight;
  options.keepFrame = false;
  options.audio = false;
  options.changedPartsOnly = changedPartsOnly;
  engine::sdl::Desktop desktop = engine::sdl::AddDesktopSystems(e, options);
  Shown shown;
  if (!desktop) return shown;
  shown.showsParts = desktop.window->showsParts();
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  engine::GameObject& go = e.CreateObject("Main Camera");
  go.AddComponent<engine::Camera>().isMain = true;
  const auto backdrop = engine::draw::RegisterPicture(
      "test/shown-backdrop", 4, 64,
      engine::draw::MakeVerticalGradient(4, 64, Color{0.2f, 0.6f, 0.9f, 1}, Color{0.1f, 0.1f, 0.3f, 1}));
  const auto disc = engine::draw::RegisterPicture("test/shown-disc", 32, 32, engine::draw::MakeDisc(32));
  for (int frame = 0; frame < kFrames; ++frame) {
    Lay(frame, backdrop, disc);
    e.Frame(1.0f / 60);
    shown.frames.push_back(OnScreen(window));
  }
  Scribble(window);
  SDL_Event exposed{};
  exposed.type = SDL_WINDOWEVENT;
  exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
  exposed.window.windowID = SDL_GetWindowID(window);
  SDL_PushEvent(&exposed);
  e.Frame(1.0f / 60);  // nothing of the frame changed
  shown.afterScribbleAndExposure = OnScreen(window);
  engine::draw::UiBackgroundList().Clear();
  engine::draw::UiDrawList().Clear();
  return shown;
}

// Mesa's driver missing, the display answers the window's GLX requests with X errors, on
// which Xlib would end the program with its own message and status 1. In a child that has
// not loaded the driver yet (this test runs first).
TEST(WindowOnADisplay, WithoutItsOpenGlDriverFailsWithALineOfOurs) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under xvfb-run";
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    setenv("LIBGL_DRIVERS_PATH", "/nonexistent", 1);
    engine::sdl::WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    _exit(engine::sdl::Window::Open(options) ? 0 : 3);
  }
  close(out[1]);
  std::string said;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << said;
  EXPECT_EQ(said.find("X Error"), std::string::npos) << said;
  EXPECT_NE(said.find("is its Mesa driver installed?"), std::string::npos) << said;
}

TEST(ShownParts, AreWhatWholeFramesShowAndComeBackWhenExposed) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under xvfb-run";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const Shown whole = Show(false);
  const Shown inParts = Show(true);
  ASSERT_EQ(whole.frames.size(), std::size_t{kFrames}) << "no window";
  ASSERT_EQ(inParts.frames.size(), std::size_t{kFrames});
  ASSERT_TRUE(inParts.showsParts) << "Mesa's software renderer on X copies parts of its frame";
  for (int i = 0; i < kFrames; ++i) {
    ASSERT_FALSE(whole.frames[i].empty());
    EXPECT_TRUE(whole.frames[i] == inParts.frames[i]) << "frame " << i;
  }
  EXPECT_TRUE(inParts.afterScribbleAndExposure == whole.frames.back())
      << "an exposed window shows its whole frame again";
  EXPECT_TRUE(whole.afterScribbleAndExposure == whole.frames.back());
}

}  // namespace
