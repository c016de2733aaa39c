#include "platform/sdl/ribbon.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

namespace {

using engine::Color;
using engine::Vector3;

SpriteVertex Make(Vector3 p, Color c, float u = 0.5f, float v = 0.5f) {
  return {p.x, p.y, p.z, u, v, c.r, c.g, c.b, math::Clamp01(c.a)};
}

// A point left out of a ribbon lies at most twice this share of the ribbon's width from
// the edge drawn in its place: far below a pixel.
constexpr float kLeaveOutShareOfWidth = 0.01f;

// The points a ribbon is drawn through: the first, the last, and every one where the line
// turns or goes back more than `tolerance`, with its two neighbours, so that a turn is
// joined exactly as if no point had been left out. Each stretch left out lies within
// `tolerance` of the line from the point before it along its first step that moves. An
// aim line of a thousand steps is mostly straight runs, and a software renderer pays per
// triangle.
std::vector<std::size_t> TurningPoints(const std::vector<Vector3>& points, float tolerance) {
  const std::size_t n = points.size();
  std::vector<std::size_t> kept{0};
  auto keep = [&](std::size_t turn) {
    for (std::size_t i = turn - 1; i <= turn + 1; ++i)
      if (i > kept.back() && i < n) kept.push_back(i);
  };
  std::size_t anchor = 0;
  Vector3 dir;  // unit, or zero while every point so far sits on the anchor
  float reach = 0;
  for (std::size_t i = 1; i < n; ++i) {
    const Vector3 d = points[i] - points[anchor];
    if (dir == Vector3::Zero()) {
      if (d.Magnitude() > tolerance) dir = d.Normalized();
      reach = math::Dot(d, dir);
      continue;
    }
    const float ahead = math::Dot(d, dir);
    if ((d - dir * ahead).Magnitude() <= tolerance && ahead >= reach - tolerance) {
      reach = std::max(reach, ahead);
      continue;
    }
    // Point i leaves the run: the one before it ends the run and starts the next.
    anchor = i - 1;
    keep(anchor);
    const Vector3 step = points[i] - points[anchor];
    dir = step.Magnitude() > tolerance ? step.Normalized() : Vector3::Zero();
    reach = math::Dot(step, dir);
  }
  if (kept.back() != n - 1) kept.push_back(n - 1);
  return kept;
}

}  // namespace

void AppendRibbon(const std::vector<Vector3>& points, float startWidth, float endWidth, Color startColor,
                  Color endColor, Vector3 eye, std::vector<SpriteVertex>& out) {
  const std::size_t count = points.size();
  if (count < 2) return;
  std::vector<float> along(count, 0.0f);
  for (std::size_t i = 1; i < count; ++i) along[i] = along[i - 1] + math::Distance(points[i - 1], points[i]);
  const float total = along.back();

  // Width and colour run by the distance along the whole line, so leaving points out of a
  // straight run changes neither.
  const std::vector<std::size_t> kept =
      TurningPoints(points, kLeaveOutShareOfWidth * std::max(std::fabs(startWidth), std::fabs(endWidth)));
  const std::size_t n = kept.size();
  std::vector<Vector3> left(n), right(n);
  std::vector<Color> colors(n);
  Vector3 lastSide{1, 0, 0};
  for (std::size_t i = 0; i < n; ++i) {
    const Vector3 here = points[kept[i]];
    float t = total > 0 ? along[kept[i]] / total : static_cast<float>(kept[i]) / (count - 1);
    // The edge at a point is square to the line through its own neighbours. Points that
    // repeat the previous one have no direction of their own: keep the last good side.
    Vector3 tangent = points[std::min(kept[i] + 1, count - 1)] - points[kept[i] > 0 ? kept[i] - 1 : 0];
    Vector3 side = math::Cross(tangent, eye - here).Normalized();
    if (side == Vector3::Zero()) side = lastSide;
    lastSide = side;
    float half = 0.5f * (startWidth + (endWidth - startWidth) * t);
    left[i] = here + side * half;
    right[i] = here - side * half;
    colors[i] = math::Lerp(startColor, endColor, t);
  }
  out.reserve(out.size() + (n - 1) * 6);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    SpriteVertex a = Make(left[i], colors[i]), b = Make(right[i], colors[i]);
    SpriteVertex c = Make(right[i + 1], colors[i + 1]), d = Make(left[i + 1], colors[i + 1]);
    out.insert(out.end(), {a, b, c, a, c, d});
  }
}

void AppendBillboard(Vector3 centre, float size, Color color, Vector3 right, Vector3 up,
                     std::vector<SpriteVertex>& out) {
  Vector3 r = right * (size * 0.5f), u = up * (size * 0.5f);
  // Picture rows run from the top, so the top edge samples v = 0.
  SpriteVertex a = Make(centre - r - u, color, 0, 1), b = Make(centre + r - u, color, 1, 1);
  SpriteVertex c = Make(centre + r + u, color, 1, 0), d = Make(centre - r + u, color, 0, 0);
  out.insert(out.end(), {a, b, c, a, c, d});
}

}  // namespace engine::sdl
