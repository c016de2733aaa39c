#include "shell/UIMain.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ads/AdControll.h"
#include "common/stages.h"
#include "platform/ui.h"
#include "services/TapjoyIns.h"
#include "services/game_services.h"
#include "shell/EndUI.h"
#include "shell/IntroUI.h"
#include "shell/OptionUI.h"
#include "shell/PlayBG.h"
#include "shell/PlayUI.h"
#include "shell/VideoUI.h"
#include "shell/screens.h"
#include "sound/SoundManager.h"
#include "stageselect/SelectStageUI.h"

namespace {

constexpr int kFirstStage = 1;
constexpr const char* kLastStageClearedKey = "lastStageCleared";

// The switches are stored as "True"/"False"; anything else is a damaged value.
bool ParseSwitch(const std::string& key, const std::string& text) {
  std::string lower = text;
  // The cast to unsigned char matters: std::tolower is undefined for negative values other than
  // EOF, which a damaged string could hold.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "true") return true;
  if (lower == "false") return false;
  engine::Log("UIMain: stored " + key + " \"" + engine::ShortenForLog(text) + "\" is not True or False; using True");
  return true;
}

// Null for no object and also for one whose transform is not a RectTransform; callers then skip
// the move.
engine::Ref<ui::RectTransform> RectOf(engine::GameObject* go) {
  return go ? dynamic_cast<ui::RectTransform*>(&go->transform()) : nullptr;
}

// Lets a screen that is not set pass as a null object, which SetActive, RectOf and StateChange
// accept.
engine::GameObject* ObjectOf(engine::Component* c) { return c ? &c->gameObject() : nullptr; }

void SetActive(engine::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

engine::GameObject* DimLayerOf(engine::Component* screen) {
  return screen ? screens::DimLayerOf(screen->gameObject()) : nullptr;
}

// A finger on the screen, or mouse button 0 down. A touch that ended or was canceled this
// frame has let go already: it is the tap that opened the screen, and counting it would
// finish every tapped transition in its first frame.
bool PointerHeld() {
  const engine::InputState& in = engine::Input();
  return in.primaryHeld() || std::any_of(in.touches().begin(), in.touches().end(), [](const engine::Touch& touch) {
           return touch.phase != engine::TouchPhase::Ended && touch.phase != engine::TouchPhase::Canceled;
         });
}

void SetAlpha(ui::Image& image, float alpha) {
  engine::Color c = image.color();
  c.a = alpha;
  image.SetColor(c);
}

}  // namespace

engine::Ref<UIMain> UIMain::_instance;

UIMain* UIMain::Instance() {
  // Searched for on first use and again on later calls as long as none was found, so callers have
  // to expect null.
  if (!_instance) _instance = engine::FindObjectOfType<UIMain>();
  return _instance.get();
}

void UIMain::Describe(engine::Fields& f) {
  f("mIntro", mIntro);
  f("mSelectStage", mSelectStage);
  f("mPlay", mPlay);
  f("mOption", mOption);
  f("mVideoUI", mVideoUI);
  f("mEnd", mEnd);
  f("g_Banner", g_Banner);
  f("g_ParticleEffect", g_ParticleEffect);
  f("mPlayBG", mPlayBG);
  f("Btn_MoreGames", Btn_MoreGames);
  f("mmSTATE", mmSTATE);
  f("g_preMenuUI", g_preMenuUI);
  f("b_Sound_BGM", b_Sound_BGM);
  f("b_Sound_EFF", b_Sound_EFF);
  f("mclearStage", mclearStage);
  f("nowStage", nowStage);
  f("endStage", endStage);
  f("b_videoItem", b_videoItem);
  f("b_PassItem", b_PassItem);
  f("b_AdControll", b_AdControll);
  f("adTime", adTime);
  f("b_change", b_change);
  f("autoScrollTime", autoScrollTime);
}

void UIMain::clearStage(int value) {
  engine::Prefs().SetInt("clearStage", value);
  engine::Prefs().FlushInBackground();
  mclearStage = value;
}

void UIMain::Awake() {
  TapjoyIns::Instance()->TrackNewUserFunnelEvent("게임 앱 최초 실행");

  int stored = engine::Prefs().GetInt("clearStage", kFirstStage);
  // A stored 0 becomes 1 and is logged; the value is then written back, so the store is in range
  // from here on.
  int stage = std::clamp(stored, kFirstStage, stages::kLastStage);
  if (stage != stored)
    engine::Log("UIMain: stored clearStage " + std::to_string(stored) + " is outside 1..100; using " +
                std::to_string(stage));
  clearStage(stage);

  b_Sound_EFF = ParseSwitch("b_Sound_EFF", engine::Prefs().GetString("b_Sound_EFF", "true"));
  b_Sound_BGM = ParseSwitch("b_Sound_BGM", engine::Prefs().GetString("b_Sound_BGM", "true"));
  nowStage = clearStage();
  game_services::SignInAtStart();
}

void UIMain::Start() {
  if (Btn_MoreGames) Btn_MoreGames->onClick.AddListener(*this, [] {});
  nowStage = clearStage();
  SetActive(ObjectOf(mIntro.get()), true);
  SetActive(ObjectOf(mSelectStage.get()), false);
  SetActive(ObjectOf(mPlay.get()), false);
  SetActive(ObjectOf(mOption.get()), false);
  SetActive(g_Banner.get(), false);
  g_preMenuUI = ObjectOf(mIntro.get());
  if (SoundManager* sound = SoundManager::Instance()) sound->Play(SoundManager::_Main, true);
  if (mOption) mOption->ViewAlram();
  // The ad controller is made now, with the title's load, rather than by the first banner
  // request: its making starts the ad networks' SDKs, tens of milliseconds of one frame
  // the player would see stutter five seconds in.
  AdControll::I();
}

void UIMain::Update() {
  if (b_AdControll) return;
  adTime += engine::time::deltaTime();
  // Counts frame time until it passes five seconds, then loads the banner once; b_AdControll ends
  // the counting for good.
  if (adTime > 5.0f) {
    AdControll::I()->BannerLoad();
    b_AdControll = true;
  }
}

void UIMain::mSTATE(STATE v) {
  // A menu left or opened while a slide runs is ignored, as the dialogs ignore theirs: the
  // running slide's finish shows its own screen, which would then stand over the new one
  // (or over play) with no way out. The slide is short and a finger ends it at once, so
  // the next tap works; a queued request would act on a screen the player has left. In
  // play only the dialogs slide, and their finish shows no screen.
  if (b_change && mmSTATE != _PLAY) return;
  SetActive(g_preMenuUI.get(), false);
  switch (v) {
    case _INTRO:
      if (mmSTATE == _PLAY) {
        if (auto rt = RectOf(ObjectOf(mIntro.get()))) rt->SetAnchoredPosition({0, 0});
        SetActive(ObjectOf(mIntro.get()), true);
      } else {
        engine::GameObject* fadingOut =
            g_preMenuUI.get() == ObjectOf(mOption.get()) ? DimLayerOf(mOption.get()) : nullptr;
        StartCoroutine(StateChange(g_preMenuUI, ObjectOf(mIntro.get()), fadingOut, nullptr));
      }
      mmSTATE = _INTRO;
      g_preMenuUI = ObjectOf(mIntro.get());
      AdControll::I()->BannerLoad();
      SetActive(g_ParticleEffect.get(), true);
      SetActive(ObjectOf(mPlayBG.get()), false);
      break;
    case _SELECTSTAGE:
      StartCoroutine(StateChange(g_preMenuUI, ObjectOf(mSelectStage.get()), nullptr, nullptr));
      g_preMenuUI = ObjectOf(mSelectStage.get());
      break;
    case _PLAY:
      AdControll::I()->BannerHide();
      GoPlay();
      g_preMenuUI = ObjectOf(mPlay.get());
      SetActive(g_ParticleEffect.get(), false);
      if (mPlayBG) mPlayBG->BGSet(stages::Group(nowStage));
      if (nowStage == 1) TapjoyIns::Instance()->TrackNewUserFunnelEvent("스테이지1 최초 플레이");
      break;
    case _OPTION:
      StartCoroutine(StateChange(g_preMenuUI, ObjectOf(mOption.get()), nullptr, DimLayerOf(mOption.get())));
      g_preMenuUI = ObjectOf(mOption.get());
      break;
    default:
      break;  // an undefined state only re-shows the current screen
  }
  SetActive(g_preMenuUI.get(), true);
  mmSTATE = v;
}

int UIMain::clearedStages() const {
  const bool lastCleared = engine::Prefs().GetInt(kLastStageClearedKey, 0) != 0;
  return clearStage() - 1 + (clearStage() == stages::kLastStage && lastCleared ? 1 : 0);
}

void UIMain::LastStageCleared() { engine::Prefs().SetInt(kLastStageClearedKey, 1); }

namespace {
std::string StarsKey(int stage) { return "stageStars" + std::to_string(stage); }
}  // namespace

int UIMain::stageStars(int stage) const { return std::clamp(engine::Prefs().GetInt(StarsKey(stage), 0), 0, 3); }

void UIMain::RecordStars(int stage, int retries) {
  const int stars = retries <= 0 ? 3 : retries <= 3 ? 2 : 1;
  if (stars > stageStars(stage)) engine::Prefs().SetInt(StarsKey(stage), stars);
}

void UIMain::GoPlay() { engine::Current().LoadScene(stages::SceneName(nowStage), engine::LoadSceneMode::Additive); }

void UIMain::TempLoad() {
  // Sets the state by hand, since mSTATE(_PLAY) would load the stage scene a second time. nowStage
  // has to be set already, because activating the play screen draws the stage number.
  mmSTATE = _PLAY;
  g_preMenuUI = ObjectOf(mPlay.get());
  SetActive(ObjectOf(mIntro.get()), false);
  SetActive(ObjectOf(mPlay.get()), true);
}

void UIMain::CheckAchievement() { game_services::ReportClearedStages(clearStage()); }

// Slides g_pre from y 0 to -2000 and g_now from -2000 to 0, while the dim layers fade out and in.
// A null argument leaves out its part, so a dialog can open or close over a screen that stays.
engine::Routine UIMain::StateChange(engine::Ref<engine::GameObject> g_pre, engine::Ref<engine::GameObject> g_now,
                                    engine::Ref<engine::GameObject> g_preAlphaObj,
                                    engine::Ref<engine::GameObject> g_nowAlphaObj) {
  if (b_change) co_return;  // one transition at a time; this request is dropped
  b_change = true;
  engine::Vector3 preAlphaPos, nowAlphaPos;
  const float nowAlpha = 0.82f;
  if (g_pre) g_pre->SetActive(true);
  if (g_now) g_now->SetActive(true);
  const float fromPos = 0, toPos = -2000;
  engine::Ref<ui::RectTransform> rt_pre = RectOf(g_pre.get());
  engine::Ref<ui::RectTransform> rt_now = RectOf(g_now.get());
  engine::Ref<engine::Transform> t_preAlphaObj, t_nowAlphaObj;
  engine::Ref<ui::Image> i_preAlpha, i_nowAlpha;
  if (g_preAlphaObj) {
    // Centred before the dim layer's position is taken: a screen parked by an earlier transition
    // would otherwise have its layer held at the wrong place. The same goes for g_now below.
    if (rt_pre) rt_pre->SetAnchoredPosition({0, 0});
    t_preAlphaObj = &g_preAlphaObj->transform();
    preAlphaPos = t_preAlphaObj->position();
    i_preAlpha = g_preAlphaObj->GetComponent<ui::Image>();
  }
  if (g_nowAlphaObj) {
    if (rt_now) rt_now->SetAnchoredPosition({0, 0});
    t_nowAlphaObj = &g_nowAlphaObj->transform();
    nowAlphaPos = t_nowAlphaObj->position();
    i_nowAlpha = g_nowAlphaObj->GetComponent<ui::Image>();
  }
  float t = 0;
  // A press, or an autoScrollTime of 0, skips the rest of the slide; the code after the loop sets
  // the final layout without relying on the last frame.
  while (t < autoScrollTime && !PointerHeld()) {
    // Sine ease-out: with 0.5 seconds in all, t = 0.25 gives a of about 0.71, so g_pre is at
    // -1414, g_now at -586 and the incoming dim layer at alpha 0.58.
    float a = std::sin(math::Clamp01(t / autoScrollTime) * std::numbers::pi_v<float> / 2);
    float y = fromPos + (toPos - fromPos) * a;
    if (rt_pre) rt_pre->SetAnchoredPosition({0, y});
    if (rt_now) rt_now->SetAnchoredPosition({0, -2000 - y});
    if (i_preAlpha) {
      SetAlpha(*i_preAlpha, 1 - a);
      if (t_preAlphaObj) t_preAlphaObj->SetPosition(preAlphaPos);  // held still while its parent slides
    }
    if (i_nowAlpha) {
      SetAlpha(*i_nowAlpha, a * nowAlpha);
      // Moving the parent moved this layer too, so its position is put back after the slide step
      // of each frame.
      if (t_nowAlphaObj) t_nowAlphaObj->SetPosition(nowAlphaPos);
    }
    co_await engine::NextFrame{};
    t += engine::time::deltaTime();
  }
  if (i_preAlpha) {
    if (auto rt = RectOf(&i_preAlpha->gameObject())) rt->SetAnchoredPosition({0, 0});
  }
  if (i_nowAlpha) {
    if (auto rt = RectOf(&i_nowAlpha->gameObject())) rt->SetAnchoredPosition({0, 0});
    SetAlpha(*i_nowAlpha, nowAlpha);
  }
  if (rt_pre) {
    // Parked out of the way and inactive; whoever shows it again has to centre it, as the title's
    // return from play does.
    rt_pre->SetAnchoredPosition({0, 2000});
    if (g_pre) g_pre->SetActive(false);
  }
  if (rt_now) {
    rt_now->SetAnchoredPosition({0, 0});
    if (g_now) g_now->SetActive(true);
  }
  // Cleared last, since VideoUI and the widgets' Running() take it to mean that something is still
  // moving.
  b_change = false;
}
