#include "platform/sdl/ribbon.h"

#include <algorithm>

namespace sdl {

namespace {

using engine::Color;
using engine::Vector3;

SpriteVertex Make(Vector3 p, Color c, float u = 0.5f, float v = 0.5f) {
  return {p.x, p.y, p.z, u, v, c.r, c.g, c.b, math::Clamp01(c.a)};
}

}  // namespace

void AppendRibbon(const std::vector<Vector3>& points, float startWidth, float endWidth, Color startColor,
                  Color endColor, Vector3 eye, std::vector<SpriteVertex>& out) {
  const std::size_t n = points.size();
  if (n < 2) return;
  std::vector<float> along(n, 0.0f);
  for (std::size_t i = 1; i < n; ++i) along[i] = along[i - 1] + math::Distance(points[i - 1], points[i]);
  const float total = along.back();

  std::vector<Vector3> left(n), right(n);
  std::vector<Color> colors(n);
  Vector3 lastSide{1, 0, 0};
  for (std::size_t i = 0; i < n; ++i) {
    float t = total > 0 ? along[i] / total : static_cast<float>(i) / (n - 1);
    // Points that repeat the previous one have no direction of their own: look further
    // along the line, and keep the last good side when there is none.
    Vector3 tangent = points[std::min(i + 1, n - 1)] - points[i > 0 ? i - 1 : 0];
    Vector3 side = math::Cross(tangent, eye - points[i]).Normalized();
    if (side == Vector3::Zero()) side = lastSide;
    lastSide = side;
    float half = 0.5f * (startWidth + (endWidth - startWidth) * t);
    left[i] = points[i] + side * half;
    right[i] = points[i] - side * half;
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

}  // namespace sdl
