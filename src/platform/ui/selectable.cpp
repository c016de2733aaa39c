/*
 * Keeps press and hover counts from pointer events and turns the state into one tint on a graphic.
 * The setters and handlers change their state first and then call RefreshTint, which works the
 * colour out afresh; hovering is counted but does not affect it.
 */
#include <algorithm>

#include "platform/ui.h"

namespace ui {

void Selectable::SetInteractable(bool on) {
  if (on == interactable_) return;
  interactable_ = on;
  // A widget that stops taking presses forgets the ones it had: no click can follow them.
  if (!on) pressCount_ = hoverCount_ = 0;
  RefreshTint();
}

void Selectable::SetTargetGraphic(engine::Ref<Graphic> g) {
  // RefreshTint reaches only the current target, so the old graphic would otherwise keep the last
  // state's tint.
  if (Graphic* old = targetGraphic_.get()) old->tint_ = Color::White();
  targetGraphic_ = std::move(g);
  RefreshTint();
}

void Selectable::RefreshTint() {
  Graphic* target = targetGraphic_ ? targetGraphic_.get() : gameObject().GetComponent<Graphic>();
  if (!target) return;
  target->tint_ = !interactable_ ? disabledColor_ : isPressed() ? pressedColor_ : normalColor_;
}

void Selectable::OnPointerEnter(const PointerEvent&) {
  ++hoverCount_;
  RefreshTint();
}

void Selectable::OnPointerExit(const PointerEvent&) {
  hoverCount_ = std::max(0, hoverCount_ - 1);
  RefreshTint();
}

void Selectable::OnPointerDown(const PointerEvent&) {
  ++pressCount_;
  RefreshTint();
}

void Selectable::OnPointerUp(const PointerEvent&) {
  // The counts may have been reset between down and up: 1, then 0 on disable, and still 0 here
  // rather than -1.
  pressCount_ = std::max(0, pressCount_ - 1);
  RefreshTint();
}

void Selectable::Describe(engine::Fields& f) {
  f("interactable", interactable_);
  f("targetGraphic", targetGraphic_);
  f("normalColor", normalColor_);
  f("pressedColor", pressedColor_);
  f("disabledColor", disabledColor_);
}

void Selectable::OnEnable() { RefreshTint(); }

void Selectable::OnDisable() {
  pressCount_ = hoverCount_ = 0;
  RefreshTint();
}

}  // namespace ui
