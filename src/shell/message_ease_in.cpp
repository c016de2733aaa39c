/*
 * Fades and scales a message in, together with its children. Play records the present alphas and
 * scale as the goal, Update eases towards them after the delay, and Finish, also run on disable,
 * restores them.
 */
#include "shell/message_ease_in.h"

#include <algorithm>

namespace {

// Keeps bare pointers, so the graphics have to outlive the easing.
void CollectGraphics(engine::GameObject& go, std::vector<std::pair<ui::Graphic*, float>>& out) {
  for (const auto& c : go.components())
    if (auto* g = dynamic_cast<ui::Graphic*>(c.get())) out.emplace_back(g, g->color().a);
  for (engine::Transform* child : go.transform().children()) CollectGraphics(child->gameObject(), out);
}

}  // namespace

void MessageEaseIn::Describe(engine::Fields& f) {
  f("delay", delay);
  f("duration", duration);
  f("fromScale", fromScale);
}

void MessageEaseIn::Play() {
  Finish();  // one still easing gives its true colours back before they are taken again
  alphas_.clear();
  CollectGraphics(gameObject(), alphas_);
  scale_ = transform().localScale();
  age_ = 0;
  playing_ = true;
  Apply(0);
}

float MessageEaseIn::progress() const {
  if (!playing_) return 1;
  // With delay 0.1 and duration 0.2, age 0.2 gives 0.5, which Update eases to 0.75. A duration of
  // 0 jumps to 1 once the delay is over.
  return duration > 0 ? std::clamp((age_ - delay) / duration, 0.0f, 1.0f) : (age_ >= delay ? 1.0f : 0.0f);
}

void MessageEaseIn::Update() {
  if (!playing_) return;
  age_ += engine::time::deltaTime();
  const float t = progress();
  if (t >= 1) return Finish();
  Apply(1 - (1 - t) * (1 - t));  // quick at first, settling at the end
}

void MessageEaseIn::OnDisable() { Finish(); }

void MessageEaseIn::Apply(float eased) {
  for (auto [graphic, alpha] : alphas_) {
    auto c = graphic->color();
    c.a = alpha * eased;
    graphic->SetColor(c);
  }
  transform().SetLocalScale(scale_ * (fromScale + (1 - fromScale) * eased));
}

void MessageEaseIn::Finish() {
  // Without a Play there is no recorded scale to restore.
  if (!playing_) return;
  Apply(1);
  playing_ = false;
}
