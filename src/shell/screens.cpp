/*
 * Plays the basic click through the sound manager when one exists, and looks up a dialog's dim
 * layer by position.
 */
#include "shell/screens.h"

#include "sound/SoundManager.h"

namespace screens {

void PlayClick() {
  if (SoundManager* s = SoundManager::Instance()) s->Play(SoundManager::_ui_click_basic, false);
}

engine::GameObject* DimLayerOf(engine::GameObject& dialog) {
  return dialog.transform().childCount() ? &dialog.transform().GetChild(0).gameObject() : nullptr;
}

}  // namespace screens
