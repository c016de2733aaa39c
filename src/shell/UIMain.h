// The game's one controller: the screen state and what each change of it shows, hides and
// loads; the player's progress; the sound switches; the reward items of a watched video;
// the entry into play; and the delayed first banner.
//
// Its object stands first in the main scene, so its creation steps (progress read from the
// store) run before the screens' activation steps read nowStage.
#pragma once

#include <string>

#include "common/stages.h"
#include "platform/engine.h"

namespace ui {
class Button;
}
class IntroUI;
class SelectStageUI;
class PlayUI;
class OptionUI;
class VideoUI;
class EndUI;
class PlayBG;

class UIMain : public engine::Behaviour {
 public:
  enum STATE : int { _INTRO = 0, _SELECTSTAGE = 1, _PLAY = 2, _OPTION = 3 };

  engine::Ref<IntroUI> mIntro;
  engine::Ref<SelectStageUI> mSelectStage;
  engine::Ref<PlayUI> mPlay;
  engine::Ref<OptionUI> mOption;  // its first child is the options dialog's dim layer
  engine::Ref<VideoUI> mVideoUI;  // its first child is its dim layer
  engine::Ref<EndUI> mEnd;        // its first child is its dim layer
  engine::Ref<engine::GameObject> g_Banner;
  engine::Ref<engine::GameObject> g_ParticleEffect;
  engine::Ref<PlayBG> mPlayBG;
  engine::Ref<ui::Button> Btn_MoreGames;  // may be absent

  STATE mmSTATE = _INTRO;
  engine::Ref<engine::GameObject> g_preMenuUI;  // the screen shown now
  bool b_Sound_BGM = true;
  bool b_Sound_EFF = true;
  int mclearStage = 1;
  int nowStage = 1;
  int endStage = stages::kLastStage;
  bool b_videoItem = false;
  bool b_PassItem = false;
  bool b_AdControll = false;
  float adTime = 0;
  bool b_change = false;
  float autoScrollTime = 0.5f;

  // The controller of the loaded scenes, or null (a stage scene opened on its own).
  static UIMain* Instance();

  STATE mSTATE() const { return mmSTATE; }
  // Runs the state change: hides the current screen, shows, slides or loads the next.
  void mSTATE(STATE v);
  int clearStage() const { return mclearStage; }
  // Stores the value under "clearStage" and flushes at once.
  void clearStage(int value);
  // Stages cleared so far: those below clearStage, and the last stage once cleared (which
  // clearStage cannot tell, as it stays at the last stage).
  int clearedStages() const;
  // Remembers that the last stage has been cleared (under "lastStageCleared"; flushed
  // with the next write).
  void LastStageCleared();
  // The stars of a stage's best clear, from what its clear message says: 3 for "Perfect",
  // 2 for "Retry : 1" to 3, 1 for more; 0 for a stage not cleared since stars were kept
  // (an older save). Stored under "stageStars" + n; flushed with the next write.
  int stageStars(int stage) const;
  // A clear of `stage` after `retries` retries: its stars, kept if better than the best.
  void RecordStars(int stage, int retries);

  // Loads the scene of `nowStage` on top of the main scene.
  void GoPlay();
  // Enters play for a stage scene that is already loaded.
  void TempLoad();
  // The one slide-and-fade between screens and dialogs; start it with StartCoroutine on
  // the behaviour that owns the transition.
  engine::Routine StateChange(engine::Ref<engine::GameObject> g_pre, engine::Ref<engine::GameObject> g_now,
                              engine::Ref<engine::GameObject> g_preAlphaObj,
                              engine::Ref<engine::GameObject> g_nowAlphaObj);
  // Reports the achievements reached by clearStage.
  void CheckAchievement();

  void Awake() override;
  void Start() override;
  void Update() override;
  void Describe(engine::Fields& f) override;

 private:
  static engine::Ref<UIMain> _instance;
};
