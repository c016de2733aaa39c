#include "stageselect/SelectStageUI.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "common/stages.h"
#include "sound/SoundManager.h"
#include "stageselect/select_context.h"
#include "widgets/CustomButton.h"

namespace {

constexpr float kDimAlpha = 0.3f;  // locked buttons, and the dots of the other pages
constexpr float kRestTint = 0.3f;
constexpr float kFlickSpeed = 3000;      // content units per second
constexpr float kNextPageSpeed = -4000;  // what a flick to the left would give
constexpr float kHiddenDecorationY = -1000;
constexpr const char* kClearedMark = "Cleared";

void SetAlpha(ui::Graphic* g, float alpha) {
  if (!g) return;
  engine::Color c = g->color();
  c.a = alpha;
  g->SetColor(c);
}

// Distances between the scroll position and a page, in whole tenths of a page, rounded half
// away from zero: the cross-fade decides "at a page" and "next to a page" on this grid.
int Tenths(float distance) { return static_cast<int>(std::round(distance * 10)); }

std::string StageLabel(int stage) { return stage < 10 ? "0" + std::to_string(stage) : std::to_string(stage); }

void PlayClick(SoundManager::Sound sound) {
  if (SoundManager* s = SoundManager::Instance()) s->Play(sound, false);
}

}  // namespace

void SelectStageUI::Describe(engine::Fields& f) {
  f("t_Content", t_Content);
  f("Btn_Back", Btn_Back);
  f("Btn_Prev", Btn_Prev);
  f("Btn_Next", Btn_Next);
  f("g_BestStage", g_BestStage);
  f("mScrollRect", mScrollRect);
  f("i_Paging", i_Paging);
  f("img_BGImage", img_BGImage);
}

void SelectStageUI::Start() {
  if (!mScrollRect) engine::Log("SelectStageUI: mScrollRect is not set; the pages stay where they are");
  if (Btn_Back) Btn_Back->onClick.AddListener(*this, [this] { Out(); });
  if (Btn_StageNum.empty()) {
    if (!t_Content) engine::Log("SelectStageUI: t_Content is not set; the screen has no stage buttons");
    for (int p = 0; t_Content && p < pageNum; ++p) {
      for (int b = 0; b < kButtonsPerPage; ++b) {
        CustomButton* button = nullptr;
        if (static_cast<std::size_t>(p) < t_Content->childCount()) {
          engine::Transform& pageObject = t_Content->GetChild(p);
          if (static_cast<std::size_t>(b) < pageObject.childCount())
            button = pageObject.GetChild(b).gameObject().GetComponent<CustomButton>();
        }
        // A hole keeps the index of every later button equal to its stage number - 1.
        if (!button)
          engine::Log("SelectStageUI: page " + std::to_string(p) + " has no CustomButton at child " +
                      std::to_string(b) + "; stage " + std::to_string(p * kButtonsPerPage + b + 1) +
                      " cannot be chosen");
        Btn_StageNum.emplace_back(button);
      }
    }
  }
  for (std::size_t i = 0; i < Btn_StageNum.size(); ++i) {
    CustomButton* button = Btn_StageNum[i].get();
    if (!button) continue;
    button->mSound = SoundManager::_ui_click_gamePlay;
    engine::Transform& t = button->transform();
    if (ui::Text* label = t.childCount() ? t.GetChild(0).gameObject().GetComponent<ui::Text>() : nullptr)
      label->SetText(StageLabel(static_cast<int>(i) + 1));
    button->onCustomClick.AddListener(*this, [this](CustomButton* cb) { Click_StageSel(cb); });
    AddClearedMark(*button);
  }
  if (Btn_Prev) Btn_Prev->onClick.AddListener(*this, [this] { PrevPage(); });
  if (Btn_Next) Btn_Next->onClick.AddListener(*this, [this] { NextPage(); });
  Refresh();
}

void SelectStageUI::OnEnable() { Refresh(); }

void SelectStageUI::OnDisable() {
  // Leaving the screen ends a running snap with it (a finger that cuts the slide short
  // hides the screen at once). Left set, the flag and the disabled view would lock the
  // paging for good on the next visit; the next activation's refresh re-seats the page.
  if (!b_AutoScroll) return;
  b_AutoScroll = false;
  if (mScrollRect) mScrollRect->SetEnabled(true);
}

void SelectStageUI::Refresh() {
  if (!rt_BGChild) {
    rt_BGChild.emplace();
    for (std::size_t i = 0; i < img_BGImage.size(); ++i) {
      ui::Image* bg = img_BGImage[i].get();
      engine::Transform* t = bg ? &bg->transform() : nullptr;
      auto* decoration = t && t->childCount() > 1 ? dynamic_cast<ui::RectTransform*>(&t->GetChild(1)) : nullptr;
      ui::Image* tint = t && t->childCount() > 0 ? t->GetChild(0).gameObject().GetComponent<ui::Image>() : nullptr;
      if (!decoration || !tint)
        engine::Log("SelectStageUI: background " + std::to_string(i) +
                    " needs an Image as child 0 and a RectTransform as child 1");
      rt_BGChild->emplace_back(decoration);
      bgY.push_back(decoration ? decoration->anchoredPosition().y : 0.0f);
      img_BGChildImage2.emplace_back(tint);
    }
  }

  const select_context::Controller* main = select_context::ControllerSeam::Find();
  const int clearStage = main ? main->ClearStage() : 1;
  const int cleared = main ? main->ClearedStages() : 0;
  for (std::size_t i = 0; i < Btn_StageNum.size(); ++i) {
    CustomButton* button = Btn_StageNum[i].get();
    if (!button) continue;
    const bool unlocked = static_cast<int>(i) < clearStage;
    const float alpha = unlocked ? 1.0f : kDimAlpha;
    SetAlpha(button->gameObject().GetComponent<ui::Image>(), alpha);
    engine::Transform& t = button->transform();
    if (t.childCount()) SetAlpha(t.GetChild(0).gameObject().GetComponent<ui::Text>(), alpha);
    button->SetInteractable(unlocked);
    for (engine::Transform* child : t.children()) {
      if (child->gameObject().name() == "Lock") child->gameObject().SetActive(!unlocked);
      if (child->gameObject().name() == kClearedMark) child->gameObject().SetActive(static_cast<int>(i) < cleared);
    }
  }
  PlaceBestStage(clearStage);

  page = main ? stages::Group(main->NowStage()) : 0;
  if (mScrollRect) mScrollRect->SetNormalizedPosition({RestPosition(page), mScrollRect->normalizedPosition().y});
  ViewPaging();
  SetPage(page);
}

void SelectStageUI::PlaceBestStage(int clearStage) {
  markerWidth_ = engine::Input().screenWidth();
  markerHeight_ = engine::Input().screenHeight();
  const std::size_t best = static_cast<std::size_t>(clearStage - 1);
  if (!g_BestStage || best >= Btn_StageNum.size() || !Btn_StageNum[best]) return;
  g_BestStage->transform().SetPosition(Btn_StageNum[best]->transform().position());
}

void SelectStageUI::AddClearedMark(CustomButton& button) {
  engine::Transform& t = button.transform();
  for (engine::Transform* child : t.children())
    if (child->gameObject().name() == kClearedMark) return;
  // A check in the button's top right corner, clear of its number and of its lock.
  engine::GameObject& mark = engine::Current().CreateObject(kClearedMark, button.gameObject().scene());
  mark.SetLayer(button.gameObject().layer());
  auto& rect = mark.AddComponent<ui::RectTransform>();
  rect.SetParent(&t, false);
  rect.SetAnchorMin({1, 1});
  rect.SetAnchorMax({1, 1});
  rect.SetPivot({1, 1});
  rect.SetSizeDelta({56, 56});
  rect.SetAnchoredPosition({-12, -12});
  auto& check = mark.AddComponent<ui::Image>();
  check.SetPicture("icon/check");
  check.SetColor({0.2f, 0.72f, 0.38f, 1});
  check.SetRaycastTarget(false);
  mark.SetActive(false);
}

void SelectStageUI::SetPage(int bg) {
  if (bg < 0) {
    engine::Log("SelectStageUI: SetPage(" + std::to_string(bg) + ") is below page 0; showing page 0");
    bg = 0;
  }
  const int idx = std::min(bg, static_cast<int>(img_BGImage.size()) - 1);
  if (!rt_BGChild) Refresh();
  if (idx < 0) return;  // no backgrounds in this scene
  for (std::size_t i = 0; i < img_BGImage.size(); ++i) HideBackground(i);
  SetAlpha(img_BGImage[idx].get(), 1);
  SetTint(idx, kRestTint);
  SetDecorationY(idx, bgY[idx]);
}

void SelectStageUI::ViewPaging() {
  for (std::size_t i = 0; i < i_Paging.size(); ++i)
    SetAlpha(i_Paging[i].get(), static_cast<int>(i) == page ? 1.0f : kDimAlpha);
}

void SelectStageUI::Update() {
  if (engine::Input().screenWidth() != markerWidth_ || engine::Input().screenHeight() != markerHeight_) {
    const select_context::Controller* main = select_context::ControllerSeam::Find();
    PlaceBestStage(main ? main->ClearStage() : 1);
  }
  ReleaseHandling();
  CrossFadeBackgrounds();
}

void SelectStageUI::ReleaseHandling() {
  if (engine::Input().backKeyDown()) Out();
  if (!engine::Input().primaryUp() || b_AutoScroll || !mScrollRect) return;
  const int oldPage = page;
  NearestPage();
  if (page == oldPage) {
    // Not past half a page: only a fast flick turns it, and never past either end.
    mScrollRect->SetElasticity(0.5f);
    const float speed = mScrollRect->velocity().x;
    if (speed > kFlickSpeed && page >= 1)
      --page;
    else if (speed < -kFlickSpeed && page < pageNum - 1)
      ++page;
  }
  StartAutoScroll();
}

void SelectStageUI::NearestPage() {
  const float x = mScrollRect->normalizedPosition().x;
  page = 0;
  float best = 100;
  for (int k = 0; k < pageNum; ++k) {
    const float distance = std::abs(x - RestPosition(k));
    if (distance < best) {
      best = distance;
      page = k;
    }
  }
}

void SelectStageUI::StartAutoScroll() {
  if (mScrollRect) StartCoroutine(AutoScroll());
}

engine::Routine SelectStageUI::AutoScroll() {
  mScrollRect->SetEnabled(false);
  b_AutoScroll = true;
  const float from = mScrollRect->normalizedPosition().x;
  const float to = RestPosition(page);
  float t = 0;
  while (t < autoScrollTime) {
    const float s = std::sin(math::Clamp01(t / autoScrollTime) * std::numbers::pi_v<float> * 0.5f);
    mScrollRect->SetNormalizedPosition({from + (to - from) * s, mScrollRect->normalizedPosition().y});
    co_await engine::NextFrame{};
    t += engine::time::deltaTime();
  }
  ViewPaging();
  // A finger already down again owns the view: leave the content where the ease left it.
  if (!engine::Input().primaryHeld())
    mScrollRect->SetNormalizedPosition({RestPosition(page), mScrollRect->normalizedPosition().y});
  SetPage(page);
  b_AutoScroll = false;
  mScrollRect->SetEnabled(true);
}

void SelectStageUI::CrossFadeBackgrounds() {
  if (!mScrollRect || img_BGImage.empty() || !rt_BGChild) return;
  const float P = mScrollRect->normalizedPosition().x * (pageNum - 1);
  const int count = static_cast<int>(img_BGImage.size());
  b_bgChange = true;
  for (int i = 0; i < count; ++i) {
    if (Tenths(std::abs(P - i)) == 0) {
      b_bgChange = false;
      bg1 = i;
    }
  }
  if (!b_bgChange) return;  // at a page: SetPage's look stays

  if (std::abs(P - bg1) > 1) {
    HideBackground(bg1);
    bg1 = bg2;
  }
  for (int i = 0; i < count; ++i) {
    if (i == bg1) continue;
    if (Tenths(std::abs(P - i)) < 10) {
      bg2 = i;
    } else {
      SetAlpha(img_BGImage[i].get(), 0);
      SetDecorationY(i, kHiddenDecorationY);
    }
  }
  for (int i = 0; i < count; ++i) {
    SetAlpha(img_BGImage[i].get(), 0);
    SetTint(i, 0);
  }

  const float e = std::abs(P - bg1);
  const float g = std::abs(P - bg2);
  SetAlpha(img_BGImage[bg1].get(), 2 * (1 - e));
  SetTint(bg1, std::min(kRestTint, 0.1f * 2 * (1 - e)));
  SetAlpha(img_BGImage[bg2].get(), 1 - 2 * g);
  SetTint(bg2, std::min(kRestTint, 1 - 0.2f * g));
  SetDecorationY(bg1, std::min(bgY[bg1], 2 * bgY[bg1] * (1 - 2 * e)));
  SetDecorationY(bg2, std::min(bgY[bg2], 2 * bgY[bg2] * (1 - 2 * g)));
}

void SelectStageUI::PrevPage() {
  if (page < 1 || b_AutoScroll) return;
  --page;
  StartAutoScroll();
}

void SelectStageUI::NextPage() {
  if (page >= pageNum - 1 || b_AutoScroll || !mScrollRect) return;
  const engine::Vector2 v = mScrollRect->velocity();
  if (v.x * v.x + v.y * v.y >= 1e-10f) return;  // still gliding
  mScrollRect->SetVelocity({kNextPageSpeed, 0});
  ++page;
  StartAutoScroll();
}

void SelectStageUI::Click_StageSel(CustomButton* cb) {
  select_context::Controller* main = select_context::ControllerSeam::Find();
  if (!main) return;
  for (std::size_t i = 0; i < Btn_StageNum.size(); ++i)
    if (Btn_StageNum[i].get() == cb) main->PlayStage(static_cast<int>(i) + 1);
}

void SelectStageUI::Out() {
  if (select_context::Controller* main = select_context::ControllerSeam::Find()) main->LeaveSelect();
  PlayClick(SoundManager::_ui_click_basic);
}

void SelectStageUI::HideBackground(std::size_t i) {
  SetAlpha(img_BGImage[i].get(), 0);
  SetTint(i, 0);
  SetDecorationY(i, kHiddenDecorationY);
}

void SelectStageUI::SetTint(std::size_t i, float alpha) {
  ui::Image* tint = img_BGChildImage2[i].get();
  ui::Image* bg = img_BGImage[i].get();
  if (!tint || !bg) return;
  engine::Color c = bg->color();
  c.a = alpha;
  tint->SetColor(c);
}

void SelectStageUI::SetDecorationY(std::size_t i, float y) {
  if (ui::RectTransform* decoration = (*rt_BGChild)[i].get()) decoration->SetAnchoredPosition({0, y});
}
