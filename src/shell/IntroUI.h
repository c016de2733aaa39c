// The title screen: start the current stage, open the stage select screen or the options;
// the back key asks whether to leave the game. It shows how many stages have been cleared.
#pragma once

#include "platform/ui.h"

class CustomButton;

class IntroUI : public engine::Behaviour {
 public:
  engine::Ref<ui::Button> Btn_SelectStage;
  engine::Ref<ui::Button> Btn_Option;
  engine::Ref<ui::Button> BtnStart;  // must be a CustomButton
  engine::Ref<ui::Text> Text_StageNum;
  engine::Ref<ui::Text> Text_Progress;  // "N / 100": stages cleared of all

  void Start() override;
  void OnEnable() override;
  void Update() override;
  void Describe(engine::Fields& f) override;
};
