// A hint on how to play, shown until the first ball of the attempt is launched.
//
// The hint's line stands in the top bar between the stage number and the restart and menu
// buttons, a box that narrows with the window; a stage whose pieces reach into that bar
// sets its hint, in one or two lines, over a side of the screen they leave free. A line too
// long for its box is drawn smaller rather than run under the buttons or onto a piece.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"

class PlayerFire;

namespace ui {
class Text;
}

class TutorialGuide : public engine::Behaviour {
 public:
  void Start() override;
  void Update() override;

  // The width of the widest of a hint's lines at `size`, in reference pixels.
  static float WidestLine(std::string_view text, float size);

 private:
  void FitLine();

  std::vector<engine::Ref<PlayerFire>> pf;
  engine::Ref<ui::Text> line_;  // the hint's text: the first Text among the children
  float fullSize_ = 0;          // its font size as the stage sets it
  float fittedWidth_ = -1;      // the box width and line the size was last fitted to
  std::string fittedText_;
};
