#include "shell/shell_components.h"

#include "shell/DelayAni.h"
#include "shell/EndUI.h"
#include "shell/IntroUI.h"
#include "shell/OptionUI.h"
#include "shell/PlayBG.h"
#include "shell/PlayUI.h"
#include "shell/UIMain.h"
#include "shell/VideoUI.h"
#include "shell/controller_seams.h"
#include "shell/fusion_burst.h"
#include "shell/pause_overlay.h"
#include "shell/switch_look.h"
#include "stageselect/SelectStageUI.h"
#include "widgets/CustomButton.h"

void shell::RegisterShellComponents() {
  InstallControllerSeams();
  engine::RegisterComponent<UIMain>("UIMain");
  engine::RegisterComponent<IntroUI>("IntroUI");
  engine::RegisterComponent<SelectStageUI>("SelectStageUI");
  engine::RegisterComponent<PlayUI>("PlayUI");
  engine::RegisterComponent<OptionUI>("OptionUI");
  engine::RegisterComponent<VideoUI>("VideoUI");
  engine::RegisterComponent<EndUI>("EndUI");
  engine::RegisterComponent<CustomButton>("CustomButton");
  engine::RegisterComponent<DelayAni>("DelayAni");
  engine::RegisterComponent<PlayBG>("PlayBG");
  engine::RegisterComponent<FusionBurst>("FusionBurst");
  engine::RegisterComponent<PauseOverlay>("PauseOverlay");
  engine::RegisterComponent<SwitchLook>("SwitchLook");
}
