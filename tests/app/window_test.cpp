// The game's window on a real X display (ctest runs this program under xvfb-run): it opens
// as the last run left it, its time stands still while the player is elsewhere, and its
// size and fullscreen choice are kept at the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL2/SDL.h>

#include <filesystem>

#include "app/devices.h"
#include "app/log_capture.h"
#include "app/window_memory.h"
#include "support/table_rows.h"

namespace {

namespace fs = std::filesystem;

class GameWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under xvfb-run";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    memory = fs::temp_directory_path() / ("twinorbs-window-" + std::to_string(getpid())) / "window.json";
    fs::remove_all(memory.parent_path());
  }
  void TearDown() override { fs::remove_all(memory.parent_path()); }
  static void Push(Uint8 windowEvent) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = windowEvent;
    SDL_PushEvent(&ev);
  }
  fs::path memory;
  app::GameOptions options;  // a window, not headless
  app::LogCapture quiet;
};

struct OpenCase {
  const char* label;
  std::optional<app::WindowMemory> remembered;
  int sizeWidth, sizeHeight;  // --size, 0 when not given
  int width, height;          // what the window opens at
};

class WindowOpens : public GameWindow, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(WindowOpens, AsTheLastRunLeftItUnlessTheCommandLineSaysOtherwise) {
  const OpenCase& c = GetParam();
  if (c.remembered) {
    ASSERT_TRUE(app::WriteWindowMemory(memory, *c.remembered));
  }
  options.width = c.sizeWidth;
  options.height = c.sizeHeight;
  engine::Engine e;
  app::Devices devices(e, options, memory);
  ASSERT_TRUE(devices.ok());
  e.Frame(devices.NextFrameStep(e));
  EXPECT_EQ(e.input().screenWidth(), c.width);
  EXPECT_EQ(e.input().screenHeight(), c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowOpens,
    testing::Values(OpenCase{"first_run", std::nullopt, 0, 0, 1280, 720},
                    OpenCase{"remembered", app::WindowMemory{800, 600, false}, 0, 0, 800, 600},
                    OpenCase{"size_option_wins", app::WindowMemory{800, 600, false}, 640, 360, 640, 360},
                    // Xvfb's screen is 1280x1024: a window remembered from a bigger one fits.
                    OpenCase{"cut_to_the_screen", app::WindowMemory{4000, 3000, false}, 0, 0, 1280, 1024}),
    test::ByLabel());

TEST_F(GameWindow, TimeStandsStillWhileTheWindowIsInTheBackground) {
  engine::Engine e;
  app::Devices devices(e, options, memory);
  ASSERT_TRUE(devices.ok());
  for (int i = 0; i < 3; ++i) e.Frame(devices.NextFrameStep(e));
  // Each way of leaving is undone by its own event at the end of the round, so the second round
  // starts with time running again.
  for (Uint8 away : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}) {
    Push(away);
    e.Frame(devices.NextFrameStep(e));  // takes the event
    // Read only after the frame that takes the event, since that frame may still carry a step of
    // its own.
    const double before = e.time(), unscaledBefore = e.unscaledTime();
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(devices.NextFrameStep(e), 0) << int(away);
      e.Frame(0);
    }
    EXPECT_EQ(e.time(), before);
    EXPECT_EQ(e.unscaledTime(), unscaledBefore);
    Push(away == SDL_WINDOWEVENT_FOCUS_LOST ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_RESTORED);
    e.Frame(devices.NextFrameStep(e));
    // The frame that takes the return event is not judged; this second step must be positive again
    // yet short.
    const float back = devices.NextFrameStep(e);
    EXPECT_GT(back, 0) << int(away);
    EXPECT_LT(back, 0.1f) << "the time away is not made up for at once";
  }
}

TEST_F(GameWindow, AResizedWindowIsFollowedAndItsSizeKeptAtTheEnd) {
  {
    // The inner scope destroys the window and engine before the file is read, so RememberWindow
    // has to be called inside it.
    engine::Engine e;
    app::Devices devices(e, options, memory);
    ASSERT_TRUE(devices.ok());
    e.Frame(devices.NextFrameStep(e));
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 900, 500);
    // The resize reaches the engine's input only when the next NextFrameStep takes it, hence one
    // more frame before the checks.
    e.Frame(devices.NextFrameStep(e));
    EXPECT_EQ(e.input().screenWidth(), 900) << "the game lays itself out for the new size";
    EXPECT_EQ(e.input().screenHeight(), 500);
    devices.RememberWindow();
  }
  auto kept = app::ReadWindowMemory(memory);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->width, 900);
  EXPECT_EQ(kept->height, 500);
  EXPECT_FALSE(kept->fullscreen);
}

}  // namespace
