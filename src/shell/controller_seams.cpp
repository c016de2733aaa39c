#include "shell/controller_seams.h"

#include "ads/ad_context.h"
#include "gameplay/play_context.h"
#include "shell/PlayUI.h"
#include "shell/UIMain.h"
#include "shell/VideoUI.h"
#include "sound/switches.h"
#include "stageselect/select_context.h"
#include "widgets/transitions.h"

namespace {

// Stateless: every answer is read from the controller at the time of asking.
class ControllerSeams final : public play_context::Controller,
                              public select_context::Controller,
                              public sound_switches::Switches,
                              public ad_context::Controller,
                              public widgets::Transitions {
 public:
  // Relies on the finder below having checked Instance(); with no controller this would
  // dereference null.
  static UIMain& Main() { return *UIMain::Instance(); }

  // Play.
  bool PassItemOn() const override { return Main().b_PassItem; }
  bool VideoItemOn() const override { return Main().b_videoItem; }
  bool VideoOfferShown() const override { return Main().mVideoUI && Main().mVideoUI->gameObject().activeSelf(); }
  bool Playing() const override { return Main().mSTATE() == UIMain::_PLAY; }
  void PlayStage(int stage) override {
    Main().nowStage = stage;
    Main().mSTATE(UIMain::_PLAY);
  }
  void BackToTitle() override { Main().mSTATE(UIMain::_INTRO); }
  void MainSceneUnderStage(std::optional<int> stage) override {
    if (stage) Main().nowStage = *stage;
    Main().TempLoad();
  }
  void StageFailed(play_context::FailReason why) override {
    if (PlayUI* play = Main().mPlay.get()) play->Fail(why);
  }
  void StageCleared(const play_context::FusionSeen& fusion) override {
    PlayUI* play = Main().mPlay.get();
    if (!play) return;
    play->Clear();
    play->ShowFusion(fusion);
  }
  bool FailShown() const override {
    PlayUI* play = Main().mPlay.get();
    return play && play->g_Text_Fail && play->g_Text_Fail->activeSelf();
  }

  // Stage select.
  int ClearStage() const override { return Main().clearStage(); }
  int ClearedStages() const override { return Main().clearedStages(); }
  int NowStage() const override { return Main().nowStage; }
  int Stars(int stage) const override { return Main().stageStars(stage); }
  void LeaveSelect() override {
    if (Main().mSTATE() == UIMain::_SELECTSTAGE) Main().mSTATE(UIMain::_INTRO);
  }

  // Sound switches.
  bool MusicOn() const override { return Main().b_Sound_BGM; }
  bool EffectsOn() const override { return Main().b_Sound_EFF; }

  // Widgets.
  bool Running() const override { return Main().b_change; }
};

ControllerSeams seams;

// Asks for the controller at each lookup, so the answer follows its coming and going.
template <class Interface>
Interface* FindWhileControllerUp() {
  return UIMain::Instance() ? static_cast<Interface*>(&seams) : nullptr;
}

}  // namespace

void shell::InstallControllerSeams() {
  Seam<play_context::Controller>::Install(&FindWhileControllerUp<play_context::Controller>);
  Seam<select_context::Controller>::Install(&FindWhileControllerUp<select_context::Controller>);
  Seam<sound_switches::Switches>::Install(&FindWhileControllerUp<sound_switches::Switches>);
  Seam<ad_context::Controller>::Install(&FindWhileControllerUp<ad_context::Controller>);
  Seam<widgets::Transitions>::Install(&FindWhileControllerUp<widgets::Transitions>);
}
