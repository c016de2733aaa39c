/*
 * Packs the font's glyphs into one square coverage bitmap, widens it to RGBA, and turns text into
 * two triangles per visible glyph that sample it. Bake fills the glyph table that AppendText looks
 * characters up in, so it has to run first. The atlas keeps a pointer to the font for layout, so
 * the font must outlive it.
 */
#include "platform/sdl/text_atlas.h"

namespace engine::sdl {

bool TextAtlas::Bake(const engine::draw::Font& font) {
  font_ = &font;
  std::vector<unsigned char> coverage(static_cast<std::size_t>(kSize) * kSize);
  struct Range {
    int first, count;
  };
  // First code point and count: 32 to 126, 160 to 255, and the replacement character alone.
  const Range ranges[] = {{32, 95}, {160, 96}, {0xFFFD, 1}};
  stbtt_pack_context pack;
  // The 1 is padding: an empty pixel between glyphs keeps an edge sample from picking up a
  // neighbour.
  if (!stbtt_PackBegin(&pack, coverage.data(), kSize, kSize, 0, 1, nullptr)) return false;
  bool ok = true;
  for (const Range& r : ranges) {
    std::vector<stbtt_packedchar> chars(static_cast<std::size_t>(r.count));
    if (!stbtt_PackFontRange(&pack, font.bytes().data(), 0, kBakeHeight, r.first, r.count, chars.data())) {
      ok = false;
      break;
    }
    for (int i = 0; i < r.count; ++i) glyphs_[static_cast<char32_t>(r.first + i)] = chars[static_cast<std::size_t>(i)];
  }
  // Frees the packer's own memory, which is why a failed range breaks out of the loop instead of
  // returning there.
  stbtt_PackEnd(&pack);
  if (!ok) return false;
  rgba_.assign(coverage.size() * 4, 255);
  for (std::size_t i = 0; i < coverage.size(); ++i) rgba_[i * 4 + 3] = coverage[i];
  return true;
}

void TextAtlas::AppendText(const engine::draw::Text& text, std::vector<SpriteVertex>& out) const {
  if (!font_ || text.size <= 0 || text.text.empty()) return;
  std::vector<engine::draw::Font::PlacedGlyph> placed;
  float width = font_->Layout(text.text, text.size, &placed);
  float left = text.rect.x;
  if (text.align == engine::draw::Align::Center) left += (text.rect.w - width) * 0.5f;
  if (text.align == engine::draw::Align::Right) left += text.rect.w - width;
  float scale = font_->Scale(text.size);
  // With a scaled ascent of 48 and descent of -16 in a box from 0 to 100, the baseline is 34 and
  // the line spans 18 to 82, centred on 50.
  float baseline = text.rect.y + text.rect.h * 0.5f - (font_->ascent() + font_->descent()) * scale * 0.5f;
  float ratio = text.size / kBakeHeight;
  const engine::Color c = text.color;
  const float alpha = math::Clamp01(c.a);
  for (const auto& g : placed) {
    auto it = glyphs_.find(g.codepoint);
    if (it == glyphs_.end()) it = glyphs_.find(0xFFFD);
    if (it == glyphs_.end()) continue;
    const stbtt_packedchar& pc = it->second;
    if (pc.x1 <= pc.x0) continue;  // a space: nothing to draw
    float x0 = left + g.penX + pc.xoff * ratio, x1 = left + g.penX + pc.xoff2 * ratio;
    // The packed offsets grow downwards while the box's y grows upwards, hence the minus: at ratio
    // 0.5 a yoff of -40 puts the top 20 above the baseline.
    float top = baseline - pc.yoff * ratio, bottom = baseline - pc.yoff2 * ratio;
    float u0 = pc.x0 / static_cast<float>(kSize), u1 = pc.x1 / static_cast<float>(kSize);
    float v0 = pc.y0 / static_cast<float>(kSize), v1 = pc.y1 / static_cast<float>(kSize);
    SpriteVertex a{x0, bottom, 0, u0, v1, c.r, c.g, c.b, alpha};
    SpriteVertex b{x1, bottom, 0, u1, v1, c.r, c.g, c.b, alpha};
    SpriteVertex d{x1, top, 0, u1, v0, c.r, c.g, c.b, alpha};
    SpriteVertex e{x0, top, 0, u0, v0, c.r, c.g, c.b, alpha};
    out.insert(out.end(), {a, b, d, a, d, e});
  }
}

}  // namespace engine::sdl
