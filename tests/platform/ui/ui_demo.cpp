/*
 * Runs a demo screen with a click counter, a switch label and a row of pages that snaps into
 * place. Start hooks up the listeners; the page buttons and a finished drag both go through
 * SnapTo, which sets the target, and Update then eases the view towards it frame by frame.
 */
#include "ui_demo.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace ui {

void UiDemo::Describe(engine::Fields& f) {
  f("clickButton", clickButton);
  f("clickLabel", clickLabel);
  f("toggle", toggle);
  f("toggleLabel", toggleLabel);
  f("pages", pages);
  f("previousPage", previousPage);
  f("nextPage", nextPage);
  f("pageLabel", pageLabel);
}

void UiDemo::Start() {
  if (clickButton) {
    clickButton->onClick.AddListener(*this, [this] {
      ++clicks_;
      if (clickLabel) clickLabel->SetText("Clicks: " + std::to_string(clicks_));
    });
  }
  if (toggle) {
    auto show = [this](bool on) {
      if (toggleLabel) toggleLabel->SetText(on ? "Switch: on" : "Switch: off");
    };
    // Listeners hear only of changes, so the label is set once by hand.
    show(toggle->isOn());
    toggle->onValueChanged.AddListener(*this, show);
  }
  if (previousPage) previousPage->onClick.AddListener(*this, [this] { SnapTo(page_ - 1); });
  if (nextPage) nextPage->onClick.AddListener(*this, [this] { SnapTo(page_ + 1); });
  SnapTo(0);
}

int UiDemo::PageCount() const {
  if (!pages || !pages->content()) return 0;
  int n = 0;
  for (engine::Transform* c : pages->content()->children()) n += c->gameObject().activeSelf() ? 1 : 0;
  return n;
}

void UiDemo::SnapTo(int page) {
  const int count = PageCount();
  // A single page would make the division by count - 1 below a division by zero.
  if (count < 2) return;
  page_ = std::clamp(page, 0, count - 1);
  snapFrom_ = pages->horizontalNormalizedPosition();
  snapTo_ = static_cast<float>(page_) / static_cast<float>(count - 1);
  snapTime_ = 0;
  snapping_ = true;
  // The glide of the fling would fight the snap.
  pages->SetVelocity({});
  if (pageLabel) pageLabel->SetText("Page " + std::to_string(page_ + 1) + " / " + std::to_string(count));
}

void UiDemo::Update() {
  const int count = PageCount();
  if (count < 2) return;
  // A new drag takes over from a running snap.
  if (pages->dragging()) {
    snapping_ = false;
    return;
  }
  if (engine::Input().primaryUp() && !snapping_) {
    const float position = pages->horizontalNormalizedPosition() * static_cast<float>(count - 1);
    int nearest = std::clamp(static_cast<int>(std::lround(position)), 0, count - 1);
    const float speed = pages->velocity().x;
    // A quick flick too short to reach the next page still turns one. Past either end, SnapTo
    // clamps the result.
    if (nearest == page_ && speed > kFlickSpeed) nearest = page_ - 1;
    if (nearest == page_ && speed < -kFlickSpeed) nearest = page_ + 1;
    SnapTo(nearest);
  }
  if (!snapping_) return;
  snapTime_ += engine::time::deltaTime();
  // Fast at first, then slowing: half the time covers about 71% of the way.
  const float eased = std::sin(math::Clamp01(snapTime_ / kSnapSeconds) * std::numbers::pi_v<float> / 2);
  pages->SetHorizontalNormalizedPosition(snapFrom_ + (snapTo_ - snapFrom_) * eased);
  if (snapTime_ >= kSnapSeconds) snapping_ = false;
}

}  // namespace ui
