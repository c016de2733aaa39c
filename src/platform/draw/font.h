// The game's font (DejaVu Sans), shared by text measurement and the renderer so that what
// the UI measures is exactly what gets drawn.
#pragma once

#include <stb/stb_truetype.h>

#include <string>
#include <string_view>
#include <vector>

namespace engine::draw {

// Decodes UTF-8; a malformed byte reads as U+FFFD and decoding goes on after it.
std::vector<char32_t> DecodeUtf8(std::string_view text);

class Font {
 public:
  // Where the game's font is installed.
  static constexpr const char* kPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

  // The game's font, loaded on first use; null (after one log line) when the file cannot
  // be read. Lives for the rest of the process.
  static const Font* Game();

  // Loads a TrueType file; false when it cannot be read or parsed.
  bool Load(const std::string& path);

  // Font units to pixels for a line height of `size` (ascender to descender).
  float Scale(float size) const { return stbtt_ScaleForPixelHeight(&info_, size); }
  // Font units; descent is negative.
  int ascent() const { return ascent_; }
  int descent() const { return descent_; }
  const std::vector<unsigned char>& bytes() const { return bytes_; }

  struct PlacedGlyph {
    char32_t codepoint;
    float penX;  // pixels from the start of the line to this glyph's origin
  };
  // Lays out one line at `size`: every glyph with its pen position, and the line's width
  // (advances plus kerning).
  float Layout(std::string_view utf8, float size, std::vector<PlacedGlyph>* glyphs) const;

 private:
  std::vector<unsigned char> bytes_;
  stbtt_fontinfo info_{};
  int ascent_ = 0, descent_ = 0;
};

}  // namespace engine::draw
