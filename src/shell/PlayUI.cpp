#include "shell/PlayUI.h"

#include <cassert>
#include <cmath>
#include <limits>
#include <numbers>

#include "ads/AdControll.h"
#include "common/stages.h"
#include "gameplay/InGameManager.h"
#include "services/TapjoyIns.h"
#include "shell/PlayBG.h"
#include "shell/UIMain.h"
#include "shell/VideoUI.h"
#include "shell/fusion_burst.h"
#include "shell/message_ease_in.h"
#include "shell/screens.h"

namespace {

// Null is allowed here and in the overload below, so a part that is not set is simply skipped.
void Show(const engine::Ref<engine::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}
template <class C>
void Show(const engine::Ref<C>& c, bool on) {
  if (c) c->gameObject().SetActive(on);
}
bool Shown(const engine::Ref<engine::GameObject>& go) { return go && go->activeSelf(); }

// One count per stage, such as "stageFail7"; Restart raises it, Clear shows it and sets it to 0.
std::string FailKey(int stage) { return "stageFail" + std::to_string(stage); }

void SetY(const engine::Ref<ui::Button>& b, float y) {
  if (!b) return;
  if (auto* rt = dynamic_cast<ui::RectTransform*>(&b->transform()))
    rt->SetAnchoredPosition({rt->anchoredPosition().x, y});
}

}  // namespace

void PlayUI::Describe(engine::Fields& f) {
  f("Text_StageNum", Text_StageNum);
  f("Btn_Restart", Btn_Restart);
  f("Btn_Menu", Btn_Menu);
  f("g_Message_Panel", g_Message_Panel);
  f("g_Text_Clear", g_Text_Clear);
  f("g_Text_Fail", g_Text_Fail);
  f("g_Text_AllClear", g_Text_AllClear);
  f("g_Text_Destroy", g_Text_Destroy);
  f("Btn_RestartFail", Btn_RestartFail);
  f("Btn_MenuFail", Btn_MenuFail);
  f("Text_Retry", Text_Retry);
  f("Btn_Hint", Btn_Hint);
  f("Text_FailReason", Text_FailReason);
  f("g_FusionBurst", g_FusionBurst);
  f("failNum", failNum);
  f("reTryNum", reTryNum);
  f("goMenuNum", goMenuNum);
}

void PlayUI::Start() {
  for (auto* b : {&Btn_Restart, &Btn_RestartFail})
    if (*b) (*b)->onClick.AddListener(*this, [this] { Restart(); });
  for (auto* b : {&Btn_Menu, &Btn_MenuFail})
    if (*b) (*b)->onClick.AddListener(*this, [this] { GoMenu(); });
  if (Btn_Hint) Btn_Hint->onClick.AddListener(*this, [this] { ShowHint(); });
}

void PlayUI::OnEnable() { ShowPlaying(); }

void PlayUI::ShowPlaying() {
  outcome_ = Outcome::None;
  if (UIMain* main = UIMain::Instance(); main && Text_StageNum)
    Text_StageNum->SetText("Stage " + std::to_string(main->nowStage));
  Show(g_Text_Clear, false);
  Show(g_Text_Fail, false);
  Show(g_Text_AllClear, false);
  Show(Text_Retry, false);
  Show(Text_FailReason, false);
  Show(Btn_Restart, true);
  Show(Btn_Menu, true);
  Show(g_Text_Destroy, false);
  // A new attempt starts clean: the panel and the fail buttons of the last one would
  // otherwise stay over the stage for the rest of the run.
  Show(g_Message_Panel, false);
  Show(Btn_RestartFail, false);
  Show(Btn_MenuFail, false);
  Show(Text_StageNum, true);
  Show(Btn_Hint, HintOffered());
}

bool PlayUI::HintOffered() {
  UIMain* main = UIMain::Instance();
  if (!main || main->nowStage != hintStage_ || hintFails_ < kFailsBeforeHint) return false;
  if (flightStage_ != hintStage_) {
    flightStage_ = hintStage_;
    flight_ = hint_ghost::LoadFlight(engine::Current().config().assetDir, stages::SceneName(hintStage_));
  }
  return flight_.has_value();
}

void PlayUI::ShowHint() {
  UIMain* main = UIMain::Instance();
  if (!main || !HintOffered()) return;
  if (engine::Scene* stage = engine::Current().GetScene(stages::SceneName(main->nowStage)))
    hint_ghost::ShowGhosts(*stage, *flight_);
}

void PlayUI::LeaveAttempt() {
  // Drops the delayed NextStage or GoMenu.
  CancelInvoke();
  // Only the slide: the video offer's transition runs on this screen too, and stopping it
  // would leave the transition flag set for good.
  if (failSlide_) StopCoroutine(failSlide_);
  failSlide_ = 0;
}

void PlayUI::PlayAgain() {
  LeaveAttempt();
  ShowPlaying();
}

void PlayUI::Update() {
  UIMain* main = UIMain::Instance();
  if (!main || !engine::Input().backKeyDown()) return;
  // The back key is left to the offer while that is up, since VideoUI handles the same key itself.
  // Under the clear message it does nothing, as NextStage is already on its way.
  bool offerUp = main->mVideoUI && main->mVideoUI->gameObject().activeInHierarchy();
  if (!offerUp && !Shown(g_Text_Clear)) GoMenu();
}

UIMain& PlayUI::Controller() {
  UIMain* main = UIMain::Instance();
  assert(main && "PlayUI acts for the controller: keep the play screen in the main scene, under UIMain");
  return *main;
}

void PlayUI::GoMenu() {
  LeaveAttempt();  // an advance or return still pending would act on the title
  UIMain& main = Controller();
  main.b_videoItem = false;
  main.b_PassItem = false;
  engine::Current().UnloadScene(stages::SceneName(main.nowStage));
  main.mSTATE(UIMain::_INTRO);
  ++goMenuNum;
  if (goMenuNum % 2 == 1) AdControll::I()->InterstitialShow();
  UIOn();
}

void PlayUI::Restart() {
  UIMain& main = Controller();
  engine::Current().UnloadScene(stages::SceneName(main.nowStage));
  main.GoPlay();
  PlayAgain();
  ++reTryNum;
  if (reTryNum >= 4) {
    reTryNum = 0;
    AdControll::I()->InterstitialShow();
  }
  std::string key = FailKey(main.nowStage);
  // A count that reached the top stays there rather than wrap to a negative one.
  const int restarts = engine::Prefs().GetInt(key, 0);
  engine::Prefs().SetInt(key, restarts == std::numeric_limits<int>::max() ? restarts : restarts + 1);
  engine::Prefs().FlushInBackground();
}

void PlayUI::Clear() {
  if (Shown(g_Text_Fail)) return;
  outcome_ = Outcome::Cleared;
  UIMain& main = Controller();
  int stage = main.nowStage;
  TapjoyIns::Instance()->TrackNewUserFunnelEvent("스테이지" + std::to_string(stage) + "클리어");
  Show(g_Message_Panel, true);
  Show(Btn_Restart, false);
  Show(Btn_Menu, false);
  Show(Btn_Hint, false);
  hintFails_ = 0;
  if (main.b_PassItem && g_Text_Destroy) {
    g_Text_Destroy->SetActive(true);
    InGameManager* manager = InGameManager::Instance();
    if (auto* label = g_Text_Destroy->GetComponent<ui::Text>())
      label->SetText("Destroy Count : " + std::to_string(manager ? manager->destoryNum : 0));
  }
  int retries = engine::Prefs().GetInt(FailKey(stage), 0);
  if (Text_Retry) {
    Text_Retry->gameObject().SetActive(true);
    Text_Retry->SetText(retries != 0 ? "Retry : " + std::to_string(retries) : "Perfect");
  }
  Show(g_Text_Clear, true);
  EaseInMessage();
  Invoke(&PlayUI::NextStage, 2.0f);
  main.RecordStars(stage, retries);
  engine::Prefs().SetInt(FailKey(stage), 0);  // flushed with the next write
  if (stage == stages::kLastStage) main.LastStageCleared();
  if (stage >= main.clearStage()) {
    main.clearStage(stage);
    main.CheckAchievement();
  }
}

void PlayUI::EaseInMessage() {
  if (!g_Message_Panel) return;
  auto* ease = g_Message_Panel->GetComponent<MessageEaseIn>();
  (ease ? *ease : g_Message_Panel->AddComponent<MessageEaseIn>()).Play();
}

void PlayUI::NextStage() {
  UIMain& main = Controller();
  failNum = 0;
  main.b_videoItem = false;
  main.b_PassItem = false;
  if (main.nowStage >= main.endStage && main.clearStage() != stages::kLastStage) {
    Show(g_Text_AllClear, true);
    Show(Text_Retry, false);
    Show(g_Text_Clear, false);
    Show(g_Text_Destroy, false);
  } else if (main.nowStage != stages::kLastStage) {
    engine::Current().UnloadScene(stages::SceneName(main.nowStage));
    ++main.nowStage;
    if (main.clearStage() < main.nowStage) main.clearStage(main.nowStage);
    main.GoPlay();
    PlayAgain();
    if (main.mPlayBG) main.mPlayBG->BGSet(stages::Group(main.nowStage));
    return;
  }
  Invoke(&PlayUI::GoMenu, 2.0f);
}

const char* PlayUI::FailReasonText(play_context::FailReason why) {
  switch (why) {
    case play_context::FailReason::OutOfBounds:
      return "Out of bounds";
    case play_context::FailReason::DeadlyZone:
      return "Caught by a deadly zone";
    case play_context::FailReason::GameOverZone:
      return "Caught by a game-over zone";
  }
  return "";
}

void PlayUI::ShowFusion(const play_context::FusionSeen& fusion) {
  if (outcome_ == Outcome::Cleared && g_FusionBurst) g_FusionBurst->Play(fusion);
}

void PlayUI::Fail(std::optional<play_context::FailReason> why) {
  if (Shown(g_Text_Clear)) return;
  if (outcome_ != Outcome::Failed) {
    const int stage = Controller().nowStage;
    hintFails_ = stage == hintStage_ ? hintFails_ + 1 : 1;
    hintStage_ = stage;
  }
  outcome_ = Outcome::Failed;
  Show(Btn_Hint, false);
  Show(g_Message_Panel, true);
  Show(g_Text_Fail, true);
  if (Text_FailReason) {
    Text_FailReason->SetText(why ? FailReasonText(*why) : "");
    Show(Text_FailReason, why.has_value());
  }
  Show(Btn_RestartFail, true);
  Show(Btn_MenuFail, true);
  failSlide_ = StartCoroutine(FailChange());
  Show(Btn_Restart, false);
  Show(Btn_Menu, false);
  if (++failNum < 6) return;
  failNum = 0;
  UIMain& main = Controller();
  if (main.b_videoItem) return;
  engine::GameObject* offer = main.mVideoUI ? &main.mVideoUI->gameObject() : nullptr;
  StartCoroutine(main.StateChange(nullptr, offer, nullptr, offer ? screens::DimLayerOf(*offer) : nullptr));
  Show(g_Text_Fail, false);
  Show(Text_FailReason, false);
}

engine::Routine PlayUI::FailChange() {
  const float from = -1000, to = -140, duration = 0.3f;
  float t = 0;
  // A sine ease-out: after 0.15 of the 0.3 seconds the factor is about 0.71, so y is about -392. A
  // press ends the loop early, and the lines after it set the final place either way.
  while (t < duration && !engine::Input().primaryHeld()) {
    float a = std::sin(math::Clamp01(t / duration) * std::numbers::pi_v<float> / 2);
    float y = from + (to - from) * a;
    SetY(Btn_RestartFail, y);
    SetY(Btn_MenuFail, y);
    co_await engine::NextFrame{};
    t += engine::time::deltaTime();
  }
  SetY(Btn_RestartFail, to);
  SetY(Btn_MenuFail, to);
}

void PlayUI::VideoFail() {
  Show(g_Message_Panel, true);
  Show(g_Text_Fail, true);
  // The reason comes back with the message, when the fail gave one.
  Show(Text_FailReason, Text_FailReason && !Text_FailReason->text().empty());
}

void PlayUI::UIOn() {
  Show(Text_StageNum, true);
  Show(Btn_Restart, true);
  Show(Btn_Menu, true);
  Show(Btn_Hint, HintOffered());
}

void PlayUI::UIOff() {
  Show(Text_StageNum, false);
  Show(Btn_Restart, false);
  Show(Btn_Menu, false);
  Show(Btn_Hint, false);
}
