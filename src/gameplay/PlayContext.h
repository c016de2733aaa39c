// What play reads from the game around the stage: the reward items of a watched video and
// the sound manager. A stage opened on its own runs for a few frames before the main scene
// is up; until then no item is active and nothing is heard.
#pragma once

#include "shell/UIMain.h"
#include "sound/SoundManager.h"

namespace play_context {

// Balls break pieces instead of reacting to them.
inline bool PassItemOn() {
  UIMain* ui = UIMain::Instance();
  return ui && ui->b_PassItem;
}

// The pull between the balls and the second, longer aim line.
inline bool VideoItemOn() {
  UIMain* ui = UIMain::Instance();
  return ui && ui->b_videoItem;
}

// Every sound of play is a one-shot effect.
inline void PlayEffect(SoundManager::Sound sound) {
  if (SoundManager* manager = SoundManager::Instance()) manager->Play(sound, false);
}

}  // namespace play_context
