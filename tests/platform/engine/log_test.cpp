#include <gtest/gtest.h>

#include "platform/engine.h"

namespace {

TEST(EscapeForLog, KeepsWholeCharactersAndShowsEveryOtherByteByItsValue) {
  struct Case {
    std::string text, logged;
  };
  const Case cases[] = {
      {"plain stage 7", "plain stage 7"},
      {"two\nlines\r\tand \\", "two\\nlines\\r\\tand \\\\"},
      {"bell\x07 del\x7f", "bell\\x07 del\\x7f"},
      {"caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x8e\xb1", "caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x8e\xb1"},
      {"stray \xff\xfe", "stray \\xff\\xfe"},
      {"continuation \x80 alone", "continuation \\x80 alone"},
      {"overlong \xc0\xaf \xe0\x80\xaf \xf0\x80\x80\xaf", "overlong \\xc0\\xaf \\xe0\\x80\\xaf \\xf0\\x80\\x80\\xaf"},
      {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
      {"beyond \xf4\x90\x80\x80", "beyond \\xf4\\x90\\x80\\x80"},
      {"cut at the end \xe2\x86", "cut at the end \\xe2\\x86"},
      {"next line \xc2\x85 is a C1 control", "next line \\xc2\\x85 is a C1 control"},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::EscapeForLog(c.text), c.logged) << c.logged;
}

TEST(EscapeForLog, AShortenedTextIsCutBetweenCharacters) {
  // 79 ASCII bytes, then a two-byte character across the 80-byte cut.
  const std::string text = std::string(79, 'a') + "\xc3\xa9" + std::string(100, 'b');
  EXPECT_EQ(engine::ShortenForLog(text), std::string(79, 'a') + "... (181 bytes)");
  // A text of nothing but stray bytes is cut back at most to the start of a character.
  EXPECT_EQ(engine::ShortenForLog(std::string(100, '\x80'), 4), "\\x80... (100 bytes)");
}

}  // namespace
