#include <gtest/gtest.h>

#include "platform/draw/font.h"
#include "platform/draw2d.h"
#include "support/table_rows.h"

namespace {

namespace draw = engine::draw;

TEST(MeasureText, GrowsWithTextAndScalesWithSize) {
  // Stops the test here when the font is absent, so that the cause is reported instead of a row of
  // wrong widths.
  ASSERT_NE(draw::Font::Game(), nullptr) << "the game's font is installed by scripts/setup";
  EXPECT_EQ(draw::MeasureText("", 32), 0);
  EXPECT_EQ(draw::MeasureText("Stage 1", 0), 0);
  float one = draw::MeasureText("Retry : 3", 32);
  EXPECT_GT(one, 32);
  EXPECT_NEAR(draw::MeasureText("Retry : 3", 64), 2 * one, 0.01f);
  EXPECT_GT(draw::MeasureText("Stage 10", 32), draw::MeasureText("Stage 1", 32));
  EXPECT_GT(draw::MeasureText("WWW", 32), draw::MeasureText("iii", 32));
  EXPECT_GT(draw::MeasureText("   ", 32), 0);  // spaces take room
}

TEST(MeasureText, CountsCharactersNotBytes) {
  // "é" is two bytes but one glyph about as wide as "e".
  EXPECT_NEAR(draw::MeasureText("\xC3\xA9", 40), draw::MeasureText("e", 40), 0.5f);
  EXPECT_NEAR(draw::MeasureText("caf\xC3\xA9", 40), draw::MeasureText("cafe", 40), 0.5f);
}

struct Utf8Case {
  const char* label;
  std::string bytes;
  std::u32string codepoints;
};

class Utf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, DecodesAndReplacesWhatIsMalformed) {
  std::vector<char32_t> got = draw::DecodeUtf8(GetParam().bytes);
  EXPECT_EQ(std::u32string(got.begin(), got.end()), GetParam().codepoints);
}

INSTANTIATE_TEST_SUITE_P(Texts, Utf8,
                         testing::Values(Utf8Case{"ascii", "Perfect", U"Perfect"},
                                         Utf8Case{"two_bytes", "\xC3\xA9", U"\u00E9"},
                                         Utf8Case{"korean", "\xED\x8A\x9C", U"\uD29C"},
                                         Utf8Case{"four_bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
                                         Utf8Case{"stray_continuation",
                                                  "a\x80"
                                                  "b",
                                                  U"a\uFFFDb"},
                                         Utf8Case{"cut_short", "a\xC3", U"a\uFFFD"},
                                         Utf8Case{"bad_continuation", "\xE2\x28\xA1", U"\uFFFD(\uFFFD"}),
                         test::ByLabel());

TEST(FontLayout, PensAddUpToTheMeasuredWidth) {
  const draw::Font* font = draw::Font::Game();
  ASSERT_NE(font, nullptr);
  std::vector<draw::Font::PlacedGlyph> glyphs;
  // Layout fills the list with one entry per glyph and returns the full advance, which must equal
  // what MeasureText gives for the same text and size.
  float width = font->Layout("AVA", 50, &glyphs);
  ASSERT_EQ(glyphs.size(), 3u);
  EXPECT_EQ(glyphs[0].penX, 0);
  EXPECT_LT(glyphs[0].penX, glyphs[1].penX);
  EXPECT_LT(glyphs[1].penX, glyphs[2].penX);
  EXPECT_FLOAT_EQ(width, draw::MeasureText("AVA", 50));
}

}  // namespace
