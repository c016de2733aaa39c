#include "platform/ui/ui_tree.h"

namespace ui {

namespace {
Color Clamped(Color c) { return {math::Clamp01(c.r), math::Clamp01(c.g), math::Clamp01(c.b), math::Clamp01(c.a)}; }
}  // namespace

Color Graphic::DrawColor() const {
  // Clamped before the tint, so an alpha of 1.4 under a pressed tint looks like 1.0 would.
  const Color c = Clamped(color_), t = Clamped(tint_);
  return {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
}

void Graphic::Describe(engine::Fields& f) {
  f("color", color_);
  f("raycastTarget", raycastTarget_);
}

void Graphic::Awake() {
  if (!dynamic_cast<RectTransform*>(&transform()))
    engine::Log(TypeName() + " on \"" + detail::PathOf(gameObject()) + "\" has no RectTransform; it is not drawn");
}

}  // namespace ui
