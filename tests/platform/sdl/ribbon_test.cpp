// Ribbons are drawn through the points where a line turns (and their neighbours, which
// join the turn as before): straight runs become one quad, turns and reversals stay where
// they are, and colour and width still run by the distance along the whole line.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "platform/sdl/ribbon.h"
#include "support/table_rows.h"

namespace {

using engine::Color;
using engine::Vector3;

constexpr Vector3 kEye{0, 0, -10};
constexpr float kWidth = 0.2f;

Vector3 At(const engine::sdl::SpriteVertex& v) { return {v.x, v.y, v.z}; }

// The points the ribbon was drawn through: the middle of each quad's two edge vertices.
std::vector<Vector3> Centres(const std::vector<engine::sdl::SpriteVertex>& out) {
  std::vector<Vector3> centres;
  for (std::size_t q = 0; q + 6 <= out.size(); q += 6) {
    centres.push_back((At(out[q]) + At(out[q + 1])) * 0.5f);
    if (q + 6 == out.size()) centres.push_back((At(out[q + 2]) + At(out[q + 5])) * 0.5f);
  }
  return centres;
}

std::vector<Vector3> Straight(Vector3 from, Vector3 to, int steps) {
  std::vector<Vector3> points;
  for (int i = 0; i <= steps; ++i) points.push_back(from + (to - from) * (static_cast<float>(i) / steps));
  return points;
}

std::vector<Vector3> Joined(std::vector<Vector3> a, const std::vector<Vector3>& b) {
  a.insert(a.end(), b.begin() + 1, b.end());
  return a;
}

std::vector<engine::sdl::SpriteVertex> Draw(const std::vector<Vector3>& points, Color end = Color::White()) {
  std::vector<engine::sdl::SpriteVertex> out;
  engine::sdl::AppendRibbon(points, kWidth, kWidth, Color::White(), end, kEye, out);
  return out;
}

struct ShapeCase {
  const char* label;
  std::vector<Vector3> points;
  std::vector<Vector3> drawnThrough;
};
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.label; }
class RibbonShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(RibbonShapes, AreDrawnThroughTheirTurnsOnly) {
  const ShapeCase& c = GetParam();
  const std::vector<Vector3> centres = Centres(Draw(c.points));
  ASSERT_EQ(centres.size(), c.drawnThrough.size());
  for (std::size_t i = 0; i < centres.size(); ++i)
    EXPECT_LT(math::Distance(centres[i], c.drawnThrough[i]), 1e-4f) << "point " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RibbonShapes,
    ::testing::Values(ShapeCase{"StraightRun", Straight({-5, 0, 0}, {5, 0, 0}, 999), {{-5, 0, 0}, {5, 0, 0}}},
                      ShapeCase{"Bounce",
                                Joined(Straight({-3, 0, 0}, {0, 3, 0}, 300), Straight({0, 3, 0}, {3, 0, 0}, 300)),
                                {{-3, 0, 0}, {-0.01f, 2.99f, 0}, {0, 3, 0}, {0.01f, 2.99f, 0}, {3, 0, 0}}},
                      // Straight back along itself: nothing leaves the line, yet the turn must stay.
                      ShapeCase{"Reversal",
                                Joined(Straight({0, 0, 0}, {4, 0, 0}, 40), Straight({4, 0, 0}, {1, 0, 0}, 30)),
                                {{0, 0, 0}, {3.9f, 0, 0}, {4, 0, 0}, {3.9f, 0, 0}, {1, 0, 0}}},
                      ShapeCase{"RepeatedEnds",
                                Joined(Joined(Straight({0, 0, 0}, {0, 0, 0}, 5), Straight({0, 0, 0}, {0, 2, 0}, 20)),
                                       Straight({0, 2, 0}, {0, 2, 0}, 5)),
                                {{0, 0, 0}, {0, 2, 0}}},
                      ShapeCase{"TwoPoints", {{0, 0, 0}, {1, 1, 0}}, {{0, 0, 0}, {1, 1, 0}}}),
    test::ByLabel());

// Distance from p to the polyline through `line`.
float DistanceToLine(Vector3 p, const std::vector<Vector3>& line) {
  float best = INFINITY;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const Vector3 ab = line[i + 1] - line[i];
    const float t = std::clamp(math::Dot(p - line[i], ab) / math::Dot(ab, ab), 0.0f, 1.0f);
    best = std::min(best, math::Distance(p, line[i] + ab * t));
  }
  return best;
}

TEST(Ribbon, ACurveKeepsEveryPointWithinAFractionOfItsWidth) {
  std::vector<Vector3> arc;
  for (int i = 0; i <= 999; ++i) {
    const float a = static_cast<float>(i) / 999 * std::numbers::pi_v<float> / 2;
    arc.push_back({4 * std::cos(a), 4 * std::sin(a), 0});
  }
  const std::vector<Vector3> centres = Centres(Draw(arc));
  EXPECT_LT(centres.size(), arc.size() / 4) << "a gentle curve needs far fewer points";
  for (const Vector3& p : arc) EXPECT_LT(DistanceToLine(p, centres), 0.03f * kWidth);
}

// Arms of 3 and 1 units: the turn is three quarters of the way along, whatever was left
// out of the arms, and the ribbon fades and narrows by that distance.
TEST(Ribbon, ColourAndWidthRunByTheDistanceAlongTheWholeLine) {
  const std::vector<Vector3> points = Joined(Straight({0, 0, 0}, {3, 0, 0}, 300), Straight({3, 0, 0}, {3, 1, 0}, 7));
  std::vector<engine::sdl::SpriteVertex> out;
  engine::sdl::AppendRibbon(points, 0.4f, 0.0f, Color{1, 1, 1, 1}, Color{1, 1, 1, 0}, kEye, out);
  const std::vector<Vector3> centres = Centres(out);
  ASSERT_GE(centres.size(), 3u);
  // Vertices 0 and 1 of quad q are the edges at centre q; the last quad ends at the end.
  auto edges = [&](std::size_t centre) {
    const std::size_t q = std::min(centre, centres.size() - 2) * 6;
    return centre == centres.size() - 1 ? std::pair{out[q + 5], out[q + 2]} : std::pair{out[q], out[q + 1]};
  };
  std::size_t turn = 0;
  for (std::size_t i = 0; i < centres.size(); ++i)
    if (math::Distance(centres[i], {3, 0, 0}) < 1e-4f) turn = i;
  ASSERT_GT(turn, 0u) << "the turn is drawn through";
  auto [startLeft, startRight] = edges(0);
  auto [turnLeft, turnRight] = edges(turn);
  auto [endLeft, endRight] = edges(centres.size() - 1);
  EXPECT_NEAR(startLeft.a, 1, 1e-5f);
  EXPECT_NEAR(turnLeft.a, 0.25f, 1e-4f);
  EXPECT_NEAR(endLeft.a, 0, 1e-5f);
  EXPECT_NEAR(math::Distance(At(startLeft), At(startRight)), 0.4f, 1e-5f);
  EXPECT_NEAR(math::Distance(At(turnLeft), At(turnRight)), 0.1f, 1e-4f);
  EXPECT_NEAR(math::Distance(At(endLeft), At(endRight)), 0.0f, 1e-5f);
}

}  // namespace
