#include "sheet.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "shot.h"

namespace stagetool {

namespace {

constexpr int kColumns = 10, kRows = 10;
// Tiles keep the 16:9 shape of the 1920 x 1080 shots. With the gaps the sheet measures 10 * 260 +
// 4 = 2604 by 10 * 148 + 4 = 1484 pixels.
constexpr int kTileWidth = 256, kTileHeight = 144, kGap = 4;
constexpr int kDigitScale = 4;  // screen pixels per dot of the 3 x 5 digits

// Digits as 3 x 5 dots, one row of three bits per entry, top row first.
constexpr std::array<std::array<std::uint8_t, 5>, 10> kDigits{{{7, 5, 5, 5, 7},
                                                               {2, 6, 2, 2, 7},
                                                               {7, 1, 7, 4, 7},
                                                               {7, 1, 7, 1, 7},
                                                               {5, 5, 7, 1, 1},
                                                               {7, 4, 7, 1, 7},
                                                               {7, 4, 7, 5, 7},
                                                               {7, 1, 1, 1, 1},
                                                               {7, 5, 7, 5, 7},
                                                               {7, 5, 7, 1, 7}}};

// Rows run from the top down, three bytes per pixel without padding; `rgb` must hold width *
// height * 3 bytes before anything is drawn.
struct Sheet {
  int width, height;
  std::vector<std::uint8_t> rgb;
  // Clips the rectangle to the sheet, so one that sticks out is drawn in part.
  void Fill(int x0, int y0, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    for (int y = std::max(0, y0); y < std::min(height, y0 + h); ++y)
      for (int x = std::max(0, x0); x < std::min(width, x0 + w); ++x) {
        std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        p[0] = r, p[1] = g, p[2] = b;
      }
  }
};

// The shot shrunk into the tile at (x0, y0), each tile pixel the mean of the shot's
// pixels it covers.
void PlaceShot(Sheet& sheet, const std::uint8_t* shot, int w, int h, int x0, int y0) {
  for (int ty = 0; ty < kTileHeight; ++ty)
    for (int tx = 0; tx < kTileWidth; ++tx) {
      // For a shot 1920 wide, tile pixel 0 covers columns 0 to 6 and pixel 1 covers 7 to 14, so
      // neighbours neither overlap nor leave a gap. The lower bound of one column keeps `count`
      // above 0 when the shot is smaller than the tile.
      const int sx0 = tx * w / kTileWidth, sx1 = std::max(sx0 + 1, (tx + 1) * w / kTileWidth);
      const int sy0 = ty * h / kTileHeight, sy1 = std::max(sy0 + 1, (ty + 1) * h / kTileHeight);
      unsigned sum[3] = {0, 0, 0}, count = 0;
      for (int sy = sy0; sy < sy1; ++sy)
        for (int sx = sx0; sx < sx1; ++sx, ++count)
          for (int c = 0; c < 3; ++c) sum[c] += shot[(static_cast<std::size_t>(sy) * w + sx) * 3 + c];
      // Nothing is clipped here: the tile has to lie wholly inside the sheet.
      std::uint8_t* p = &sheet.rgb[(static_cast<std::size_t>(y0 + ty) * sheet.width + x0 + tx) * 3];
      for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(sum[c] / count);
    }
}

void DrawNumber(Sheet& sheet, int number, int x0, int y0) {
  const std::string text = std::to_string(number);
  // Three dots of digit and one of space, 16 pixels. The black box behind "100" is thus 3 * 16 + 4
  // = 52 wide and 28 high.
  const int advance = 4 * kDigitScale;
  sheet.Fill(x0, y0, static_cast<int>(text.size()) * advance + kDigitScale, 7 * kDigitScale, 0, 0, 0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Bit 4 is the left dot, so a row value of 6 lights the left and middle ones.
    const auto& rows = kDigits[static_cast<std::size_t>(text[i] - '0')];
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col)
        if (rows[static_cast<std::size_t>(row)] & (4 >> col))
          sheet.Fill(x0 + kDigitScale + static_cast<int>(i) * advance + col * kDigitScale,
                     y0 + kDigitScale + row * kDigitScale, kDigitScale, kDigitScale, 255, 255, 255);
  }
}

}  // namespace

bool WriteGreyCopy(const std::string& inPng, const std::string& outPng) {
  int w = 0, h = 0, channels = 0;
  std::uint8_t* rgb = stbi_load(inPng.c_str(), &w, &h, &channels, 3);
  if (!rgb) return false;
  auto linear = [](std::uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(w) * h);
  for (std::size_t i = 0; i < grey.size(); ++i) {
    const double y = 0.2126 * linear(rgb[i * 3]) + 0.7152 * linear(rgb[i * 3 + 1]) + 0.0722 * linear(rgb[i * 3 + 2]);
    const double coded = y <= 0.0031308 ? 12.92 * y : 1.055 * std::pow(y, 1 / 2.4) - 0.055;
    grey[i] = static_cast<std::uint8_t>(std::lround(std::clamp(coded, 0.0, 1.0) * 255));
  }
  stbi_image_free(rgb);
  return stbi_write_png(outPng.c_str(), w, h, 1, grey.data(), w) != 0;
}

int MakeSheet(const std::string& assetDir, const std::string& outPng, int workers) {
  namespace fs = std::filesystem;
  // The process id keeps two runs at the same time out of each other's folder.
  const fs::path scratch = fs::temp_directory_path() / ("stagetool-sheet-" + std::to_string(getpid()));
  fs::create_directories(scratch);
  Sheet sheet{kColumns * (kTileWidth + kGap) + kGap, kRows * (kTileHeight + kGap) + kGap, {}};
  // The dark grey shows in the gaps and in tiles without a shot.
  sheet.rgb.assign(static_cast<std::size_t>(sheet.width) * sheet.height * 3, 24);
  // Each shot is a game process of its own, so they are taken side by side.
  std::atomic<int> next{1};
  std::vector<std::jthread> shooters;
  for (int i = 0; i < std::max(1, workers); ++i)
    shooters.emplace_back([&] {
      // The atomic counter gives each stage to one thread. TakeShot's status is not looked at; a
      // failed shot is noticed when its file does not load.
      for (int stage; (stage = next++) <= kColumns * kRows;)
        TakeShot(stage, assetDir, (scratch / (std::to_string(stage) + ".png")).string());
    });
  // Destroying a jthread joins it, so all files are finished before the first is loaded.
  shooters.clear();
  int status = 0;
  for (int stage = 1; stage <= kColumns * kRows; ++stage) {
    const std::string png = (scratch / (std::to_string(stage) + ".png")).string();
    // Stage 23 lands in column 2 and row 2, at x = 4 + 2 * 260 = 524 and y = 4 + 2 * 148 = 300.
    const int x0 = kGap + (stage - 1) % kColumns * (kTileWidth + kGap);
    const int y0 = kGap + (stage - 1) / kColumns * (kTileHeight + kGap);
    int w = 0, h = 0, channels = 0;
    std::uint8_t* shot = stbi_load(png.c_str(), &w, &h, &channels, 3);
    if (shot) {
      PlaceShot(sheet, shot, w, h, x0, y0);
      stbi_image_free(shot);
    } else {
      std::fprintf(stderr, "sheet: no shot of stage %d\n", stage);
      status = 1;
    }
    DrawNumber(sheet, stage, x0, y0);
  }
  fs::remove_all(scratch);
  if (!stbi_write_png(outPng.c_str(), sheet.width, sheet.height, 3, sheet.rgb.data(), sheet.width * 3)) {
    std::fprintf(stderr, "sheet: cannot write %s\n", outPng.c_str());
    return 1;
  }
  return status;
}

}  // namespace stagetool
