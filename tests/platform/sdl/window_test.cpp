#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stb/stb_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/log_capture.h"
#include "platform/sdl/window.h"
#include "support/table_rows.h"

namespace {

TEST(Window, OffscreenHasTheSizeAskedFor) {
  engine::sdl::WindowOptions o;
  o.offscreen = true;
  o.width = 333;
  o.height = 222;
  auto w = engine::sdl::Window::Open(o);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->drawableWidth(), 333);
  EXPECT_EQ(w->drawableHeight(), 222);
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
}

// Without a display SDL quietly picks its offscreen driver; a game window there would run
// unseen, so it is refused.
TEST(Window, WithoutADisplayNoWindowIsPretended) {
  app::LogCapture log;
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  engine::sdl::WindowOptions o;
  auto w = engine::sdl::Window::Open(o);
  unsetenv("SDL_VIDEODRIVER");
  EXPECT_EQ(w, nullptr);
  EXPECT_EQ(log.Count("Window: no display to show a window on"), 1);
}

struct RunResult {
  int exitCode;
  std::string output;
};

RunResult RunGame(const std::string& args) {
  std::string cmd = std::string(TWINORBS_BINARY_DIR) + "/src/app/twinorbs " + args + " 2>&1";
  RunResult r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
  int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

struct ShotCase {
  const char* label;
  std::string size;    // --size, or empty
  std::string replay;  // replay file text, or empty
  int width, height;   // of the picture
};

class HeadlessScreenshot : public testing::TestWithParam<ShotCase> {};

// The game binary's --headless --screenshot: a few frames of the desktop check scene drawn
// offscreen at the game's screen size (the engine's, --size, or what a replay recorded),
// its title text and the orange ball where they belong.
TEST_P(HeadlessScreenshot, DrawsTheLastFrameAtTheGamesScreenSize) {
  namespace fs = std::filesystem;
  const ShotCase& c = GetParam();
  fs::path dir = fs::temp_directory_path() / ("twinorbs-shot-" + std::to_string(getpid()) + "-" + c.label);
  fs::create_directories(dir);
  fs::path png = dir / "shot.png";
  std::string args = "--headless --frames 3 --scene desktop-check --store " + (dir / "p.db").string() +
                     " --screenshot " + png.string();
  if (!c.size.empty()) args += " --size " + c.size;
  if (!c.replay.empty()) {
    std::ofstream(dir / "input.replay") << c.replay;
    args += " --replay " + (dir / "input.replay").string();
  }
  RunResult r = RunGame(args);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  int w = 0, h = 0, channels = 0;
  unsigned char* px = stbi_load(png.c_str(), &w, &h, &channels, 3);
  ASSERT_NE(px, nullptr) << r.output;
  EXPECT_EQ(w, c.width);
  EXPECT_EQ(h, c.height);
  auto at = [&](float fx, float fyFromTop) {
    return px + (static_cast<std::size_t>(fyFromTop * h) * w + static_cast<std::size_t>(fx * w)) * 3;
  };
  int titleInk = 0;
  for (float y = 0.01f; y < 0.14f; y += 0.5f / h)
    for (float x = 0; x < 1; x += 1.0f / w) titleInk += at(x, y)[0] > 200 && at(x, y)[2] > 200;
  EXPECT_GT(titleInk, 200);
  // The orange ball sits at (-3, 0) before a camera at z = -12 with a 60 degree view.
  float ballX = 0.5f - 3 / (12 * std::tan(30 * 3.14159265f / 180) * w / h) / 2;
  unsigned char* ball = at(ballX, 0.5f);
  EXPECT_GT(ball[0], 150);
  EXPECT_LT(ball[2], 100);
  stbi_image_free(px);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Sizes, HeadlessScreenshot,
                         testing::Values(ShotCase{"engine_screen", "", "", 1920, 1080},
                                         ShotCase{"given_size", "640x360", "", 640, 360},
                                         ShotCase{"replay_wins", "640x360", "1 screen 800 600\n", 800, 600}),
                         test::ByLabel());

TEST(GameBinary, RefusesAWindowSizeItCannotUse) {
  for (const char* size : {"640", "640x", "x360", "10x10", "640x360x2", "big"}) {
    RunResult r = RunGame(std::string("--headless --frames 1 --size ") + size);
    EXPECT_NE(r.exitCode, 0) << size;
    EXPECT_NE(r.output.find("WIDTHxHEIGHT"), std::string::npos) << size << ": " << r.output;
  }
}

}  // namespace
