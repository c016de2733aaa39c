#include "gameplay/stage_moments.h"

#include <algorithm>
#include <cmath>

namespace {

using engine::Color;
using engine::Vector3;

void AddFlash(engine::Scene* scene, Vector3 at, Color colour, float fromScale, float toScale, float duration) {
  engine::GameObject& go = engine::Engine::Current().CreateObject("Moment flash", scene);
  // In front of the play plane, so the flash is over what it lights up.
  go.transform().SetPosition(at + Vector3{0, 0, -1});
  // Already at the first size, so the flash looks right even if drawn before its first Update.
  go.transform().SetLocalScale({fromScale, fromScale, fromScale});
  auto& mesh = go.AddComponent<engine::MeshRenderer>();
  mesh.shape = engine::MeshShape::Sphere;
  mesh.color = colour;
  auto& flash = go.AddComponent<MomentFlash>();
  flash.duration = duration;
  flash.fromScale = fromScale;
  flash.toScale = toScale;
  flash.startAlpha = colour.a;
}

// Makes a new sphere from the ball's recorded look, so the ball itself is not needed. Position and
// scale are set before the component is added, because MomentPull takes its starting values from
// the transform in Start.
void AddPull(engine::Scene* scene, Vector3 at, const stage_moments::BallLook& ball) {
  engine::GameObject& go = engine::Engine::Current().CreateObject("Moment pull", scene);
  go.transform().SetPosition(ball.position);
  go.transform().SetLocalScale(ball.scale);
  auto& mesh = go.AddComponent<engine::MeshRenderer>();
  mesh.shape = engine::MeshShape::Sphere;
  mesh.color = ball.colour;
  go.AddComponent<MomentPull>().target = at;
}

}  // namespace

void MomentPull::Describe(engine::Fields& f) {
  f("target", target);
  f("duration", duration);
  f("toScale", toScale);
}

void MomentPull::Start() {
  from_ = transform().position();
  fromScale_ = transform().localScale();
}

void MomentPull::Update() {
  age_ += engine::time::deltaTime();
  // A duration of zero or less counts as finished: the sphere jumps to the target and is destroyed
  // in the first Update.
  const float t = duration > 0 ? std::min(age_ / duration, 1.0f) : 1.0f;
  // Slow at first, then snapping together.
  const float eased = t * t;
  // Halfway through the time, eased is 0.25, so only a quarter of the distance is covered.
  transform().SetPosition(from_ + (target - from_) * eased);
  transform().SetLocalScale(fromScale_ * (1 + (toScale - 1) * eased));
  if (t >= 1) engine::Destroy(gameObject());
}

void MomentFlash::Describe(engine::Fields& f) {
  f("duration", duration);
  f("fromScale", fromScale);
  f("toScale", toScale);
  f("startAlpha", startAlpha);
}

void MomentFlash::Update() {
  age_ += engine::time::deltaTime();
  const float t = duration > 0 ? std::min(age_ / duration, 1.0f) : 1.0f;
  // Fast at first, easing out.
  const float eased = 1 - (1 - t) * (1 - t);
  // Halfway through a flash from 2 to 10, eased is 0.75 and the scale 8, while the alpha, which
  // falls evenly, is at half its start.
  const float scale = fromScale + (toScale - fromScale) * eased;
  transform().SetLocalScale({scale, scale, scale});
  if (auto* mesh = gameObject().GetComponent<engine::MeshRenderer>()) mesh->color.a = startAlpha * (1 - t);
  if (t >= 1) engine::Destroy(gameObject());
}

void ViewShake::Describe(engine::Fields& f) {
  f("duration", duration);
  f("amplitude", amplitude);
}

// The resting place that every offset is added to, so the shake cannot drift; other changes to the
// local position meanwhile are overwritten.
void ViewShake::Start() { home_ = transform().localPosition(); }

void ViewShake::Update() {
  age_ += engine::time::deltaTime();
  // Returning here also keeps a zero duration from reaching the division below.
  if (age_ >= duration) {
    transform().SetLocalPosition(home_);
    engine::Destroy(*this);
    return;
  }
  const float left = amplitude * (1 - age_ / duration);
  // Two unrelated beats, so the shake does not look like a circle.
  transform().SetLocalPosition(home_ + Vector3{left * std::sin(age_ * 71), left * std::sin(age_ * 53 + 1), 0});
}

namespace stage_moments {

void Fusion(engine::Scene* scene, Vector3 at, const BallLook& a, const BallLook& b) {
  AddPull(scene, at, a);
  AddPull(scene, at, b);
  AddFlash(scene, at, Color{1, 1, 0.92f, 0.95f}, 2, 10, 0.6f);
}

// One flash per ending; with an empty list the view still shakes, and with a null view only the
// flashes appear.
void Fail(engine::Scene* scene, const std::vector<Vector3>& endings, engine::GameObject* view) {
  for (Vector3 at : endings) AddFlash(scene, at, Color{1, 0.15f, 0.1f, 0.9f}, 1.5f, 7, 0.6f);
  // A second shake begun during the first would take a displaced position as its home and leave
  // the view there.
  if (view && !view->GetComponent<ViewShake>()) view->AddComponent<ViewShake>();
}

}  // namespace stage_moments
