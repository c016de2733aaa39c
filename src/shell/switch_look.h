// An options switch that says its state in three ways at once, so no player has to guess
// which look means on: the word ("ON" / "OFF"), the knob's side (right is on, as on a
// phone) and the colour (teal on, grey off). It follows its object's Toggle every frame,
// so a value set without a notification shows too.
//
// The options' toggles show the inverse of what they control (a toggle that is on means
// the sound is off or the player signed out): `onWhenToggleOff` makes the switch read as
// the setting, not as the toggle.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"

class SwitchLook : public engine::Behaviour {
 public:
  // Scene fields.
  bool onWhenToggleOff = false;
  engine::Ref<ui::RectTransform> knob;
  engine::Ref<ui::Text> word;

  // Whether the switch reads "ON" now.
  bool showsOn() const { return shownOn_; }

  void Start() override;
  void Update() override;
  void Describe(engine::Fields& f) override;

 private:
  void Show();

  engine::Ref<ui::Toggle> toggle_;
  bool shownOn_ = false;
};
