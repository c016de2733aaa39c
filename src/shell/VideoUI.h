// The rewarded-video offer (its first child is the dim layer): watching restarts the stage
// and asks for a video whose reward lights the two reward items; declining puts the fail
// message back. Its buttons take no tap until it has finished opening.
#pragma once

#include "platform/ui.h"

class VideoUI : public engine::Behaviour {
 public:
  engine::Ref<ui::Button> Btn_Video;
  engine::Ref<ui::Button> Btn_Close;

  void Start() override;
  void OnEnable() override;
  void Update() override;
  void Describe(engine::Fields& f) override;

 private:
  void Watch();
  // The reward action handed to the ad controller.
  static void ADreward();
  void Out();
  void TakeTaps(bool on);
  bool takesTaps_ = false;
};
