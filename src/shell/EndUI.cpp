#include "shell/EndUI.h"

#include "shell/UIMain.h"
#include "sound/SoundManager.h"

namespace {
void Click() {
  if (SoundManager* s = SoundManager::Instance()) s->Play(SoundManager::_ui_click_basic, false);
}
}  // namespace

void EndUI::Describe(engine::Fields& f) {
  f("Btn_Exit", Btn_Exit);
  f("Btn_Close", Btn_Close);
}

void EndUI::Start() {
  if (Btn_Exit) Btn_Exit->onClick.AddListener(*this, [this] {
    Click();
    gameObject().SetActive(false);
    engine::Current().Quit();
  });
  if (Btn_Close) Btn_Close->onClick.AddListener(*this, [this] { Out(); });
}

void EndUI::Update() {
  if (engine::Input().backKeyDown()) Out();
}

void EndUI::Out() {
  Click();
  UIMain* main = UIMain::Instance();
  if (!main) return;
  engine::GameObject* dim = transform().childCount() ? &transform().GetChild(0).gameObject() : nullptr;
  StartCoroutine(main->StateChange(&gameObject(), nullptr, dim, nullptr));
}
