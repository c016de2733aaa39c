/*
 * Splits a text at its newlines and adds one draw entry per non-empty line, with the whole block
 * centred vertically on the box.
 */
#include <string_view>

#include "platform/ui.h"

namespace ui {

void Text::Draw(engine::draw::DrawList& list, const engine::draw::Rect& box, float, float scaleY) const {
  const Color c = DrawColor();
  if (c.a <= 0 || text_.empty()) return;
  std::vector<std::string_view> lines;
  for (std::string_view rest = text_;;) {
    const std::size_t end = rest.find('\n');
    lines.push_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  const float lineHeight = fontSize_ * scaleY;
  // Y grows upwards, so lines step down from top: with box.y 0, box.h 100 and two lines of height
  // 20, top is 70 and the lines start at 50 and 30.
  const float top = box.y + box.h / 2 + lineHeight * static_cast<float>(lines.size()) / 2;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const engine::draw::Rect line{box.x, top - lineHeight * static_cast<float>(i + 1), box.w, lineHeight};
    list.Add(engine::draw::Text{std::string(lines[i]), line, lineHeight, c, alignment_});
  }
}

void Text::Describe(engine::Fields& f) {
  Graphic::Describe(f);
  f("text", text_);
  f("fontSize", fontSize_);
  f("alignment", alignment_);
}

}  // namespace ui
