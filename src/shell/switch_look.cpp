#include "shell/switch_look.h"

namespace {

constexpr engine::Color kOnColour{0.16f, 0.66f, 0.72f, 1};
constexpr engine::Color kOffColour{0.72f, 0.74f, 0.78f, 1};
constexpr engine::Color kOnWord{1, 1, 1, 1};
constexpr engine::Color kOffWord{0.1f, 0.13f, 0.24f, 1};
constexpr float kKnobX = 42;  // the knob's distance from the middle; the word takes the other half
constexpr float kWordX = 34;

}  // namespace

void SwitchLook::Describe(engine::Fields& f) {
  f("onWhenToggleOff", onWhenToggleOff);
  f("knob", knob);
  f("word", word);
}

void SwitchLook::Start() {
  toggle_ = gameObject().GetComponent<ui::Toggle>();
  if (!toggle_) engine::Log("SwitchLook: \"" + gameObject().name() + "\" has no Toggle; the switch shows nothing");
  Show();
}

void SwitchLook::Update() { Show(); }

void SwitchLook::Show() {
  if (!toggle_) return;
  shownOn_ = toggle_->isOn() != onWhenToggleOff;
  if (auto* pill = gameObject().GetComponent<ui::Image>()) pill->SetColor(shownOn_ ? kOnColour : kOffColour);
  if (knob) knob->SetAnchoredPosition({shownOn_ ? kKnobX : -kKnobX, 0});
  if (word) {
    word->SetText(shownOn_ ? "ON" : "OFF");
    word->SetColor(shownOn_ ? kOnWord : kOffWord);
    if (auto* rect = dynamic_cast<ui::RectTransform*>(&word->transform()))
      rect->SetAnchoredPosition({shownOn_ ? -kWordX : kWordX, 0});
  }
}
