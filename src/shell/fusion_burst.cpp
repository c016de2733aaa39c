#include "shell/fusion_burst.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/camera.h"
#include "platform/draw2d.h"

void FusionBurst::Describe(engine::Fields& f) {
  f("countPerColour", countPerColour);
  f("reach", reach);
  f("sparkSize", sparkSize);
  f("lifetime", lifetime);
}

void FusionBurst::Play(const play_context::FusionSeen& fusion) {
  const engine::InputState& input = engine::Input();
  centre_ = {0, 0};
  if (engine::Camera* view = engine::Camera::main(); view && input.screenHeight() > 0) {
    const engine::Vector3 screen = view->WorldToScreenPoint(fusion.at);
    const float toReference = engine::draw::kReferenceHeight / input.screenHeight();
    const float canvasWidth = engine::draw::CanvasWidth(input.screenWidth(), input.screenHeight());
    centre_ = {screen.x * toReference - canvasWidth / 2, screen.y * toReference - engine::draw::kReferenceHeight / 2};
  }
  const engine::Color gold{1, 0.88f, 0.45f, 1};
  const engine::Color colours[3] = {fusion.colours[0], fusion.colours[1], gold};
  const int total = 3 * std::max(countPerColour, 0);
  // Sparks are made once and used again by every later fusion.
  while (static_cast<int>(sparks_.size()) < total) {
    engine::GameObject& go = engine::Current().CreateObject("Spark", gameObject().scene());
    go.SetLayer(gameObject().layer());
    auto& rect = go.AddComponent<ui::RectTransform>();
    rect.SetParent(&transform(), false);
    auto& image = go.AddComponent<ui::Image>();
    image.SetPicture("ui/disc");
    image.SetRaycastTarget(false);
    sparks_.push_back({&rect, &image, {}, 0, {}});
  }
  for (int i = 0; i < static_cast<int>(sparks_.size()); ++i) {
    Spark& s = sparks_[i];
    if (!s.rect) continue;
    s.rect->gameObject().SetActive(i < total);
    if (i >= total) continue;
    // Each colour's sparks spread evenly round the circle, the three sets turned against
    // each other, with a fixed spread of speeds so that the burst is a cloud, not a ring.
    const int set = i % 3, k = i / 3;
    const float angle = 2 * std::numbers::pi_v<float> * (k + set / 3.0f) / std::max(countPerColour, 1);
    s.direction = {std::cos(angle), std::sin(angle)};
    s.speed = 0.45f + 0.55f * std::fmod(i * 0.618034f, 1.0f);
    s.colour = colours[set];
    s.colour.a = 1;
  }
  age_ = 0;
  playing_ = true;
  gameObject().SetActive(true);
  Place(0);
}

void FusionBurst::Update() {
  if (!playing_) return;
  age_ += engine::time::deltaTime();
  const float t = lifetime > 0 ? age_ / lifetime : 1;
  if (t >= 1) return Stop();
  Place(t);
}

void FusionBurst::OnDisable() { Stop(); }

void FusionBurst::Place(float t) {
  const float flown = 1 - (1 - t) * (1 - t) * (1 - t);  // fast out, settling
  for (Spark& s : sparks_) {
    if (!s.rect || !s.image || !s.rect->gameObject().activeSelf()) continue;
    const float distance = reach * s.speed * flown;
    s.rect->SetAnchoredPosition(centre_ + s.direction * distance);
    const float size = sparkSize * (1 - 0.6f * t);
    s.rect->SetSizeDelta({size, size});
    engine::Color c = s.colour;
    c.a = 1 - t * t;
    s.image->SetColor(c);
  }
}

void FusionBurst::Stop() {
  playing_ = false;
  for (Spark& s : sparks_)
    if (s.rect) s.rect->gameObject().SetActive(false);
}
