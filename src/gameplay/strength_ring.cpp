#include "gameplay/strength_ring.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int kFullCirclePoints = 64;
// Just in front of the ball as the camera sees it, so the ball never hides the ring.
constexpr float kInFront = -0.6f;

engine::LineRenderer& MakeLine(const engine::GameObject& owner, const char* name) {
  engine::GameObject& go = engine::Engine::Current().CreateObject(name, owner.scene());
  go.SetLayer(owner.layer());
  auto& line = go.AddComponent<engine::LineRenderer>();
  line.startWidth = line.endWidth = StrengthRing::kWidth;
  return line;
}

// Points from the top of the circle, clockwise, over `fraction` of the turn.
std::vector<engine::Vector3> Arc(engine::Vector3 centre, float fraction) {
  const int count = 1 + std::max(1, static_cast<int>(std::ceil(kFullCirclePoints * fraction)));
  std::vector<engine::Vector3> points;
  points.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const float angle = 2 * std::numbers::pi_v<float> * fraction * i / (count - 1);
    points.push_back({centre.x + StrengthRing::kRadius * std::sin(angle),
                      centre.y + StrengthRing::kRadius * std::cos(angle), centre.z + kInFront});
  }
  return points;
}

}  // namespace

void StrengthRing::Show(const engine::GameObject& owner, engine::Vector3 centre, float strength, float fullPower) {
  if (!track_) track_ = &MakeLine(owner, "Strength track");
  if (!arc_) arc_ = &MakeLine(owner, "Strength ring");
  const float fraction = fullPower > 0 ? std::clamp(strength / fullPower, 0.0f, 1.0f) : 1.0f;
  track_->startColor = track_->endColor = engine::Color{1, 1, 1, 0.28f};
  track_->SetPositions(Arc(centre, 1));
  // White, then yellow past half, red at full power as the aim line is.
  const engine::Color colour = fraction >= 1 ? engine::Color{1, 0.15f, 0.1f, 1}
                                             : engine::Color{1, 1, std::clamp(1.6f - 2 * fraction, 0.1f, 1.0f), 1};
  arc_->startColor = arc_->endColor = colour;
  arc_->SetPositions(Arc(centre, fraction));
}

void StrengthRing::Hide() {
  for (engine::LineRenderer* line : {track_.get(), arc_.get()})
    if (line) engine::Destroy(line->gameObject());
  track_ = nullptr;
  arc_ = nullptr;
}
