#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/log_capture.h"
#include "platform/draw2d.h"

namespace {

namespace draw = engine::draw;

// The width must be the buffer's own row length, and nothing checks the bounds. In a 40x20 buffer,
// pixel (39, 19) gives (19 * 40 + 39) * 4 + 3 = 3199, the last of its 3200 bytes.
int AlphaAt(const std::vector<std::uint8_t>& rgba, int width, int x, int y) {
  return rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3];
}

TEST(Pictures, RegisterFindAndReplace) {
  draw::PictureId id = draw::RegisterPicture("test/a", 1, 1, {1, 2, 3, 4});
  ASSERT_NE(id, 0u);
  EXPECT_EQ(draw::FindPicture("test/a"), id);
  const draw::PictureData* first = draw::GetPicture(id);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->rgba, (std::vector<std::uint8_t>{1, 2, 3, 4}));
  // Copied out before the name is registered again, since that call may change the record that
  // first points to.
  std::uint64_t version = first->version;

  EXPECT_EQ(draw::RegisterPicture("test/a", 2, 1, {9, 9, 9, 9, 8, 8, 8, 8}), id);  // same name, same id
  const draw::PictureData* second = draw::GetPicture(id);
  EXPECT_EQ(second->width, 2);
  // The id survives a replacement, so the version is what tells a holder of the id that the pixels
  // changed.
  EXPECT_NE(second->version, version);

  draw::PictureId other = draw::RegisterPicture("test/b", 1, 1, {0, 0, 0, 0});
  EXPECT_NE(other, id);
  // An unknown name gives 0 and id 0 gives null, so the two lookups can be chained with one null
  // check at the end, as the builtins test does.
  EXPECT_EQ(draw::FindPicture("test/none"), 0u);
  EXPECT_EQ(draw::GetPicture(0), nullptr);
  EXPECT_EQ(draw::GetPicture(999999), nullptr);
}

// One registration that must be refused. The bytes field is the length of the pixel buffer handed
// over, which for a valid picture is width * height * 4.
struct BadPicture {
  const char* name;
  int width, height;
  std::size_t bytes;
};

class BadPictures : public testing::TestWithParam<BadPicture> {};

TEST_P(BadPictures, AreRefusedWithOneLine) {
  app::LogCapture log;
  const BadPicture& c = GetParam();
  EXPECT_EQ(draw::RegisterPicture(c.name, c.width, c.height, std::vector<std::uint8_t>(c.bytes)), 0u);
  EXPECT_EQ(log.Count(std::string("picture '") + c.name + "'"), 1);
  EXPECT_EQ(draw::FindPicture(c.name), 0u);
}

// A 2x2 picture needs 16 bytes, so 15 and 17 miss by one on either side. The other two have
// lengths that look right: 0 bytes equals 0 * 4 * 4, and 16 bytes would suit 4x1 if the sign were
// dropped, so the dimensions need a check of their own.
INSTANTIATE_TEST_SUITE_P(Sizes, BadPictures,
                         testing::Values(BadPicture{"test/zero_wide", 0, 4, 0}, BadPicture{"test/negative", 4, -1, 16},
                                         BadPicture{"test/short", 2, 2, 15}, BadPicture{"test/long", 2, 2, 17}));

TEST(Pictures, FrameBordersMustFitAndGoWithAReplacement) {
  app::LogCapture log;
  draw::PictureId id = draw::RegisterPicture("test/frame", 10, 6, std::vector<std::uint8_t>(10 * 6 * 4));
  draw::SetPictureBorder(id, 3);
  EXPECT_EQ(draw::GetPicture(id)->border, 3);
  for (int bad : {4, -1}) {
    draw::SetPictureBorder(id, bad);
    EXPECT_EQ(draw::GetPicture(id)->border, 0) << bad;
  }
  EXPECT_EQ(log.Count("does not fit a 10x6 picture"), 2);
  draw::SetPictureBorder(id, 2);
  draw::RegisterPicture("test/frame", 10, 6, std::vector<std::uint8_t>(10 * 6 * 4));
  EXPECT_EQ(draw::GetPicture(id)->border, 0);
  draw::SetPictureBorder(987654, 1);
  EXPECT_EQ(log.Count("no picture with id 987654"), 1);
}

TEST(Pictures, RoundedRectHasSoftCornersAndASolidMiddle) {
  auto rgba = draw::MakeRoundedRect(40, 20, 8);
  // The unsigned 40u makes the whole product unsigned, which avoids comparing a signed number with
  // size().
  ASSERT_EQ(rgba.size(), 40u * 20 * 4);
  EXPECT_EQ(AlphaAt(rgba, 40, 0, 0), 0);
  EXPECT_EQ(AlphaAt(rgba, 40, 39, 19), 0);
  EXPECT_EQ(AlphaAt(rgba, 40, 20, 10), 255);
  EXPECT_GT(AlphaAt(rgba, 40, 20, 0), 240);  // straight edges reach the border
  EXPECT_GT(AlphaAt(rgba, 40, 0, 10), 240);
  // A radius larger than the picture allows is held to half its short side.
  auto pill = draw::MakeRoundedRect(40, 20, 100);
  // The radius of 100 becomes 10 here. Pixel (2, 2) then lies about 11 from the corner's centre at
  // (10, 10), just outside the curve, while (0, 10) sits where the curve touches the left side.
  EXPECT_GT(AlphaAt(pill, 40, 0, 10), 240);
  EXPECT_EQ(AlphaAt(pill, 40, 2, 2), 0);
}

TEST(Pictures, GradientRunsFromTopToBottom) {
  auto rgba = draw::MakeVerticalGradient(3, 5, {1, 0, 0, 1}, {0, 0, 1, 0});
  EXPECT_EQ(rgba[0], 255);
  EXPECT_EQ(rgba[2], 0);
  EXPECT_EQ(rgba[3], 255);
  // Row 4, column 2 of a 3x5 picture: the bottom right pixel, starting at byte 56.
  std::size_t last = (4 * 3 + 2) * 4;
  EXPECT_EQ(rgba[last], 0);
  EXPECT_EQ(rgba[last + 2], 255);
  EXPECT_EQ(rgba[last + 3], 0);
  // Row 2 is halfway between rows 0 and 4, so red is half of 255, or 127.5. The tolerance of 1
  // accepts rounding either way.
  std::size_t middle = (2 * 3) * 4;
  EXPECT_NEAR(rgba[middle], 128, 1);
}

TEST(Pictures, DiscFillsItsSquare) {
  auto rgba = draw::MakeDisc(32);
  EXPECT_EQ(AlphaAt(rgba, 32, 16, 16), 255);
  EXPECT_EQ(AlphaAt(rgba, 32, 0, 0), 0);
  EXPECT_GT(AlphaAt(rgba, 32, 16, 0), 240);
  // A size of zero still yields one pixel of four bytes, not an empty buffer.
  EXPECT_EQ(draw::MakeDisc(0).size(), 4u);
}

TEST(Pictures, BuiltinsAreRegisteredVisibleAndDistinct) {
  draw::RegisterBuiltinPictures();
  const char* names[] = {"ui/rounded",
                         "ui/disc",
                         "ui/ring",
                         "ui/panel",
                         "icon/lock",
                         "icon/star",
                         "icon/arrow_left",
                         "icon/arrow_right",
                         "icon/restart",
                         "icon/menu",
                         "icon/play",
                         "icon/gear",
                         "icon/check",
                         "icon/close",
                         "bg/0",
                         "bg/1",
                         "bg/2",
                         "bg/3",
                         "bg/4",
                         "bg/5",
                         "bg/6",
                         "bg/7",
                         "bg/8",
                         "bg/9"};
  // Keeps whole pixel buffers, so an insert that reports nothing new means two names share the
  // same image.
  std::set<std::vector<std::uint8_t>> seen;
  for (const char* name : names) {
    const draw::PictureData* p = draw::GetPicture(draw::FindPicture(name));
    ASSERT_NE(p, nullptr) << name;
    long visible = 0;
    // Starts at the first alpha byte and steps a pixel at a time, counting the pixels that are not
    // fully transparent.
    for (std::size_t i = 3; i < p->rgba.size(); i += 4) visible += p->rgba[i] > 0;
    EXPECT_GT(visible, 0) << name;
    EXPECT_LT(visible, static_cast<long>(p->rgba.size() / 4) + 1) << name;
    EXPECT_TRUE(seen.insert(p->rgba).second) << name << " looks like another picture";
  }
}

// The canvas is 1080 units high whatever the window, so the scale is height / 1080 and the width
// is the window's width divided by that scale. For 800x600 that is 0.5556 and 800 / 0.5556 = 1440.
// A window of no size falls back to scale 1 and width 1920, which avoids a division by zero.
TEST(Canvas, MatchesTheWindowsHeight) {
  struct Case {
    int w, h;
    float scale, width;
  } cases[] = {{1920, 1080, 1, 1920},
               {1280, 720, 720.0f / 1080, 1920},
               {800, 600, 0.5555556f, 1440},
               {2560, 1080, 1, 2560},
               {0, 0, 1, 1920}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(draw::CanvasScale(c.h), c.scale) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(draw::CanvasWidth(c.w, c.h), c.width) << c.w << "x" << c.h;
  }
}

}  // namespace
