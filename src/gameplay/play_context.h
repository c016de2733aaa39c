// What play reads from and tells the game around the stage: the reward items of a watched
// video, the video offer, the stage outcome and the sound manager. A stage opened on its
// own runs for a few frames before the main scene is up; until then no item is active,
// nothing is heard and an outcome goes nowhere.
#pragma once

#include <optional>

#include "common/seam.h"
#include "platform/engine.h"
#include "sound/SoundManager.h"

namespace play_context {

// Why a stage was lost, for the line under the fail message.
enum class FailReason { OutOfBounds, DeadlyZone, GameOverZone };

// The fusion as the player saw it: where the balls met (world) and their two colours, for
// the burst the play screen draws over its clear message.
struct FusionSeen {
  engine::Vector3 at;
  engine::Color colours[2] = {engine::Color::White(), engine::Color::White()};
};

// The controller as play sees it; shell/ implements it.
class Controller {
 public:
  // Balls break pieces instead of reacting to them.
  virtual bool PassItemOn() const = 0;
  // The pull between the balls and the second, longer aim line.
  virtual bool VideoItemOn() const = 0;
  // The video offer dialog is up: it holds the balls.
  virtual bool VideoOfferShown() const = 0;
  // The controller is in its play state.
  virtual bool Playing() const = 0;
  // Sets the current stage, then the play state, as a stage button does.
  virtual void PlayStage(int stage) = 0;
  virtual void BackToTitle() = 0;
  // A stage opened on its own: the main scene has come up under it. The stage opened (when
  // its scene is named as a stage) becomes the current one, so a restart plays it again.
  virtual void MainSceneUnderStage(std::optional<int> stage) = 0;
  // The play screen's outcome.
  virtual void StageFailed(FailReason why) = 0;
  virtual void StageCleared(const FusionSeen& fusion) = 0;
  virtual bool FailShown() const = 0;

 protected:
  ~Controller() = default;
};

using ControllerSeam = Seam<Controller>;
// Null while no controller is up.
inline Controller* Find() { return ControllerSeam::Find(); }

inline bool PassItemOn() {
  Controller* c = Find();
  return c && c->PassItemOn();
}

inline bool VideoItemOn() {
  Controller* c = Find();
  return c && c->VideoItemOn();
}

// Every sound of play is a one-shot effect.
inline void PlayEffect(SoundManager::Sound sound) {
  if (SoundManager* manager = SoundManager::Instance()) manager->Play(sound, false);
}

}  // namespace play_context
