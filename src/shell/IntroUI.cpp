#include "shell/IntroUI.h"

#include "common/stages.h"
#include "shell/EndUI.h"
#include "shell/UIMain.h"
#include "shell/screens.h"
#include "sound/SoundManager.h"
#include "stageselect/SelectStageUI.h"
#include "widgets/CustomButton.h"

using screens::PlayClick;

void IntroUI::Describe(engine::Fields& f) {
  f("Btn_SelectStage", Btn_SelectStage);
  f("Btn_Option", Btn_Option);
  f("BtnStart", BtnStart);
  f("Text_StageNum", Text_StageNum);
  f("Text_Progress", Text_Progress);
}

void IntroUI::Start() {
  if (Btn_SelectStage)
    Btn_SelectStage->onClick.AddListener(*this, [] {
      PlayClick();
      UIMain::Instance()->mSTATE(UIMain::_SELECTSTAGE);
    });
  if (Btn_Option)
    Btn_Option->onClick.AddListener(*this, [] {
      PlayClick();
      UIMain::Instance()->mSTATE(UIMain::_OPTION);
    });
  // The cast gives null both for an unset BtnStart and for a button of another type.
  auto* start = dynamic_cast<CustomButton*>(BtnStart.get());
  if (!start) {
    engine::Log("IntroUI: BtnStart is not a CustomButton; the start button has no action");
    return;
  }
  // This sound takes the place of the PlayClick that the other two listeners call.
  start->mSound = SoundManager::_ui_click_gamePlay;
  start->onClick.AddListener(*this, [] { UIMain::Instance()->mSTATE(UIMain::_PLAY); });
}

void IntroUI::OnEnable() {
  UIMain* main = UIMain::Instance();
  if (!main) return;
  if (main->mSelectStage) main->mSelectStage->SetPage(stages::Group(main->nowStage));
  if (Text_StageNum) Text_StageNum->SetText("Stage " + std::to_string(main->nowStage));
  if (Text_Progress)
    Text_Progress->SetText(std::to_string(main->clearedStages()) + " / " + std::to_string(stages::kLastStage));
}

void IntroUI::Update() {
  UIMain* main = UIMain::Instance();
  if (!main || !engine::Input().backKeyDown() || !main->mEnd) return;
  engine::GameObject& end = main->mEnd->gameObject();
  // While the panel is up, EndUI handles the back key itself.
  if (end.activeSelf()) return;
  StartCoroutine(main->StateChange(nullptr, &end, nullptr, screens::DimLayerOf(end)));
}
