// `stagetool shot` draws the stage as the player first sees it: the picture has the
// screen's size, and the balls are where the aiming code will look for them.
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "stagetool/attempt.h"
#include "stagetool/shot.h"

namespace {

struct Rgb {
  int r, g, b;
};

TEST(Shot, ShowsTheStageWithItsBallsWhereTheyStart) {
  const std::string assets = TWINORBS_ASSET_DIR;
  const std::string png =
      (std::filesystem::temp_directory_path() / ("stagetool-shot-" + std::to_string(getpid()) + ".png")).string();
  constexpr int kStage = 4;
  ASSERT_EQ(stagetool::TakeShot(kStage, assets, png), 0);
  std::string error;
  auto balls = stagetool::FindBalls(kStage, assets, error);
  ASSERT_TRUE(balls) << error;

  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &channels, 3);
  ASSERT_NE(pixels, nullptr) << png;
  EXPECT_EQ(w, stagetool::kScreenWidth);
  EXPECT_EQ(h, stagetool::kScreenHeight);
  auto at = [&](engine::Vector2 screen) {  // screen positions count from the bottom left
    int x = static_cast<int>(std::lround(screen.x)), y = h - 1 - static_cast<int>(std::lround(screen.y));
    const unsigned char* p = pixels + (static_cast<std::size_t>(y) * w + x) * 3;
    return Rgb{p[0], p[1], p[2]};
  };
  // Ball A is cyan, ball B pink, whatever the light and the backdrop do to them.
  Rgb a = at((*balls)[0]), b = at((*balls)[1]);
  EXPECT_GT(a.b, a.r + 60) << a.r << " " << a.g << " " << a.b;
  EXPECT_GT(a.g, a.r + 60);
  EXPECT_GT(b.r, b.g + 60) << b.r << " " << b.g << " " << b.b;
  stbi_image_free(pixels);
  std::filesystem::remove(png);
}

TEST(Shot, OfAStageThatIsNotThereFails) {
  const std::string png =
      (std::filesystem::temp_directory_path() / ("stagetool-no-shot-" + std::to_string(getpid()) + ".png")).string();
  EXPECT_NE(stagetool::TakeShot(4, "/nonexistent-assets", png), 0);
  EXPECT_FALSE(std::filesystem::exists(png));
}

}  // namespace
