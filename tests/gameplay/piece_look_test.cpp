// Pieces drawn for real, offscreen: each kind shows its own cue in its own colours, zones
// keep their colour over any backdrop, and balls stay round anywhere on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "gameplay/Landmark.h"
#include "gameplay/gameplay_components.h"
#include "gameplay/piece_look.h"
#include "platform/sdl/offscreen.h"

namespace {

using engine::Color;
using engine::MeshCue;
using engine::Vector3;
using test::OffscreenScene;
using test::Pixel;

constexpr int kWidth = 1280, kHeight = 720;

bool Near(Pixel p, Color c, int tolerance) {
  auto channel = [](float v) { return static_cast<int>(std::lround(v * 255)); };
  return std::abs(p.r - channel(c.r)) <= tolerance && std::abs(p.g - channel(c.g)) <= tolerance &&
         std::abs(p.b - channel(c.b)) <= tolerance;
}

class LookScene {
 public:
  explicit LookScene(Color backdrop = Color{0.05f, 0.4f, 0.4f, 1}) : scene_(kWidth, kHeight) {
    camera_ = &scene_.AddCamera({0, 0, -20});
    camera_->SetAspect(16.0f / 9);
    camera_->backgroundColor = backdrop;
  }
  bool ok() const { return scene_.ok(); }

  engine::MeshRenderer& AddPiece(Landmark::TYPE kind, Vector3 at, Vector3 size, engine::MeshShape shape) {
    engine::GameObject& go = scene_.engine().CreateObject("Piece");
    go.transform().SetPosition(at);
    go.transform().SetLocalScale(size);
    auto& mesh = go.AddComponent<engine::MeshRenderer>();
    mesh.shape = shape;
    landmark_ = &go.AddComponent<Landmark>();
    landmark_->mTYPE = kind;
    return mesh;
  }
  Landmark& landmark() { return *landmark_; }

  void Render() {
    piece_look::DressPiece(*landmark_);
    scene_.Render();
  }
  Pixel AtWorld(Vector3 p) const {
    Vector3 s = camera_->WorldToScreenPoint(p);
    return scene_.At(static_cast<int>(s.x), static_cast<int>(s.y));
  }
  engine::Camera& camera() { return *camera_; }
  OffscreenScene& scene() { return scene_; }

 private:
  OffscreenScene scene_;
  engine::Camera* camera_ = nullptr;
  Landmark* landmark_ = nullptr;
};

// Share of the piece's face (sampled on a grid inside its rim) that shows the cue colour.
float CueShare(const LookScene& s, const engine::MeshRenderer& r, Vector3 centre, Vector3 size) {
  int hits = 0, total = 0;
  for (float x = -0.5f; x <= 0.5f; x += 0.02f)
    for (float y = -0.5f; y <= 0.5f; y += 0.02f) {
      ++total;
      if (Near(s.AtWorld(centre + Vector3{x * (size.x - 0.4f), y * (size.y - 0.4f), -0.7f}), r.cueColor, 60)) ++hits;
    }
  return static_cast<float>(hits) / total;
}

struct KindCase {
  const char* name;
  Landmark::TYPE kind;
  MeshCue cue;
};

class EveryKind : public testing::TestWithParam<KindCase> {};

// Every kind but the plain one carries a cue of its own, drawn on its face in its colour,
// and no two kinds share a fill colour.
TEST_P(EveryKind, DrawsItsOwnCue) {
  const KindCase& c = GetParam();
  LookScene s;
  ASSERT_TRUE(s.ok());
  const bool round = c.kind == Landmark::_SizeChange;
  const Vector3 centre{0, 0, 0}, size = round ? Vector3{3, 3, 3} : Vector3{6, 4, 1.2f};
  engine::MeshRenderer& r =
      s.AddPiece(c.kind, centre, size, round ? engine::MeshShape::Sphere : engine::MeshShape::Box);
  s.landmark().changeSize = 2;
  s.Render();
  EXPECT_EQ(r.cue, c.cue) << c.name;
  if (c.cue == MeshCue::None) return;
  const float share = CueShare(s, r, centre, round ? Vector3{1.6f, 1.6f, 1} : size);
  EXPECT_GT(share, 0.04f) << c.name;
  EXPECT_LT(share, 0.7f) << c.name;  // a pattern, not a flood
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryKind,
                         testing::Values(KindCase{"plain", Landmark::_NONE, MeshCue::None},
                                         KindCase{"speed", Landmark::_Velocity, MeshCue::Pulses},
                                         KindCase{"oneway", Landmark::_ONEWAY, MeshCue::Arrows},
                                         KindCase{"bounce", Landmark::_BOUNCE, MeshCue::Bands},
                                         KindCase{"stick", Landmark::_STICK, MeshCue::Dots},
                                         KindCase{"die", Landmark::_DIE, MeshCue::Spikes},
                                         KindCase{"grow", Landmark::_SizeChange, MeshCue::Plus},
                                         KindCase{"wind", Landmark::_Wind, MeshCue::Streaks},
                                         KindCase{"gameover", Landmark::_GAMEOVER, MeshCue::Hazard}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PieceLook, NoTwoKindsShareAFill) {
  std::vector<std::pair<int, Color>> fills;
  for (int kind = Landmark::_NONE; kind <= Landmark::_GAMEOVER; ++kind) {
    engine::Engine e;
    engine::GameObject& go = e.CreateObject("Piece");
    auto& mesh = go.AddComponent<engine::MeshRenderer>();
    auto& piece = go.AddComponent<Landmark>();
    piece.mTYPE = static_cast<Landmark::TYPE>(kind);
    piece_look::DressPiece(piece);
    for (const auto& [other, fill] : fills)
      EXPECT_FALSE(fill == mesh.color && fill.a == mesh.color.a) << kind << " looks like " << other;
    fills.emplace_back(kind, mesh.color);
  }
}

struct WayCase {
  Landmark::WAY way;
  Vector3 open;
};

class OneWayArrow : public testing::TestWithParam<WayCase> {};

// The chevrons point the open way: just ahead of the centre line the arrow's colour shows,
// just behind it the fill does.
TEST_P(OneWayArrow, PointsWhereTheWallOpens) {
  const WayCase& c = GetParam();
  LookScene s;
  ASSERT_TRUE(s.ok());
  engine::MeshRenderer& r = s.AddPiece(Landmark::_ONEWAY, {0, 0, 0}, {5, 5, 1.2f}, engine::MeshShape::Box);
  s.landmark().mWAY = c.way;
  s.Render();
  EXPECT_TRUE(Near(s.AtWorld(c.open * 0.15f), r.cueColor, 50)) << c.way;
  EXPECT_TRUE(Near(s.AtWorld(c.open * -0.2f), r.color, 30)) << c.way;
  // Off the centre line the chevron's arm trails back: a tip pointing the other way would
  // leave this point bare.
  const Vector3 across{-c.open.y, c.open.x, 0};
  EXPECT_TRUE(Near(s.AtWorld(c.open * 0.28f + across * 0.9f), r.cueColor, 50)) << c.way;
}

INSTANTIATE_TEST_SUITE_P(Ways, OneWayArrow,
                         testing::Values(WayCase{Landmark::_RIGHT, {1, 0, 0}}, WayCase{Landmark::_LEFT, {-1, 0, 0}},
                                         WayCase{Landmark::_UP, {0, 1, 0}}, WayCase{Landmark::_DOWN, {0, -1, 0}}),
                         [](const auto& info) { return std::string("way") + std::to_string(info.param.way); });

// A zone's fill is the same colour on a teal backdrop and on a black one.
TEST(PieceLook, ZoneKeepsItsColourOnAnyBackdrop) {
  Pixel fills[2];
  for (int i = 0; i < 2; ++i) {
    LookScene s(i ? Color{0, 0, 0, 1} : Color{0.05f, 0.45f, 0.45f, 1});
    ASSERT_TRUE(s.ok());
    engine::MeshRenderer& r = s.AddPiece(Landmark::_Velocity, {0, 0, 0}, {6, 4, 1.2f}, engine::MeshShape::Box);
    s.landmark().addVelocity = 2;
    s.Render();
    // Between two pulse rings.
    fills[i] = s.AtWorld({0.5f, 0, 0});
    EXPECT_TRUE(Near(fills[i], r.color, 12)) << fills[i].r << " " << fills[i].g << " " << fills[i].b;
  }
  EXPECT_EQ(fills[0].r, fills[1].r);
  EXPECT_EQ(fills[0].g, fills[1].g);
  EXPECT_EQ(fills[0].b, fills[1].b);
}

// Width and height of what differs from the backdrop around a screen point.
std::pair<int, int> Extent(const OffscreenScene& scene, int cx, int cy, int reach) {
  int minX = cx, maxX = cx, minY = cy, maxY = cy;
  for (int y = std::max(0, cy - reach); y < std::min(kHeight, cy + reach); ++y)
    for (int x = std::max(0, cx - reach); x < std::min(kWidth, cx + reach); ++x) {
      Pixel p = scene.At(x, y);
      if (p.r + p.g + p.b < 12) continue;
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  return {maxX - minX + 1, maxY - minY + 1};
}

// A ball in the screen's corner is as round as one in the middle, and with its glow it is
// at least 32 pixels across on a 1280 x 720 screen.
TEST(PieceLook, BallsAreRoundInTheCorner) {
  for (Vector3 at : {Vector3{0, 0, 0}, Vector3{-18.5f, 10, 0}, Vector3{18.5f, -10, 0}}) {
    LookScene s(Color{0, 0, 0, 1});
    ASSERT_TRUE(s.ok());
    engine::GameObject& ball = s.scene().engine().CreateObject("Ball");
    ball.transform().SetPosition(at);
    ball.transform().SetLocalScale({0.86f, 0.86f, 0.86f});
    auto& mesh = ball.AddComponent<engine::MeshRenderer>();
    mesh.shape = engine::MeshShape::Sphere;
    mesh.color = Color{0.25f, 0.9f, 1, 1};
    piece_look::DressBall(mesh);
    s.scene().Render();
    Vector3 screen = s.camera().WorldToScreenPoint(at);
    auto [w, h] = Extent(s.scene(), static_cast<int>(screen.x), static_cast<int>(screen.y), 40);
    EXPECT_NEAR(static_cast<float>(w) / h, 1.0f, 0.05f) << at.x << " " << at.y << ": " << w << " x " << h;
    EXPECT_GE(std::min(w, h), 32) << at.x << " " << at.y;
  }
}

}  // namespace
