// Small things every screen of the menus does the same way.
#pragma once

#include "platform/engine.h"

namespace screens {

// The basic click, one-shot, as every menu button and switch plays it.
void PlayClick();
// A dialog's dim layer is its first child; null when it has none.
engine::GameObject* DimLayerOf(engine::GameObject& dialog);

}  // namespace screens
