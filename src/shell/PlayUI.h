// The play screen over a loaded stage: the stage number with restart and menu buttons, and
// what happens when the stage ends — the clear message with the retry count, progress
// saved and the advance to the next stage two seconds later; the fail message with its
// own buttons; the video offer after every sixth fail; and when interstitials are asked
// for.
#pragma once

#include <optional>

#include "gameplay/play_context.h"
#include "platform/ui.h"

class FusionBurst;
class UIMain;

class PlayUI : public engine::Behaviour {
 public:
  // How the current attempt has ended so far (the screen's messages show the same).
  enum class Outcome { None, Cleared, Failed };

  engine::Ref<ui::Text> Text_StageNum;
  engine::Ref<ui::Button> Btn_Restart;
  engine::Ref<ui::Button> Btn_Menu;
  engine::Ref<engine::GameObject> g_Message_Panel;
  engine::Ref<engine::GameObject> g_Text_Clear;
  engine::Ref<engine::GameObject> g_Text_Fail;
  engine::Ref<engine::GameObject> g_Text_AllClear;
  engine::Ref<engine::GameObject> g_Text_Destroy;
  engine::Ref<ui::Button> Btn_RestartFail;
  engine::Ref<ui::Button> Btn_MenuFail;
  engine::Ref<ui::Text> Text_Retry;
  engine::Ref<ui::Text> Text_FailReason;   // why the stage was lost, under the fail message
  engine::Ref<FusionBurst> g_FusionBurst;  // drawn over the clear message
  int failNum = 0;                         // fails counted towards the video offer
  int reTryNum = 0;                        // restarts counted towards an interstitial
  int goMenuNum = 0;                       // returns to the title from this screen

  // The stage was cleared (the balls fused) / lost. The first of the two wins. A fail
  // given its reason says it in a line under the message.
  void Clear();
  void Fail(std::optional<play_context::FailReason> why = std::nullopt);
  // The burst of the fusion that cleared the stage, over the clear message.
  void ShowFusion(const play_context::FusionSeen& fusion);
  // The line a fail's reason shows.
  static const char* FailReasonText(play_context::FailReason why);
  // Shows the fail message again after the video offer was declined.
  void VideoFail();
  void GoMenu();
  void UIOn();
  void UIOff();
  Outcome outcome() const { return outcome_; }
  // A new attempt of the stage now loading (a restart, the video offer taken, the advance):
  // what the last attempt had pending is dropped and the screen shows the "playing" layout.
  void PlayAgain();

  void Start() override;
  void OnEnable() override;
  void Update() override;
  void Describe(engine::Fields& f) override;

 private:
  // The controller that the play screen's buttons and outcomes act on; it is always up while
  // the play screen is (both are in the main scene).
  static UIMain& Controller();
  void ShowPlaying();
  // Drops the delayed advance or return and the fail buttons' slide of this attempt.
  void LeaveAttempt();
  void Restart();
  // The clear message comes in just after the fusion's flash instead of over it.
  void EaseInMessage();
  void NextStage();
  engine::Routine FailChange();
  Outcome outcome_ = Outcome::None;
  std::uint64_t failSlide_ = 0;  // the running FailChange, 0 when none
};
