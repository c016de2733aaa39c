#include "stageselect/SelectStageUI.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "common/stages.h"
#include "platform/draw2d.h"
#include "sound/SoundManager.h"
#include "stageselect/select_context.h"
#include "widgets/CustomButton.h"
#include "widgets/transitions.h"

namespace {

constexpr float kDimAlpha = 0.3f;  // locked buttons, and the dots of the other pages
constexpr float kRestTint = 0.3f;
constexpr float kFlickSpeed = 3000;      // content units per second
constexpr float kNextPageSpeed = -4000;  // what a flick to the left would give
constexpr float kHiddenDecorationY = -1000;
constexpr const char* kClearedMark = "Cleared";
constexpr const char* kStarRow = "Stars";
constexpr engine::Color kStarEarned{1.0f, 0.78f, 0.2f, 1};
constexpr engine::Color kStarMissed{0.52f, 0.54f, 0.6f, 1};  // told apart by colour: alpha is the fade's
constexpr float kEdgeMargin = 20;                            // between an arrow and the window's edge
constexpr float kFadeWidth = 16;     // a button is whole this far inside the view, gone at its edge
constexpr float kTapSlop = 10;       // reference pixels a tap may move: more is a drag of the view
constexpr float kShakeTime = 0.35f;  // seconds
constexpr float kShakeAmplitude = 14;
constexpr float kShakeSpeed = 55;  // radians per second
constexpr float kNoticeTime = 1.6f;

void SetAlpha(ui::Graphic* g, float alpha) {
  if (!g) return;
  engine::Color c = g->color();
  c.a = alpha;
  g->SetColor(c);
}

// Distances between the scroll position and a page, in whole tenths of a page, rounded half
// away from zero: the cross-fade decides "at a page" and "next to a page" on this grid.
int Tenths(float distance) { return static_cast<int>(std::round(distance * 10)); }

// Pads to two digits: 7 becomes "07", while 10 and 100 stay as they are.
std::string StageLabel(int stage) { return stage < 10 ? "0" + std::to_string(stage) : std::to_string(stage); }

void PlayClick(SoundManager::Sound sound) {
  if (SoundManager* s = SoundManager::Instance()) s->Play(sound, false);
}

// A rectangle's box in world reference pixels, whatever scales lie above it.
engine::draw::Rect WorldRect(const ui::RectTransform& rect) {
  const engine::draw::Rect r = rect.rect();
  float left = std::numeric_limits<float>::max(), bottom = left;
  float right = std::numeric_limits<float>::lowest(), top = right;
  for (float x : {r.x, r.x + r.w})
    for (float y : {r.y, r.y + r.h}) {
      const engine::Vector3 p = rect.TransformPoint({x, y, 0});
      left = std::min(left, p.x), right = std::max(right, p.x);
      bottom = std::min(bottom, p.y), top = std::max(top, p.y);
    }
  return {left, bottom, right - left, top - bottom};
}

ui::RectTransform* RectOf(engine::Component* c) {
  return c ? dynamic_cast<ui::RectTransform*>(&c->transform()) : nullptr;
}

// Every graphic on the object and below it, with the alpha it has now.
template <class Faded>
void CollectGraphics(engine::Transform& t, std::vector<Faded>& out) {
  for (const auto& c : t.gameObject().components())
    if (auto* g = dynamic_cast<ui::Graphic*>(c.get())) out.push_back({g, g->color().a});
  for (engine::Transform* child : t.children()) CollectGraphics(*child, out);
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
    AddStarRow(*button);
  }
  // Each button's own image and label first: the refresh sets their alpha by the lock.
  buttonGraphics_.assign(Btn_StageNum.size(), {});
  shown_.assign(Btn_StageNum.size(), 1);
  for (std::size_t i = 0; i < Btn_StageNum.size(); ++i) {
    CustomButton* button = Btn_StageNum[i].get();
    if (!button) continue;
    engine::Transform& t = button->transform();
    ui::Image* image = button->gameObject().GetComponent<ui::Image>();
    ui::Text* label = t.childCount() ? t.GetChild(0).gameObject().GetComponent<ui::Text>() : nullptr;
    buttonGraphics_[i].push_back({image, 1});
    buttonGraphics_[i].push_back({label, 1});
    for (std::size_t c = label ? 1 : 0; c < t.childCount(); ++c) CollectGraphics(t.GetChild(c), buttonGraphics_[i]);
  }
  if (g_BestStage) CollectGraphics(g_BestStage->transform(), markerGraphics_);
  MakeLockedNotice();
  if (Btn_Prev) Btn_Prev->onClick.AddListener(*this, [this] { PrevPage(); });
  if (Btn_Next) Btn_Next->onClick.AddListener(*this, [this] { NextPage(); });
  Refresh();
}

void SelectStageUI::OnEnable() { Refresh(); }

void SelectStageUI::OnDisable() {
  // Routines end with the screen: the shaken button goes home, the notice goes.
  EndShake();
  if (notice_) notice_->SetActive(false);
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
    if (i < buttonGraphics_.size()) {
      buttonGraphics_[i][0].alpha = buttonGraphics_[i][1].alpha = alpha;
      shown_[i] = -1;  // the fade is applied again from the new alphas
      SetShown(i, 1);
    }
    for (engine::Transform* child : t.children()) {
      if (child->gameObject().name() == "Lock") child->gameObject().SetActive(!unlocked);
      if (child->gameObject().name() == kClearedMark) child->gameObject().SetActive(static_cast<int>(i) < cleared);
      if (child->gameObject().name() == kStarRow)
        ShowStars(*child, main && static_cast<int>(i) < cleared ? main->Stars(static_cast<int>(i) + 1) : 0);
    }
  }
  for (Faded& part : markerGraphics_) SetAlpha(part.graphic.get(), part.alpha);
  PlaceBestStage(clearStage);
  fittedWidth_ = fittedHeight_ = 0;
  FitToWindow();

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
  // A check tucked into the button's top right corner, clear of its number and of its lock.
  engine::GameObject& mark = engine::Current().CreateObject(kClearedMark, button.gameObject().scene());
  mark.SetLayer(button.gameObject().layer());
  auto& rect = mark.AddComponent<ui::RectTransform>();
  rect.SetParent(&t, false);
  rect.SetAnchorMin({1, 1});
  rect.SetAnchorMax({1, 1});
  rect.SetPivot({1, 1});
  rect.SetSizeDelta({40, 40});
  rect.SetAnchoredPosition({-6, -6});
  auto& check = mark.AddComponent<ui::Image>();
  check.SetPicture("icon/check");
  check.SetColor({0.2f, 0.72f, 0.38f, 1});
  check.SetRaycastTarget(false);
  mark.SetActive(false);
}

void SelectStageUI::AddStarRow(CustomButton& button) {
  engine::Transform& t = button.transform();
  for (engine::Transform* child : t.children())
    if (child->gameObject().name() == kStarRow) return;
  // Under the number, where a locked button shows its lock: a cleared one is never locked.
  engine::Scene* scene = button.gameObject().scene();
  engine::GameObject& row = engine::Current().CreateObject(kStarRow, scene);
  row.SetLayer(button.gameObject().layer());
  auto& rowRect = row.AddComponent<ui::RectTransform>();
  rowRect.SetParent(&t, false);
  rowRect.SetSizeDelta({120, 36});
  rowRect.SetAnchoredPosition({0, -68});
  for (int k = 0; k < 3; ++k) {
    engine::GameObject& star = engine::Current().CreateObject("Star" + std::to_string(k), scene);
    star.SetLayer(button.gameObject().layer());
    auto& rect = star.AddComponent<ui::RectTransform>();
    rect.SetParent(&rowRect, false);
    rect.SetSizeDelta({34, 34});
    rect.SetAnchoredPosition({static_cast<float>(k - 1) * 40, 0});
    auto& image = star.AddComponent<ui::Image>();
    image.SetPicture("icon/star");
    image.SetRaycastTarget(false);
  }
  row.SetActive(false);
}

void SelectStageUI::ShowStars(engine::Transform& row, int stars) {
  // A stage cleared before stars were kept has none to show: its check says it is done.
  row.gameObject().SetActive(stars > 0);
  for (std::size_t k = 0; k < row.childCount(); ++k)
    if (auto* star = row.GetChild(k).gameObject().GetComponent<ui::Image>())
      star->SetColor(static_cast<int>(k) < stars ? kStarEarned : kStarMissed);
}

void SelectStageUI::SetPage(int bg) {
  if (bg < 0) {
    engine::Log("SelectStageUI: SetPage(" + std::to_string(bg) + ") is below page 0; showing page 0");
    bg = 0;
  }
  // With ten backgrounds, page 12 shows index 9. With none, the result is -1 and the method
  // returns below.
  const int idx = std::min(bg, static_cast<int>(img_BGImage.size()) - 1);
  // Refresh shows the controller's page on its way out; the lines below then replace that with the
  // page asked for.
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
  // An arrow that leads nowhere is not offered.
  if (Btn_Prev) Btn_Prev->gameObject().SetActive(page > 0);
  if (Btn_Next) Btn_Next->gameObject().SetActive(page < pageNum - 1);
}

void SelectStageUI::Update() {
  FitToWindow();
  if (engine::Input().screenWidth() != markerWidth_ || engine::Input().screenHeight() != markerHeight_) {
    const select_context::Controller* main = select_context::ControllerSeam::Find();
    PlaceBestStage(main ? main->ClearStage() : 1);
  }
  LockedTaps();
  ReleaseHandling();
  CrossFadeBackgrounds();
  FadeAtTheEdges();
}

void SelectStageUI::FitToWindow() {
  const int width = engine::Input().screenWidth(), height = engine::Input().screenHeight();
  if (width == fittedWidth_ && height == fittedHeight_) return;
  fittedWidth_ = width;
  fittedHeight_ = height;
  if (neededWidth_ <= 0) {  // the layout as the scene gives it at full size
    ui::RectTransform* next = RectOf(Btn_Next.get());
    if (!next) return;
    arrowX_ = std::abs(next->anchoredPosition().x);
    neededWidth_ = 2 * (arrowX_ + next->size().x / 2 + kEdgeMargin);
  }
  const float canvasWidth = width > 0 && height > 0 ? engine::draw::CanvasWidth(width, height) : neededWidth_;
  fitScale_ = std::min(1.0f, canvasWidth / neededWidth_);
  const engine::Vector3 scale{fitScale_, fitScale_, 1};
  if (mScrollRect) mScrollRect->transform().SetLocalScale(scale);
  for (auto& panel : img_BGChildImage2)
    if (panel) panel->transform().SetLocalScale(scale);
  if (!i_Paging.empty() && i_Paging[0] && i_Paging[0]->transform().parent())
    i_Paging[0]->transform().parent()->SetLocalScale(scale);
  if (notice_) notice_->transform().SetLocalScale(scale);
  // The title too, or upright it runs under the back button.
  if (engine::Transform* title = transform().Find("Title")) title->SetLocalScale(scale);
  for (auto [arrow, side] : {std::pair{RectOf(Btn_Prev.get()), -1.0f}, std::pair{RectOf(Btn_Next.get()), 1.0f}}) {
    if (!arrow) continue;
    arrow->SetLocalScale(scale);
    arrow->SetAnchoredPosition({side * arrowX_ * fitScale_, arrow->anchoredPosition().y});
  }
}

void SelectStageUI::FadeAtTheEdges() {
  ui::RectTransform* viewRect = RectOf(mScrollRect.get());
  if (!viewRect) return;
  const engine::draw::Rect view = WorldRect(*viewRect);
  for (std::size_t i = 0; i < Btn_StageNum.size() && i < shown_.size(); ++i) {
    ui::RectTransform* rect = RectOf(Btn_StageNum[i].get());
    if (!rect) continue;
    const engine::draw::Rect r = WorldRect(*rect);
    // Wholly outside, the view does not draw it at all; partly outside, it is drawn whole,
    // so it must be invisible by the time it reaches the edge.
    const bool outside = r.x >= view.x + view.w || r.x + r.w <= view.x;
    const float inside = std::min(r.x - view.x, view.x + view.w - (r.x + r.w));
    SetShown(i, outside ? 1.0f : math::Clamp01(inside / (kFadeWidth * fitScale_)));
  }
}

void SelectStageUI::SetShown(std::size_t button, float shown) {
  if (shown_[button] == shown) return;
  shown_[button] = shown;
  for (Faded& part : buttonGraphics_[button]) SetAlpha(part.graphic.get(), part.alpha * shown);
  const select_context::Controller* main = select_context::ControllerSeam::Find();
  if (static_cast<int>(button) == (main ? main->ClearStage() : 1) - 1)
    for (Faded& part : markerGraphics_) SetAlpha(part.graphic.get(), part.alpha * shown);
}

int SelectStageUI::LockedButtonAt(engine::Vector2 screen) const {
  const engine::Vector2 at = screen / engine::draw::CanvasScale(engine::Input().screenHeight());
  ui::RectTransform* viewRect = RectOf(mScrollRect.get());
  if (!viewRect || !WorldRect(*viewRect).Contains(at)) return -1;
  for (std::size_t i = 0; i < Btn_StageNum.size(); ++i) {
    CustomButton* button = Btn_StageNum[i].get();
    ui::RectTransform* rect = RectOf(button);
    if (rect && !button->interactable() && button->gameObject().activeInHierarchy() && WorldRect(*rect).Contains(at))
      return static_cast<int>(i);
  }
  return -1;
}

void SelectStageUI::LockedTaps() {
  const engine::InputState& input = engine::Input();
  if (input.primaryDown()) {
    pressedAt_ = input.primaryPosition();
    pressedLocked_ = LockedButtonAt(pressedAt_);
  }
  if (!input.primaryUp() || pressedLocked_ < 0) return;
  const int button = pressedLocked_;
  pressedLocked_ = -1;
  const engine::Vector2 moved =
      (input.primaryPosition() - pressedAt_) / engine::draw::CanvasScale(input.screenHeight());
  if (moved.x * moved.x + moved.y * moved.y > kTapSlop * kTapSlop || LockedButtonAt(input.primaryPosition()) != button)
    return;
  if (const widgets::Transitions* slide = widgets::TransitionsSeam::Find(); slide && slide->Running()) return;
  PlayClick(SoundManager::_ui_click_basic);
  StartCoroutine(Shake(button));
  const select_context::Controller* main = select_context::ControllerSeam::Find();
  StartCoroutine(ShowLockedNotice(main ? main->ClearStage() : 1));
}

engine::Routine SelectStageUI::Shake(int button) {
  ui::RectTransform* rect = RectOf(Btn_StageNum[button].get());
  if (!rect) co_return;
  if (shaking_ != button) {
    EndShake();
    shaking_ = button;
    shakeRest_ = rect->anchoredPosition();
  }
  const int serial = ++shakes_;
  for (float t = 0; t < kShakeTime; t += engine::time::deltaTime()) {
    const float amplitude = kShakeAmplitude * (1 - t / kShakeTime);
    rect->SetAnchoredPosition({shakeRest_.x + amplitude * std::sin(t * kShakeSpeed), shakeRest_.y});
    co_await engine::NextFrame{};
    if (shakes_ != serial) co_return;  // a later tap shakes it now
  }
  EndShake();
}

void SelectStageUI::EndShake() {
  if (shaking_ < 0) return;
  if (ui::RectTransform* rect = RectOf(Btn_StageNum[shaking_].get())) rect->SetAnchoredPosition(shakeRest_);
  shaking_ = -1;
}

void SelectStageUI::MakeLockedNotice() {
  if (notice_) return;
  // Over the middle of the panel, above everything on the screen, and touched by nothing.
  engine::GameObject& notice = engine::Current().CreateObject("LockedNotice", gameObject().scene());
  notice.SetLayer(gameObject().layer());
  auto& rect = notice.AddComponent<ui::RectTransform>();
  rect.SetParent(&transform(), false);
  rect.SetSizeDelta({900, 120});
  rect.SetAnchoredPosition({0, -10});
  auto& plate = notice.AddComponent<ui::Image>();
  plate.SetPicture("ui/rounded");
  plate.SetColor({0.08f, 0.1f, 0.16f, 0.9f});
  plate.SetRaycastTarget(false);
  engine::GameObject& line = engine::Current().CreateObject("Text", gameObject().scene());
  line.SetLayer(gameObject().layer());
  auto& lineRect = line.AddComponent<ui::RectTransform>();
  lineRect.SetParent(&rect, false);
  lineRect.SetSizeDelta({860, 110});
  auto& text = line.AddComponent<ui::Text>();
  text.SetFontSize(50);
  text.SetColor({1, 1, 1, 1});
  text.SetRaycastTarget(false);
  notice.SetActive(false);
  notice_ = &notice;
  noticeText_ = &text;
}

engine::Routine SelectStageUI::ShowLockedNotice(int stage) {
  if (!notice_ || !noticeText_) co_return;
  noticeText_->SetText("Locked: clear stage " + std::to_string(stage) + " first");
  notice_->SetActive(true);
  const int serial = ++notices_;
  co_await engine::WaitSeconds{kNoticeTime};
  if (notices_ == serial) notice_->SetActive(false);
}

std::string SelectStageUI::lockedNotice() const {
  return notice_ && noticeText_ && notice_->activeSelf() ? noticeText_->text() : std::string();
}

void SelectStageUI::ReleaseHandling() {
  // Checked ahead of the guard, so the back key works during a slide too.
  if (engine::Input().backKeyDown()) Out();
  if (!engine::Input().primaryUp() || b_AutoScroll || !mScrollRect) return;
  // NearestPage overwrites page, so the old value is kept to tell whether the drag alone has
  // already turned it. If it has, the flick speed is ignored and one gesture does not add a
  // further page.
  const int oldPage = page;
  NearestPage();
  if (page == oldPage) {
    // Not past half a page: only a fast flick turns it, and never past either end.
    mScrollRect->SetElasticity(0.5f);
    // Positive speed means the content moves right, towards the previous page.
    const float speed = mScrollRect->velocity().x;
    if (speed > kFlickSpeed && page >= 1)
      --page;
    else if (speed < -kFlickSpeed && page < pageNum - 1)
      ++page;
  }
  // Runs even when the page is unchanged, to bring a short drag back to rest.
  StartAutoScroll();
}

// At x = 0.36 page 3 (0.333) is 0.027 away and page 4 (0.444) is 0.084 away, so page 3 wins. On a
// tie the lower page stays. Needs mScrollRect.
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

// Slides to the rest position of page. StartAutoScroll has checked mScrollRect, and callers set
// page beforehand. If the screen is disabled mid-way, OnDisable restores the flag and the view.
engine::Routine SelectStageUI::AutoScroll() {
  mScrollRect->SetEnabled(false);
  b_AutoScroll = true;
  const float from = mScrollRect->normalizedPosition().x;
  const float to = RestPosition(page);
  float t = 0;
  while (t < autoScrollTime) {
    // A quarter sine, fast at first and slowing to the end: half-way through the 0.2 s it has
    // covered about 0.71 of the distance.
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
  // Scroll position in pages: 0.5 becomes 4.5, midway between pages 4 and 5.
  const float P = mScrollRect->normalizedPosition().x * (pageNum - 1);
  const int count = static_cast<int>(img_BGImage.size());
  b_bgChange = true;
  for (int i = 0; i < count; ++i) {
    // Within about 0.05 of a page counts as being on it. That page becomes bg1, the one the next
    // fade leaves.
    if (Tenths(std::abs(P - i)) == 0) {
      b_bgChange = false;
      bg1 = i;
    }
  }
  if (!b_bgChange) return;  // at a page: SetPage's look stays

  // A fast scroll can pass a page without a frame landing on it. Going from 3.9 to 4.1 with bg1 at
  // 3 makes the distance 1.1, so 3 is hidden and 4, until now bg2, becomes the page being left.
  if (std::abs(P - bg1) > 1) {
    HideBackground(bg1);
    bg1 = bg2;
  }
  for (int i = 0; i < count; ++i) {
    if (i == bg1) continue;
    // The other page less than a full page away is the one coming in; the rest are hidden and
    // parked.
    if (Tenths(std::abs(P - i)) < 10) {
      bg2 = i;
    } else {
      SetAlpha(img_BGImage[i].get(), 0);
      SetDecorationY(i, kHiddenDecorationY);
    }
  }
  // Everything is cleared first, then only the pair is given its values.
  for (int i = 0; i < count; ++i) {
    SetAlpha(img_BGImage[i].get(), 0);
    SetTint(i, 0);
  }

  const float e = std::abs(P - bg1);
  const float g = std::abs(P - bg2);
  // The old background stays full for the first half, then fades as the new one appears. At 3.75,
  // leaving page 3, e is 0.75 and g is 0.25, and both alphas come to 0.5.
  SetAlpha(img_BGImage[bg1].get(), 2 * (1 - e));
  SetTint(bg1, std::min(kRestTint, 0.1f * 2 * (1 - e)));
  SetAlpha(img_BGImage[bg2].get(), 1 - 2 * g);
  // For a page less than one away the second term stays above 0.8, so the incoming tint is held at
  // kRestTint.
  SetTint(bg2, std::min(kRestTint, 1 - 0.2f * g));
  // With a resting height of 100, the decoration holds until e is 0.25, reaches 0 at 0.5 and -100
  // at 0.75. The incoming one makes the same trip in reverse.
  SetDecorationY(bg1, std::min(bgY[bg1], 2 * bgY[bg1] * (1 - 2 * e)));
  SetDecorationY(bg2, std::min(bgY[bg2], 2 * bgY[bg2] * (1 - 2 * g)));
}

void SelectStageUI::PrevPage() {
  if (page < 1 || b_AutoScroll) return;
  --page;
  StartAutoScroll();
}

void SelectStageUI::NextPage() {
  // Unlike PrevPage, this also waits until the view has practically stopped; the squared length is
  // compared, which saves a root.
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
  // Null entries never match a real button, and the index plus one is the stage number.
  for (std::size_t i = 0; i < Btn_StageNum.size(); ++i)
    if (Btn_StageNum[i].get() == cb) main->PlayStage(static_cast<int>(i) + 1);
}

// The click sounds even when there is no controller to leave to.
void SelectStageUI::Out() {
  if (select_context::Controller* main = select_context::ControllerSeam::Find()) main->LeaveSelect();
  PlayClick(SoundManager::_ui_click_basic);
}

// Callers must make sure the background lists are filled, as SetDecorationY reads through the
// optional.
void SelectStageUI::HideBackground(std::size_t i) {
  SetAlpha(img_BGImage[i].get(), 0);
  SetTint(i, 0);
  SetDecorationY(i, kHiddenDecorationY);
}

void SelectStageUI::SetTint(std::size_t i, float alpha) {
  ui::Image* tint = img_BGChildImage2[i].get();
  ui::Image* bg = img_BGImage[i].get();
  if (!tint || !bg) return;
  // The tint takes the background's own colour and differs only in alpha.
  engine::Color c = bg->color();
  c.a = alpha;
  tint->SetColor(c);
}

void SelectStageUI::SetDecorationY(std::size_t i, float y) {
  // The horizontal offset is set to 0 as well; only the height varies.
  if (ui::RectTransform* decoration = (*rt_BGChild)[i].get()) decoration->SetAnchoredPosition({0, y});
}
