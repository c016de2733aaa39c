// The play background: one picture per group of ten stages.
#pragma once

#include <string>
#include <vector>

#include "platform/ui.h"

class PlayBG : public engine::Behaviour {
 public:
  engine::Ref<ui::Image> i;
  // Picture names; entry k is the background of stages 10k + 1 to 10k + 10.
  std::vector<std::string> BGBlur;

  // Shows the background of stage group `index`; the last picture serves higher groups.
  void BGSet(int index);
  void Describe(engine::Fields& f) override { f("BGBlur", BGBlur); }
};
