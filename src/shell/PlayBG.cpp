#include "shell/PlayBG.h"

#include <algorithm>

void PlayBG::BGSet(int index) {
  i = gameObject().GetComponent<ui::Image>();
  gameObject().SetActive(true);
  if (!i || BGBlur.empty()) {
    engine::Log("PlayBG: " + engine::EscapeForLog(gameObject().name()) + " needs an image and at least one picture");
    return;
  }
  int k = std::min(index, static_cast<int>(BGBlur.size()) - 1);
  i->SetPicture(BGBlur[std::max(k, 0)]);
}
