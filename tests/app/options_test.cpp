// The --size value: WIDTHxHEIGHT within the sides a replay and a window can have.
#include <gtest/gtest.h>

#include "app/options.h"
#include "app/replay.h"

namespace {

TEST(WindowSize, OnlyWidthXHeightWithinTheSmallestAndLargestSidesIsTaken) {
  struct Case {
    const char* text;
    bool ok;
    int width, height;
  };
  const int lo = app::kSmallestScreenSide, hi = app::kLargestScreenSide;
  const std::string smallest = std::to_string(lo) + "x" + std::to_string(lo);
  const std::string largest = std::to_string(hi) + "x" + std::to_string(hi);
  const std::string tooNarrow = std::to_string(lo - 1) + "x" + std::to_string(lo);
  const std::string tooLow = std::to_string(lo) + "x" + std::to_string(lo - 1);
  const std::string tooWide = std::to_string(hi + 1) + "x" + std::to_string(lo);
  const std::string tooHigh = std::to_string(lo) + "x" + std::to_string(hi + 1);
  const Case cases[] = {
      {"1600x900", true, 1600, 900},
      {"1600X900", true, 1600, 900},
      {smallest.c_str(), true, lo, lo},
      {largest.c_str(), true, hi, hi},
      {tooNarrow.c_str(), false, 0, 0},
      {tooLow.c_str(), false, 0, 0},
      {tooWide.c_str(), false, 0, 0},
      {tooHigh.c_str(), false, 0, 0},
      {"1600*900", false, 0, 0},
      {"1600x900x", false, 0, 0},
      {"1600x", false, 0, 0},
      {"x900", false, 0, 0},
      {"", false, 0, 0},
      {"-640x480", false, 0, 0},
      {"640 x 480", false, 0, 0},
  };
  for (const Case& c : cases) {
    int width = -1, height = -1;
    EXPECT_EQ(app::ParseWindowSize(c.text, width, height), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(width, c.width) << c.text;
      EXPECT_EQ(height, c.height) << c.text;
    } else {
      EXPECT_EQ(width, -1) << c.text << ": nothing is set on a refusal";
    }
  }
}

}  // namespace
