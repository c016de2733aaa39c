// The grey copy of a shot or a sheet keeps each pixel's luminance, so that it shows what a
// player who cannot tell the hues apart sees.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "stagetool/sheet.h"

namespace {

TEST(GreyCopy, KeepsEachPixelsLuminance) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("stagetool-grey-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // Black, white, full green, full red, full blue: their luminances are 0, 1, 0.7152,
  // 0.2126 and 0.0722, coded back to sRGB.
  const std::vector<std::uint8_t> rgb = {0, 0, 0, 255, 255, 255, 0, 255, 0, 255, 0, 0, 0, 0, 255};
  const int expected[] = {0, 255, 220, 127, 76};
  const std::string in = (dir / "in.png").string(), out = (dir / "out.png").string();
  ASSERT_TRUE(stbi_write_png(in.c_str(), 5, 1, 3, rgb.data(), 15));
  ASSERT_TRUE(stagetool::WriteGreyCopy(in, out));
  int w = 0, h = 0, channels = 0;
  std::uint8_t* grey = stbi_load(out.c_str(), &w, &h, &channels, 0);
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(channels, 1);
  ASSERT_EQ(w, 5);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(grey[i], expected[i], 1) << i;
  stbi_image_free(grey);
  EXPECT_FALSE(stagetool::WriteGreyCopy((dir / "missing.png").string(), out));
  fs::remove_all(dir);
}

}  // namespace
