/*
 * The base button handles the click before the transition check, so a transition that the click
 * itself starts already holds back the sound and onCustomClick.
 */
#include "widgets/CustomButton.h"

#include "widgets/transitions.h"

void CustomButton::Describe(engine::Fields& f) {
  ui::Button::Describe(f);
  f("mSound", mSound);
}

void CustomButton::OnPointerClick(const ui::PointerEvent& e) {
  ui::Button::OnPointerClick(e);
  const widgets::Transitions* transitions = widgets::TransitionsSeam::Find();
  if (transitions && transitions->Running()) return;
  if (mSound != SoundManager::_NONE)
    if (SoundManager* sound = SoundManager::Instance()) sound->Play(mSound, false);
  onCustomClick.Invoke(this);
}
