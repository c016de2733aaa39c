/*
 * Runs the base button's click first, then plays mSound and invokes onCustomClick, skipping both
 * while UIMain's b_change is set.
 */
#include "shell/CustomButton.h"

#include "shell/UIMain.h"

void CustomButton::Describe(engine::Fields& f) {
  ui::Button::Describe(f);
  f("mSound", mSound);
}

void CustomButton::OnPointerClick(const ui::PointerEvent& e) {
  ui::Button::OnPointerClick(e);
  UIMain* main = UIMain::Instance();
  if (main && main->b_change) return;
  if (mSound != SoundManager::_NONE)
    if (SoundManager* sound = SoundManager::Instance()) sound->Play(mSound, false);
  onCustomClick.Invoke(this);
}
