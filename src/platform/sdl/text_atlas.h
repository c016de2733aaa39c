// The glyphs of the game's font baked into one texture, and the layout of a text box into
// textured quads. Pen positions come from the same Font::Layout that MeasureText uses.
#pragma once

#include <stb/stb_truetype.h>

#include <cstdint>
#include <map>
#include <vector>

#include "platform/draw/font.h"
#include "platform/draw2d.h"
#include "platform/sdl/ribbon.h"

namespace engine::sdl {

class TextAtlas {
 public:
  static constexpr int kSize = 1024;        // texture edge, pixels
  static constexpr float kBakeHeight = 64;  // line height the glyphs are baked at

  // Bakes printable ASCII, Latin-1 and the replacement character. False when the font is
  // missing or the glyphs do not fit.
  bool Bake(const engine::draw::Font& font);
  // RGBA pixels, rows from the top: white, with coverage as alpha.
  const std::vector<std::uint8_t>& pixels() const { return rgba_; }

  // Appends the quads of one line of text laid out in its box (reference units, y up):
  // aligned horizontally, centred vertically on the line's ascender-to-descender span.
  // Characters without a glyph show the replacement character.
  void AppendText(const engine::draw::Text& text, std::vector<SpriteVertex>& out) const;

 private:
  const engine::draw::Font* font_ = nullptr;
  std::vector<std::uint8_t> rgba_;
  std::map<char32_t, stbtt_packedchar> glyphs_;
};

}  // namespace engine::sdl
