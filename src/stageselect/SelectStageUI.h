// The stage select screen. The pages and buttons come with the menu screens; for now it
// remembers which page to show.
#pragma once

#include "platform/engine.h"

class SelectStageUI : public engine::Behaviour {
 public:
  // Shows the page of stage group `page` (0..9) when the screen next opens.
  void SetPage(int page) { page_ = page; }
  int page() const { return page_; }

 private:
  int page_ = 0;
};
