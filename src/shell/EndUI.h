// The exit confirmation over the title screen (its first child is the dim layer).
#pragma once

#include "platform/ui.h"

class EndUI : public engine::Behaviour {
 public:
  engine::Ref<ui::Button> Btn_Exit;
  engine::Ref<ui::Button> Btn_Close;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void Describe(engine::Fields& f) override;

 private:
  void Out();
};
