/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, putting U+FFFD where the input
 * is broken instead of failing. Each direction decodes a code point from its input and passes it
 * to PutUtf16 or PutUtf8, which do no checking of their own. The decoding loops must therefore
 * reject lone surrogates and out-of-range values first.
 */
#include "platform/jni/utf16.h"

namespace engine::java::jni {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void PutUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    // U+1F600 leaves 0xF600: the top ten bits, 0x3D, give D83D and the low ten, 0x200, give DE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

void PutUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+20AC, for example, becomes E2 82 AC.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

std::u16string Utf8ToUtf16(std::string_view in, bool* malformed) {
  std::u16string out;
  out.reserve(in.size());
  bool bad = false;
  std::size_t i = 0;
  while (i < in.size()) {
    const auto lead = static_cast<unsigned char>(in[i]);
    int length = 0;
    char32_t c = 0;
    char32_t smallest = 0;  // anything below this in `length` bytes is an overlong form
    if (lead < 0x80) {
      out += static_cast<char16_t>(lead);
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, c = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, c = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, c = lead & 0x07, smallest = 0x10000;
    }
    // Starts at one so that a stray continuation byte or an impossible lead, whose length stays 0,
    // is still stepped over and the loop moves on.
    int taken = 1;
    while (length > 0 && taken < length && i + taken < in.size() &&
           IsContinuation(static_cast<unsigned char>(in[i + taken]))) {
      c = (c << 6) | (static_cast<unsigned char>(in[i + taken]) & 0x3F);
      ++taken;
    }
    const bool complete = length > 0 && taken == length;
    // C0 80 decodes to 0, below 0x80, and becomes one U+FFFD. E2 82 41 stops after two bytes,
    // gives one U+FFFD, and 41 is then read as "A".
    if (!complete || c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      // One replacement per broken sequence, resuming at the first byte that did not fit.
      out += static_cast<char16_t>(kReplacement);
      bad = true;
    } else {
      PutUtf16(out, c);
    }
    i += taken;
  }
  if (malformed) *malformed = bad;
  return out;
}

std::string Utf16ToUtf8(std::u16string_view in) {
  std::string out;
  // Three bytes per unit is the upper bound, since a surrogate pair turns two units into four
  // bytes.
  out.reserve(in.size() * 3);
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char16_t u = in[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      PutUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (in[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      PutUtf8(out, kReplacement);
    } else {
      PutUtf8(out, u);
    }
  }
  return out;
}

}  // namespace engine::java::jni
