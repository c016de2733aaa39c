/*
 * Decodes text, loads the font file and adds up glyph advances to place and measure a line.
 * MeasureText and callers that want glyph positions both go through Font::Layout, so their widths
 * agree. When the font cannot be loaded, MeasureText falls back to an estimate from the number of
 * code points.
 */
#include "platform/draw/font.h"

#include <fstream>
#include <iterator>

#include "platform/draw2d.h"
#include "platform/engine.h"

namespace engine::draw {

std::vector<char32_t> DecodeUtf8(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  constexpr char32_t kReplacement = 0xFFFD;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits tell how many continuation bytes follow; -1 marks a byte that
    // cannot start a character.
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + extra >= text.size()) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra bytes. C3 A9
    // gives 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok) {
      out.push_back(kReplacement);
      // Skips just the lead, so a good character behind it survives: C3 41 reads as U+FFFD, then
      // 'A'.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

bool Font::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // stb_truetype keeps a pointer into bytes_ instead of copying, so the buffer must stay unchanged
  // for as long as info_ is used.
  if (bytes_.empty() || !stbtt_InitFont(&info_, bytes_.data(), stbtt_GetFontOffsetForIndex(bytes_.data(), 0)))
    return false;
  int lineGap = 0;
  stbtt_GetFontVMetrics(&info_, &ascent_, &descent_, &lineGap);
  return true;
}

const Font* Font::Game() {
  // Runs once, and a failure is remembered as null too: the file is not tried again.
  static const Font* font = [] {
    static Font f;
    if (f.Load(kPath)) return &f;
    Log(std::string("Font: cannot read ") + kPath + "; text is measured by estimate and not drawn");
    return static_cast<Font*>(nullptr);
  }();
  return font;
}

float Font::Layout(std::string_view utf8, float size, std::vector<PlacedGlyph>* glyphs) const {
  float scale = Scale(size);
  float pen = 0;
  int previous = 0;
  for (char32_t cp : DecodeUtf8(utf8)) {
    int glyph = stbtt_FindGlyphIndex(&info_, static_cast<int>(cp));
    // Glyph 0 is the font's missing glyph and also stands for the start of the line; no kerning is
    // applied after either.
    if (previous) pen += stbtt_GetGlyphKernAdvance(&info_, previous, glyph) * scale;
    if (glyphs) glyphs->push_back({cp, pen});
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info_, glyph, &advance, &bearing);
    pen += advance * scale;
    previous = glyph;
  }
  return pen;
}

// Without the font, 10 code points at size 20 measure 10 * 20 * 0.55 = 110.
float MeasureText(std::string_view utf8, float size) {
  if (size <= 0) return 0;
  if (const Font* font = Font::Game()) return font->Layout(utf8, size, nullptr);
  // Without the font, an average glyph of the game's font is a little over half as wide as
  // the line is high.
  return static_cast<float>(DecodeUtf8(utf8).size()) * size * 0.55f;
}

}  // namespace engine::draw
