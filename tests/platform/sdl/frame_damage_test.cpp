// What a frame must draw again, told from the items of the frame before.
#include "platform/sdl/frame_damage.h"
#include "support/table_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using engine::sdl::FrameDamage;
using engine::sdl::PixelBox;

constexpr int kWidth = 400, kHeight = 300;
const PixelBox kWhole{0, 0, kWidth, kHeight};

std::vector<PixelBox> Only(PixelBox box) { return {box}; }

// The parts in any order: each is drawn on its own.
std::vector<PixelBox> Sorted(std::vector<PixelBox> parts) {
  std::sort(parts.begin(), parts.end(),
            [](const PixelBox& a, const PixelBox& b) { return std::tie(a.x0, a.y0) < std::tie(b.x0, b.y0); });
  return parts;
}

}  // namespace

namespace engine::sdl {
void PrintTo(const PixelBox& b, std::ostream* os) {
  *os << "[" << b.x0 << "," << b.x1 << ")x[" << b.y0 << "," << b.y1 << ")";
}
}  // namespace engine::sdl

namespace {

// The pixels an item covers here: its rect, as the renderer's measure would give them.
PixelBox Box(const engine::draw::DrawList::Command& c) {
  const engine::draw::Rect& r = c.kind == engine::draw::DrawList::Command::Kind::Quad ? c.quad.rect : c.text.rect;
  return {static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.x + r.w), static_cast<int>(r.y + r.h)};
}

FrameDamage::Item Square(int x, int y, int size = 10, std::uint64_t version = 0) {
  FrameDamage::Item item;
  item.command.kind = engine::draw::DrawList::Command::Kind::Quad;
  item.command.quad.rect = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(size),
                            static_cast<float>(size)};
  item.pictureVersion = version;
  return item;
}

FrameDamage::Item Label(std::string text, int x, int y) {
  FrameDamage::Item item;
  item.command.kind = engine::draw::DrawList::Command::Kind::Text;
  item.command.text.text = std::move(text);
  item.command.text.rect = {static_cast<float>(x), static_cast<float>(y), 40, 12};
  return item;
}

// The frame before is always: a square at (10, 10), one at (200, 100), a label at (50, 250).
std::vector<FrameDamage::Item> Before() { return {Square(10, 10), Square(200, 100), Label("A", 50, 250)}; }

struct DamageCase {
  const char* label;
  std::vector<FrameDamage::Item> now;
  std::vector<PixelBox> parts;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.label; }

class Damage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(Damage, IsWhereItemsWereAndAreNow) {
  FrameDamage damage;
  EXPECT_EQ(damage.Next(Before(), {}, kWidth, kHeight, false, Box), Only(kWhole)) << "a first frame";
  EXPECT_EQ(Sorted(damage.Next(GetParam().now, {}, kWidth, kHeight, false, Box)), Sorted(GetParam().parts));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Damage,
    ::testing::Values(
        DamageCase{"NothingChanged", Before(), {}},
        // Old and new place touch: one part around both.
        DamageCase{
            "OneMovedALittle", {Square(10, 10), Square(205, 100), Label("A", 50, 250)}, {PixelBox{200, 100, 215, 110}}},
        DamageCase{"OneJumped",
                   {Square(10, 10), Square(300, 200), Label("A", 50, 250)},
                   {PixelBox{200, 100, 210, 110}, PixelBox{300, 200, 310, 210}}},
        DamageCase{
            "ATextChanged", {Square(10, 10), Square(200, 100), Label("AB", 50, 250)}, {PixelBox{50, 250, 90, 262}}},
        DamageCase{"APictureReplacedUnderTheSameId",
                   {Square(10, 10, 10, 1), Square(200, 100), Label("A", 50, 250)},
                   {PixelBox{10, 10, 20, 20}}},
        // Everything after a new item moves up one place in the order: each of those may
        // now be drawn over or under something else.
        DamageCase{"OneAddedInTheMiddle",
                   {Square(10, 10), Square(100, 50), Square(200, 100), Label("A", 50, 250)},
                   {PixelBox{100, 50, 110, 60}, PixelBox{200, 100, 210, 110}, PixelBox{50, 250, 90, 262}}},
        DamageCase{"TheLastRemoved", {Square(10, 10), Square(200, 100)}, {PixelBox{50, 250, 90, 262}}},
        DamageCase{"OffTheFrameIsCut",
                   {Square(10, 10), Square(395, 295), Label("A", 50, 250)},
                   {PixelBox{200, 100, 210, 110}, PixelBox{395, 295, 400, 300}}},
        // Parts over half the frame cost more than drawing it once.
        DamageCase{"MostOfTheFrame", {Square(0, 0, 300), Square(200, 100), Label("A", 50, 250)}, {kWhole}}),
    test::ByLabel());

// Each part is one more pass over everything the frame draws: past a dozen, one pass over
// the whole frame is cheaper.
TEST(Damage, ManySmallPartsAreTheWholeFrame) {
  for (std::size_t jumps : {FrameDamage::kMostParts / 2, FrameDamage::kMostParts / 2 + 1}) {
    std::vector<FrameDamage::Item> before, now;
    for (std::size_t i = 0; i < jumps; ++i) {
      before.push_back(Square(static_cast<int>(i) * 30, 0));
      now.push_back(Square(static_cast<int>(i) * 30, 100));  // two parts each: where it was, where it is
    }
    FrameDamage damage;
    damage.Next(before, {}, kWidth, kHeight, false, Box);
    const std::vector<PixelBox> parts = damage.Next(now, {}, kWidth, kHeight, false, Box);
    if (2 * jumps <= FrameDamage::kMostParts)
      EXPECT_EQ(parts.size(), 2 * jumps);
    else
      EXPECT_EQ(parts, Only(kWhole));
  }
}

TEST(Damage, ANewSizeAWholeRequestOrAForgottenFrameRedrawAll) {
  FrameDamage damage;
  damage.Next(Before(), {}, kWidth, kHeight, false, Box);
  EXPECT_EQ(damage.Next(Before(), {}, kWidth + 1, kHeight, false, Box), Only({0, 0, kWidth + 1, kHeight}));
  EXPECT_EQ(damage.Next(Before(), {}, kWidth, kHeight, false, Box), Only(kWhole));
  EXPECT_EQ(damage.Next(Before(), {}, kWidth, kHeight, true, Box), Only(kWhole));
  EXPECT_TRUE(damage.Next(Before(), {}, kWidth, kHeight, false, Box).empty())
      << "the whole frame was drawn from these items";
  damage.Forget();
  EXPECT_EQ(damage.Next(Before(), {}, kWidth, kHeight, false, Box), Only(kWhole));
}

}  // namespace
