// The main scene booted headless, with the handles the controller tests look at.
#pragma once

#include "app/headless_game.h"
#include "platform/headless/headless_audio.h"
#include "platform/ui.h"
#include "shell/UIMain.h"
#include "sound/SoundManager.h"

namespace test {

class MainScene {
 public:
  // Loads "main" with the store as given (set keys on game.store() before calling Boot).
  void Boot();

  // A stage scene with nothing in it, for tests of the menus around play. Having no
  // InGameManager it would be sent back to the title by the main scene's StageLoadGuard,
  // which these tests therefore switch off (from Boot on, or at once when booted).
  void AddPlaceholderStage(int stage);

  mutable app::HeadlessGame game;
  UIMain* main = nullptr;

  engine::GameObject& Screen(const char* path) const;
  ui::RectTransform& Rect(const char* path) const;
  // Anchored position of an object's rectangle.
  engine::Vector2 At(const char* path) const { return Rect(path).anchoredPosition(); }
  bool Active(const char* path) const { return Screen(path).activeInHierarchy(); }
  // Names of the clips that are sounding now.
  std::vector<std::string> Sounding() const;
  // A finger put down on the middle of an object's rectangle and lifted on the next frame,
  // on the 1920x1080 headless screen.
  void Tap(const char* path);
  // A finger put down and lifted within one frame (xdotool, some touchpads, a slow frame).
  void QuickTap(const char* path);
  // Stage scenes loaded now, each copy counted.
  int StageScenes() const;
  // Feeds a stage's recorded solution (its touches only), starting on the next frame.
  void PlaySolution(int stage);
  // Runs frames until `done` holds or `seconds` of game time have passed.
  bool StepUntil(const std::function<bool()>& done, float seconds);

 private:
  void SwitchOffStageGuard();
  bool placeholderStages_ = false;
};

}  // namespace test
