/*
 * Exit hides the panel and quits; the close button and the back key share Out, which lets UIMain's
 * StateChange take the panel away.
 */
#include "shell/EndUI.h"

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
