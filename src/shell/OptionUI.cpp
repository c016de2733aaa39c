#include "shell/OptionUI.h"

#include "ads/AdControll.h"
#include "services/game_services.h"
#include "shell/UIMain.h"
#include "shell/screens.h"
#include "sound/SoundManager.h"

using screens::PlayClick;

void OptionUI::Describe(engine::Fields& f) {
  f("Btn_Close", Btn_Close);
  f("toggle_SoundEffect", toggle_SoundEffect);
  f("toggle_SoundBG", toggle_SoundBG);
  f("Btn_Achievement", Btn_Achievement);
  f("toggle_Login", toggle_Login);
  f("Btn_ADSetting", Btn_ADSetting);
  f("g_AD_Alarm01", g_AD_Alarm01);
  f("g_AD_Alarm02", g_AD_Alarm02);
}

void OptionUI::ViewAlram() {
  // Just the value 1 shows the alarms: a missing entry reads as 0 and hides them, as does the 2
  // stored by the ad settings button.
  bool show = engine::Prefs().GetInt("viewVexa", 0) == 1;
  if (g_AD_Alarm01) g_AD_Alarm01->SetActive(show);
  if (g_AD_Alarm02) g_AD_Alarm02->SetActive(show);
}

void OptionUI::Start() {
  UIMain* main = UIMain::Instance();
  if (Btn_Close) Btn_Close->onClick.AddListener(*this, [this] { Out(); });
  if (Btn_ADSetting)
    Btn_ADSetting->onClick.AddListener(*this, [this] {
      AdControll::I()->ADSetting();
      if (engine::Prefs().GetInt("viewVexa", 0) != 2) {
        engine::Prefs().SetInt("viewVexa", 2);
        engine::Prefs().FlushInBackground();
        ViewAlram();
      }
    });
  // The stored values are shown first, so setting them plays no click.
  if (toggle_SoundEffect && main) {
    toggle_SoundEffect->SetIsOnWithoutNotify(!main->b_Sound_EFF);
    toggle_SoundEffect->onValueChanged.AddListener(*this, [](bool on) {
      PlayClick();  // still heard when effects go off: the flag is cleared after it
      UIMain::Instance()->b_Sound_EFF = !on;
    });
  }
  if (toggle_SoundBG && main) {
    toggle_SoundBG->SetIsOnWithoutNotify(!main->b_Sound_BGM);
    toggle_SoundBG->onValueChanged.AddListener(*this, [](bool on) {
      PlayClick();
      UIMain* m = UIMain::Instance();
      m->b_Sound_BGM = !on;
      SoundManager* sound = SoundManager::Instance();
      if (!sound) return;
      if (m->b_Sound_BGM) {
        sound->Play(SoundManager::_Main, true);
      } else {
        sound->Stop();
      }
    });
  }
  if (Btn_Achievement)
    Btn_Achievement->onClick.AddListener(*this, [] {
      PlayClick();
      game_services::ShowAchievements();
    });
  if (toggle_Login) {
    toggle_Login->SetIsOnWithoutNotify(!game_services::SignedIn());
    toggle_Login->onValueChanged.AddListener(*this, [this](bool on) {
      PlayClick();
      game_services::LoginSwitch(*this, on);
    });
  }
}

void OptionUI::Update() {
  if (engine::Input().backKeyDown()) Out();
}

void OptionUI::Out() {
  UIMain* main = UIMain::Instance();
  if (!main || main->mSTATE() != UIMain::_OPTION) return;
  engine::Prefs().SetString("b_Sound_EFF", engine::BoolText(main->b_Sound_EFF));
  engine::Prefs().SetString("b_Sound_BGM", engine::BoolText(main->b_Sound_BGM));
  engine::Prefs().FlushInBackground();
  main->mSTATE(UIMain::_INTRO);
  PlayClick();
}
