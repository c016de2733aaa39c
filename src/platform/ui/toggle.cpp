#include "platform/ui.h"

namespace ui {

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  SetIsOnWithoutNotify(on);
  onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  ShowGraphic();
}

void Toggle::SetGraphic(engine::Ref<Graphic> g) {
  graphic_ = std::move(g);
  ShowGraphic();
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic_.get()) g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(const PointerEvent&) { SetIsOn(!isOn_); }

void Toggle::Describe(engine::Fields& f) {
  Selectable::Describe(f);
  f("isOn", isOn_);
  f("graphic", graphic_);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  // The check mark reference is resolved only after the scene is built, so the mark is
  // matched to the value here rather than when the value was read.
  ShowGraphic();
}

}  // namespace ui
