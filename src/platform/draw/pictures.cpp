// The game's pictures, drawn from code: signed distances to simple shapes, turned into
// coverage with a one-pixel soft edge so they stay smooth when scaled.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "platform/draw2d.h"

namespace engine::draw {

namespace {

using math::Color;
using math::Vector2;

float Length(Vector2 v) { return v.Magnitude(); }
float DotV(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }

// Shrinks the box by the radius, measures to that smaller box, then grows the result back, which
// rounds the corners. With half {1, 1} and radius 0.3, point (1, 0) gives 0.3 - 0.3 = 0, on the
// edge, while corner (1, 1) gives about 0.42 - 0.3 = 0.12, outside.
float RoundBoxDistance(Vector2 p, Vector2 half, float radius) {
  Vector2 q{std::fabs(p.x) - half.x + radius, std::fabs(p.y) - half.y + radius};
  Vector2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  return Length(outside) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// Unsigned distance to the nearest point of a segment; callers subtract a half-width to get a
// stroke. The ends must differ, because their squared length is the divisor.
float SegmentDistance(Vector2 p, Vector2 a, Vector2 b) {
  Vector2 pa = p - a, ba = b - a;
  float h = std::clamp(DotV(pa, ba) / DotV(ba, ba), 0.0f, 1.0f);
  return Length(pa - ba * h);
}

// Signed distance to a closed polygon (negative inside), for any winding.
float PolygonDistance(Vector2 p, const std::vector<Vector2>& v) {
  // Squared distances are compared and one root is taken at the end. Reading v[0] requires at
  // least one vertex.
  float d = DotV(p - v[0], p - v[0]);
  float sign = 1;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    Vector2 e = v[j] - v[i], w = p - v[i];
    Vector2 b = w - e * std::clamp(DotV(w, e) / DotV(e, e), 0.0f, 1.0f);
    d = std::min(d, DotV(b, b));
    // Counts edges crossed by a horizontal line from p, flipping the sign at each one to one side.
    // The half-open height test (>= at one end, < at the other) keeps a vertex shared by two edges
    // from counting twice.
    bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
  }
  return sign * std::sqrt(d);
}

// A square picture whose shape is given as a signed distance (in pixels) over coordinates
// from -1 to 1, y up.
std::vector<std::uint8_t> Rasterize(int size, const std::function<float(Vector2)>& distanceInUnits,
                                    Color color = Color::White()) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
  float unitsPerPixel = 2.0f / size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Samples pixel centres. Row 0 is the top of the picture, so y is flipped to make shapes y
      // up.
      Vector2 p{(x + 0.5f) * unitsPerPixel - 1, 1 - (y + 0.5f) * unitsPerPixel};
      // The shape answers in the -1 to 1 units, so dividing turns its distance into pixels. An
      // outline through the pixel centre gives 0.5; half a pixel inside gives 1, half a pixel
      // outside gives 0.
      float coverage = std::clamp(0.5f - distanceInUnits(p) / unitsPerPixel, 0.0f, 1.0f);
      std::uint8_t* px = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      // Colour is written even where alpha is 0. Channels are not clamped here, so they must
      // already lie in 0..1 to fit a byte.
      px[0] = static_cast<std::uint8_t>(std::lround(color.r * 255));
      px[1] = static_cast<std::uint8_t>(std::lround(color.g * 255));
      px[2] = static_cast<std::uint8_t>(std::lround(color.b * 255));
      px[3] = static_cast<std::uint8_t>(std::lround(coverage * color.a * 255));
    }
  }
  return rgba;
}

Vector2 Polar(float degrees, float radius) {
  float a = degrees * math::kDeg2Rad;
  return {std::cos(a) * radius, std::sin(a) * radius};
}

// Alternates outer and inner vertices, starting at 90 degrees so that a tip points up. Five points
// give ten vertices, 36 degrees apart.
std::vector<Vector2> Star(int points, float outer, float inner) {
  std::vector<Vector2> v;
  for (int i = 0; i < points * 2; ++i) v.push_back(Polar(90 + i * 180.0f / points, i % 2 ? inner : outer));
  return v;
}

float Union(float a, float b) { return std::min(a, b); }
float Subtract(float a, float b) { return std::max(a, -b); }

// Hue-rotated colour of stage group k, for the group's background.
Color GroupColor(int group, float lightness) {
  // Wraps the hue to one turn, then scales it to six sectors. Steps of 0.1 spread ten groups
  // around the circle; group 10 would repeat group 0.
  float h = std::fmod(0.58f + group * 0.1f, 1.0f) * 6;
  auto channel = [&](float offset) {
    float k = std::fmod(h + offset, 6.0f);
    float v = std::clamp(std::min(k, 4 - k), 0.0f, 1.0f);
    return lightness * (0.35f + 0.5f * v);
  };
  // Each channel reads the same ramp at a different offset and stays within 0.35 to 0.85 of the
  // lightness. Group 0 at lightness 1 has h = 3.48 and yields about (0.85, 0.59, 0.35).
  return {channel(5), channel(3), channel(1), 1};
}

void RegisterSquare(std::string_view name, int size, const std::function<float(Vector2)>& shape) {
  RegisterPicture(name, size, size, Rasterize(size, shape));
}

}  // namespace

std::vector<std::uint8_t> MakeRoundedRect(int width, int height, float cornerRadius) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // A radius over half the shorter side would make the inner box negative, so it stops there and
  // the ends become semicircles.
  float radius = std::clamp(cornerRadius, 0.0f, std::min(width, height) * 0.5f);
  // Everything starts as opaque white; the loop then replaces only alpha. It works directly in
  // pixels, so the distance needs no scaling.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 255);
  Vector2 half{width * 0.5f, height * 0.5f};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Vector2 p{x + 0.5f - half.x, y + 0.5f - half.y};
      float coverage = std::clamp(0.5f - RoundBoxDistance(p, half, radius), 0.0f, 1.0f);
      rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3] = static_cast<std::uint8_t>(std::lround(coverage * 255));
    }
  }
  return rgba;
}

std::vector<std::uint8_t> MakeVerticalGradient(int width, int height, Color top, Color bottom) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    // Dividing by height - 1 makes the last row exactly the bottom colour. A single row takes the
    // top colour, avoiding a division by zero.
    Color c = math::Lerp(top, bottom, height > 1 ? static_cast<float>(y) / (height - 1) : 0.0f);
    std::uint8_t row[4] = {static_cast<std::uint8_t>(std::lround(math::Clamp01(c.r) * 255)),
                           static_cast<std::uint8_t>(std::lround(math::Clamp01(c.g) * 255)),
                           static_cast<std::uint8_t>(std::lround(math::Clamp01(c.b) * 255)),
                           static_cast<std::uint8_t>(std::lround(math::Clamp01(c.a) * 255))};
    for (int x = 0; x < width; ++x) std::copy(row, row + 4, &rgba[(static_cast<std::size_t>(y) * width + x) * 4]);
  }
  return rgba;
}

std::vector<std::uint8_t> MakeDisc(int size) {
  size = std::max(size, 1);
  return Rasterize(size, [](Vector2 p) { return Length(p) - 1; });
}

void RegisterBuiltinPictures() {
  constexpr int kIcon = 96;
  SetPictureBorder(RegisterPicture("ui/rounded", 128, 128, MakeRoundedRect(128, 128, 32)), 36);
  RegisterPicture("ui/disc", kIcon, kIcon, MakeDisc(kIcon));
  RegisterSquare("ui/ring", kIcon, [](Vector2 p) { return std::fabs(Length(p) - 0.8f) - 0.15f; });
  {
    // A dark translucent body inside a light border: reads as a dialog over any background.
    constexpr int kPanel = 256;
    std::vector<std::uint8_t> panel = Rasterize(kPanel, [](Vector2 p) { return RoundBoxDistance(p, {1, 1}, 0.3f); });
    std::vector<std::uint8_t> inner = Rasterize(kPanel, [](Vector2 p) {
      return RoundBoxDistance(p, {0.95f, 0.95f}, 0.26f);
    });
    for (std::size_t i = 0; i < panel.size(); i += 4) {
      float body = inner[i + 3] / 255.0f;
      float shade = 1 - 0.8f * body;  // border white, body dark
      for (int c = 0; c < 3; ++c) panel[i + c] = static_cast<std::uint8_t>(std::lround(255 * shade));
      panel[i + 3] = static_cast<std::uint8_t>(std::lround(panel[i + 3] * (1 - 0.2f * body)));
    }
    SetPictureBorder(RegisterPicture("ui/panel", kPanel, kPanel, std::move(panel)), 48);
  }
  RegisterSquare("icon/lock", kIcon, [](Vector2 p) {
    float body = RoundBoxDistance(p - Vector2{0, -0.3f}, {0.65f, 0.5f}, 0.12f);
    float shackle = std::fabs(Length(p - Vector2{0, 0.25f}) - 0.4f) - 0.1f;
    shackle = std::max(shackle, -(p.y - 0.2f));  // the lower half hides in the body
    float keyhole = Length(p - Vector2{0, -0.25f}) - 0.13f;
    return Subtract(Union(body, shackle), keyhole);
  });
  RegisterSquare("icon/star", kIcon, [](Vector2 p) { return PolygonDistance(p, Star(5, 0.95f, 0.4f)); });
  auto arrow = [](float direction) {
    return [direction](Vector2 p) {
      Vector2 q{p.x * direction, p.y};
      float head = PolygonDistance(q, {{-0.1f, 0.7f}, {-0.8f, 0}, {-0.1f, -0.7f}});
      float shaft = RoundBoxDistance(q - Vector2{0.3f, 0}, {0.5f, 0.15f}, 0.05f);
      return Union(head, shaft);
    };
  };
  RegisterSquare("icon/arrow_left", kIcon, arrow(1));
  RegisterSquare("icon/arrow_right", kIcon, arrow(-1));
  RegisterSquare("icon/restart", kIcon, [](Vector2 p) {
    float ring = std::fabs(Length(p) - 0.62f) - 0.13f;
    float angle = std::atan2(p.y, p.x) * math::kRad2Deg;
    if (angle > 40 && angle < 100) ring = std::max(ring, 0.2f);  // the gap the arrow points into
    Vector2 tip = Polar(40, 0.62f);
    float head =
        PolygonDistance(p, {tip + Vector2{-0.32f, 0.05f}, tip + Vector2{0.3f, 0.12f}, tip + Vector2{0.08f, -0.42f}});
    return Union(ring, head);
  });
  RegisterSquare("icon/menu", kIcon, [](Vector2 p) {
    float d = 1e9f;
    for (float y : {-0.5f, 0.0f, 0.5f}) d = Union(d, RoundBoxDistance(p - Vector2{0, y}, {0.75f, 0.11f}, 0.1f));
    return d;
  });
  RegisterSquare("icon/play", kIcon, [](Vector2 p) {
    return PolygonDistance(p, {{-0.5f, 0.75f}, {0.8f, 0}, {-0.5f, -0.75f}});
  });
  RegisterSquare("icon/gear", kIcon, [](Vector2 p) {
    float angle = std::atan2(p.y, p.x);
    float teeth = 0.72f + 0.16f * (std::cos(angle * 8) > 0 ? 1.0f : 0.0f);
    return Subtract(Length(p) - teeth, Length(p) - 0.3f);
  });
  RegisterSquare("icon/check", kIcon, [](Vector2 p) {
    return Union(SegmentDistance(p, {-0.65f, 0.0f}, {-0.2f, -0.5f}),
                 SegmentDistance(p, {-0.2f, -0.5f}, {0.7f, 0.55f})) -
           0.14f;
  });
  RegisterSquare("icon/close", kIcon, [](Vector2 p) {
    return Union(SegmentDistance(p, {-0.6f, -0.6f}, {0.6f, 0.6f}), SegmentDistance(p, {-0.6f, 0.6f}, {0.6f, -0.6f})) -
           0.14f;
  });
  for (int group = 0; group < 10; ++group) {
    RegisterPicture("bg/" + std::to_string(group), 64, 256,
                    MakeVerticalGradient(64, 256, GroupColor(group, 0.25f), GroupColor(group, 0.1f)));
  }
}

}  // namespace engine::draw
