#include "shell/VideoUI.h"

#include "ads/AdControll.h"
#include "common/stages.h"
#include "gameplay/InGameManager.h"
#include "gameplay/PlayerFire.h"
#include "shell/PlayUI.h"
#include "shell/UIMain.h"
#include "shell/screens.h"

using screens::DimLayerOf;
using screens::PlayClick;

void VideoUI::Describe(engine::Fields& f) {
  f("Btn_Video", Btn_Video);
  f("Btn_Close", Btn_Close);
}

void VideoUI::Start() {
  if (Btn_Video) Btn_Video->onClick.AddListener(*this, [this] { Watch(); });
  if (Btn_Close) Btn_Close->onClick.AddListener(*this, [this] { Out(); });
}

void VideoUI::OnEnable() { TakeTaps(false); }

void VideoUI::Update() {
  // The offer opens where a fail's buttons were a moment ago: a tap meant for them, or a
  // finger still down from one, must not reach it. It takes taps once it stands still
  // and no finger is down.
  UIMain* main = UIMain::Instance();
  if (!takesTaps_ && main && !main->b_change && !engine::Input().primaryHeld()) TakeTaps(true);
  if (engine::Input().backKeyDown()) Out();
}

void VideoUI::TakeTaps(bool on) {
  takesTaps_ = on;
  for (auto* b : {&Btn_Video, &Btn_Close})
    if (*b) (*b)->SetInteractable(on);
}

void VideoUI::Watch() {
  UIMain* main = UIMain::Instance();
  // While the offer still rises its closing would be dropped, leaving it over the stage.
  if (main->b_change) return;
  engine::GameObject& offer = main->mVideoUI ? main->mVideoUI->gameObject() : gameObject();
  StartCoroutine(main->StateChange(&gameObject(), nullptr, DimLayerOf(offer), nullptr));
  engine::Current().UnloadScene(stages::SceneName(main->nowStage));
  main->GoPlay();
  PlayClick();
  AdControll::I()->RewardBasedVideoShow(&VideoUI::ADreward);
  if (PlayUI* play = main->mPlay.get()) play->PlayAgain();
}

void VideoUI::ADreward() {
  UIMain* main = UIMain::Instance();
  if (!main) return;
  main->b_videoItem = true;
  main->b_PassItem = true;
  if (InGameManager* manager = InGameManager::Instance())
    for (auto& ball : manager->mPlayerFire)
      if (ball && ball->g_itemEff) ball->g_itemEff->SetActive(true);
}

void VideoUI::Out() {
  PlayClick();
  UIMain* main = UIMain::Instance();
  // Declined while it still rises: the closing would be dropped and the fail message
  // shown under an offer that stays up.
  if (!main || !main->mVideoUI || main->b_change) return;
  engine::GameObject& offer = main->mVideoUI->gameObject();
  StartCoroutine(main->StateChange(&offer, nullptr, DimLayerOf(offer), nullptr));
  if (main->mPlay) main->mPlay->VideoFail();
}
