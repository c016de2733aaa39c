// The options screen (its first child is the dim layer of its transitions): the effects
// and music switches, saved when the screen is left; the game-services sign-in switch and
// achievements; the ad-settings button with its two "new" markers.
//
// The three toggles show the inverse of what they control: on means that sound kind is
// off, or that the player is signed out.
#pragma once

#include "platform/ui.h"

class OptionUI : public engine::Behaviour {
 public:
  engine::Ref<ui::Button> Btn_Close;
  engine::Ref<ui::Toggle> toggle_SoundEffect;
  engine::Ref<ui::Toggle> toggle_SoundBG;
  engine::Ref<ui::Button> Btn_Achievement;
  engine::Ref<ui::Toggle> toggle_Login;
  engine::Ref<ui::Button> Btn_ADSetting;
  bool b_logining = false;  // a sign-in started from this screen is in progress
  engine::Ref<engine::GameObject> g_AD_Alarm01;
  engine::Ref<engine::GameObject> g_AD_Alarm02;

  // Shows both markers while the store's "viewVexa" is 1, else hides them.
  void ViewAlram();

  void Start() override;
  void Update() override;
  void Describe(engine::Fields& f) override;

 private:
  // Saves the switches and goes back to the title.
  void Out();
};
