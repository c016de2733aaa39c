#include "platform/jni/utf16.h"
#include "support/table_rows.h"

#include <gtest/gtest.h>

namespace {

using engine::java::jni::Utf16ToUtf8;
using engine::java::jni::Utf8ToUtf16;

struct RoundTrip {
  const char* label;
  std::string utf8;
  std::u16string utf16;
};

class Utf16RoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(Utf16RoundTrip, ConvertsBothWays) {
  const RoundTrip& c = GetParam();
  // Starts as true so that the converter has to write false itself; leaving the flag alone would
  // fail.
  bool malformed = true;
  EXPECT_EQ(Utf8ToUtf16(c.utf8, &malformed), c.utf16);
  EXPECT_FALSE(malformed);
  EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(Texts, Utf16RoundTrip,
                         ::testing::Values(RoundTrip{"empty", "", u""}, RoundTrip{"ascii", "Stage 7", u"Stage 7"},
                                           RoundTrip{"korean", "광고 없음", u"광고 없음"},
                                           RoundTrip{"accents", "Crème brûlée", u"Crème brûlée"},
                                           // Beyond U+FFFF: JNI's modified UTF-8 would write six bytes here.
                                           RoundTrip{"emoji", "\xF0\x9F\x92\x8E", u"\U0001F48E"},
                                           // NUL is one byte in real UTF-8, two in the modified form.
                                           RoundTrip{"nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
                                           RoundTrip{"edges", "\x7F\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
                                                     u"\u007F\u07FF\uFFFF\U0010FFFF"}),
                         test::ByLabel());

struct Broken {
  const char* label;
  std::string utf8;
  std::u16string expected;
};

class Utf8Malformed : public ::testing::TestWithParam<Broken> {};

TEST_P(Utf8Malformed, BecomesReplacementAndIsFlagged) {
  // Starts as false, the opposite of the round trip, so that the converter must raise it.
  bool malformed = false;
  EXPECT_EQ(Utf8ToUtf16(GetParam().utf8, &malformed), GetParam().expected);
  EXPECT_TRUE(malformed);
}

INSTANTIATE_TEST_SUITE_P(Bytes, Utf8Malformed,
                         ::testing::Values(Broken{"stray_continuation", "a\x80z", u"a\uFFFDz"},
                                           Broken{"cut_off_at_end", "a\xE2\x82", u"a\uFFFD"},
                                           Broken{"cut_off_before_ascii", "\xE2\x82z", u"\uFFFDz"},
                                           Broken{"overlong_slash", "\xC0\xAF", u"\uFFFD"},
                                           Broken{"overlong_nul", "\xC0\x80", u"\uFFFD"},
                                           Broken{"encoded_surrogate", "\xED\xA0\x80", u"\uFFFD"},
                                           Broken{"past_unicode", "\xF4\x90\x80\x80", u"\uFFFD"},
                                           Broken{"invalid_lead",
                                                  "\xFF"
                                                  "a",
                                                  u"\uFFFDa"}),
                         test::ByLabel());

TEST(Utf16ToUtf8, LoneSurrogatesBecomeReplacement) {
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(Utf16ToUtf8(u"x" + std::u16string(1, char16_t(0xDC00))), "x\xEF\xBF\xBD");
  // A low half before a high half is two lone halves, not a pair.
  EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xDC00), char16_t(0xD800)}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
