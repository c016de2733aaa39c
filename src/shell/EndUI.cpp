#include "shell/EndUI.h"

#include "ads/AdControll.h"
#include "shell/UIMain.h"
#include "shell/screens.h"

using screens::PlayClick;

void EndUI::Describe(engine::Fields& f) {
  f("Btn_Exit", Btn_Exit);
  f("Btn_Close", Btn_Close);
}

void EndUI::Start() {
  if (Btn_Exit)
    Btn_Exit->onClick.AddListener(*this, [this] {
      PlayClick();
      gameObject().SetActive(false);
      engine::Current().Quit();
    });
  if (Btn_Close) Btn_Close->onClick.AddListener(*this, [this] { Out(); });
}

// The dim layer covers the title; the banner, which it cannot cover, leaves with it. With
// no ad controller there is no banner.
void EndUI::OnEnable() {
  if (auto* ads = engine::FindObjectOfType<AdControll>()) ads->BannerCover(true);
}

void EndUI::OnDisable() {
  if (auto* ads = engine::FindObjectOfType<AdControll>()) ads->BannerCover(false);
}

void EndUI::Update() {
  if (engine::Input().backKeyDown()) Out();
}

void EndUI::Out() {
  PlayClick();
  UIMain* main = UIMain::Instance();
  if (!main) return;
  // The panel and its dim layer go in the outgoing places; IntroUI fills the other two to show it.
  StartCoroutine(main->StateChange(&gameObject(), nullptr, screens::DimLayerOf(gameObject()), nullptr));
}
