// A button that plays a click sound and reports which button was clicked, and stays
// silent while a screen transition runs (its ordinary click actions still run).
#pragma once

#include "platform/ui.h"
#include "sound/SoundManager.h"

class CustomButton : public ui::Button {
 public:
  SoundManager::Sound mSound = SoundManager::_ui_click_basic;  // _NONE: no sound
  ui::Event<CustomButton*> onCustomClick;

  void OnPointerClick(const ui::PointerEvent& e) override;
  void Describe(engine::Fields& f) override;
};
