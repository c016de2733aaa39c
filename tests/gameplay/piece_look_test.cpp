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
#include "support/table_rows.h"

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
  const char* label;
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
  EXPECT_EQ(r.cue, c.cue) << c.label;
  if (c.cue == MeshCue::None) return;
  const float share = CueShare(s, r, centre, round ? Vector3{1.6f, 1.6f, 1} : size);
  EXPECT_GT(share, 0.04f) << c.label;
  EXPECT_LT(share, 0.7f) << c.label;  // a pattern, not a flood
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
                                         KindCase{"gameover", Landmark::_GAMEOVER, MeshCue::Crosses}),
                         test::ByLabel());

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
  Vector3 size;  // a square gate, and one as small as the smallest in the stages (25 px)
  float arrow;   // the arrow's length against that on the large gate
};

class OneWayArrow : public testing::TestWithParam<WayCase> {};

// A solid arrow points the open way: its head, wide across, stands just ahead of the
// centre; behind the centre only its narrow shaft is drawn, so the same distance off the
// centre line shows the fill there. An arrow pointing back would swap the two.
TEST_P(OneWayArrow, PointsWhereTheWallOpens) {
  const WayCase& c = GetParam();
  LookScene s;
  ASSERT_TRUE(s.ok());
  engine::MeshRenderer& r = s.AddPiece(Landmark::_ONEWAY, {0, 0, 0}, c.size, engine::MeshShape::Box);
  s.landmark().mWAY = c.way;
  s.Render();
  const float k = c.arrow;
  const Vector3 across{-c.open.y, c.open.x, 0};
  for (float side : {1.0f, -1.0f}) {
    EXPECT_TRUE(Near(s.AtWorld((c.open * 0.15f + across * 0.25f * side) * k), r.cueColor, 50)) << c.way;
    EXPECT_TRUE(Near(s.AtWorld((c.open * -0.3f + across * 0.25f * side) * k), r.color, 30)) << c.way;
  }
  // Behind the head, on the centre line: the shaft.
  EXPECT_TRUE(Near(s.AtWorld(c.open * -0.3f * k), r.cueColor, 50)) << c.way;
}

INSTANTIATE_TEST_SUITE_P(Ways, OneWayArrow,
                         testing::Values(WayCase{Landmark::_RIGHT, {1, 0, 0}, {5, 5, 1.2f}, 1},
                                         WayCase{Landmark::_LEFT, {-1, 0, 0}, {5, 5, 1.2f}, 1},
                                         WayCase{Landmark::_UP, {0, 1, 0}, {5, 5, 1.2f}, 1},
                                         WayCase{Landmark::_DOWN, {0, -1, 0}, {5, 5, 1.2f}, 1},
                                         WayCase{Landmark::_RIGHT, {1, 0, 0}, {0.8f, 0.8f, 1.2f}, 0.45f},
                                         WayCase{Landmark::_DOWN, {0, -1, 0}, {0.8f, 0.8f, 1.2f}, 0.45f}),
                         [](const auto& info) {
                           return std::string("way") + std::to_string(info.param.way) +
                                  (info.param.size.x < 1 ? "_small" : "");
                         });

// Speed zones: along the centre line of a row, every chevron tip has its arms trailing
// back towards the centre on a faster zone (pointing out), away from it on a slower one.
TEST(PieceLook, SpeedChevronsPointOutWhenFasterAndInWhenSlower) {
  for (float factor : {2.0f, 0.5f}) {
    LookScene s;
    ASSERT_TRUE(s.ok());
    engine::MeshRenderer& r = s.AddPiece(Landmark::_Velocity, {0, 0, 0}, {8, 4, 1.2f}, engine::MeshShape::Box);
    s.landmark().addVelocity = factor;
    s.Render();
    int outwards = 0, inwards = 0;
    for (float side : {1.0f, -1.0f})
      for (float l = 0.8f; l < 3.2f; l += 0.05f) {
        if (!Near(s.AtWorld({side * l, 0, 0}), r.cueColor, 50)) continue;
        if (Near(s.AtWorld({side * (l - 0.25f), 0.25f, 0}), r.cueColor, 50)) ++outwards;
        if (Near(s.AtWorld({side * (l + 0.25f), 0.25f, 0}), r.cueColor, 50)) ++inwards;
      }
    if (factor > 1) {
      EXPECT_GT(outwards, 4 * inwards + 4) << factor;
    } else {
      EXPECT_GT(inwards, 4 * outwards + 4) << factor;
    }
  }
}

// A harder wind draws more heads on each of its lines: the ink on the face grows with
// the strength, in three steps.
TEST(PieceLook, WindShowsItsStrength) {
  float shares[3] = {};
  const float strengths[3] = {6, 12, 20};
  for (int i = 0; i < 3; ++i) {
    LookScene s;
    ASSERT_TRUE(s.ok());
    const Vector3 size{8, 6, 1.2f};
    engine::MeshRenderer& r = s.AddPiece(Landmark::_Wind, {0, 0, 0}, size, engine::MeshShape::Box);
    s.landmark().windVelocity = {strengths[i], 0, 0};
    s.Render();
    EXPECT_EQ(r.cueLevel, i + 1) << strengths[i];
    shares[i] = CueShare(s, r, {0, 0, 0}, size);
  }
  EXPECT_GT(shares[1], shares[0] * 1.15f);
  EXPECT_GT(shares[2], shares[1] * 1.1f);
}

// A size pickup is a gem standing on its corner, not a disc like a ball: along the
// diagonal, where a ball of the same size still shows, the pickup has ended.
TEST(PieceLook, SizePickupIsNoBall) {
  for (bool pickup : {true, false}) {
    LookScene s(Color{0, 0, 0, 1});
    ASSERT_TRUE(s.ok());
    engine::MeshRenderer* r = nullptr;
    if (pickup) {
      r = &s.AddPiece(Landmark::_SizeChange, {0, 0, 0}, {3, 3, 3}, engine::MeshShape::Sphere);
      s.landmark().changeSize = 2;
      s.Render();
    } else {
      engine::GameObject& ball = s.scene().engine().CreateObject("Ball");
      ball.transform().SetLocalScale({3, 3, 3});
      r = &ball.AddComponent<engine::MeshRenderer>();
      r->shape = engine::MeshShape::Sphere;
      r->color = Color{0.58f, 0.38f, 1.0f, 1};
      piece_look::DressBall(*r);
      s.scene().Render();
    }
    const Pixel diagonal = s.AtWorld({1.5f * 0.62f, 1.5f * 0.62f, -2});
    const Pixel side = s.AtWorld({1.5f * 0.85f, 0, -2});
    EXPECT_GT(side.r + side.g + side.b, 60) << pickup;
    if (pickup) {
      EXPECT_LT(diagonal.r + diagonal.g + diagonal.b, 60) << "the pickup's corner is round";
    } else {
      EXPECT_GT(diagonal.r + diagonal.g + diagonal.b, 60) << "the ball is not round";
    }
  }
}

// Grey shots of each kind on the same face: kinds a player mixes up when the hue is gone
// must still differ, pixel by pixel, over much of the face.
TEST(PieceLook, KindsDifferInGrey) {
  const Landmark::TYPE kinds[] = {Landmark::_Velocity, Landmark::_ONEWAY, Landmark::_BOUNCE,  Landmark::_STICK,
                                  Landmark::_DIE,      Landmark::_Wind,   Landmark::_GAMEOVER};
  const Vector3 size{6, 4, 1.2f};
  std::vector<std::vector<float>> greys;
  for (Landmark::TYPE kind : kinds) {
    LookScene s(Color{0, 0, 0, 1});
    ASSERT_TRUE(s.ok());
    s.AddPiece(kind, {0, 0, 0}, size, engine::MeshShape::Box);
    s.landmark().addVelocity = 2;
    s.landmark().mWAY = Landmark::_UP;
    s.Render();
    std::vector<float>& grey = greys.emplace_back();
    for (float x = -0.5f; x <= 0.5f; x += 0.01f)
      for (float y = -0.5f; y <= 0.5f; y += 0.01f) {
        Pixel p = s.AtWorld({x * size.x, y * size.y, -0.7f});
        grey.push_back((0.2126f * p.r + 0.7152f * p.g + 0.0722f * p.b) / 255);
      }
  }
  for (std::size_t i = 0; i < greys.size(); ++i)
    for (std::size_t j = i + 1; j < greys.size(); ++j) {
      float differ = 0;
      for (std::size_t k = 0; k < greys[i].size(); ++k) differ += std::fabs(greys[i][k] - greys[j][k]) > 0.08f;
      EXPECT_GT(differ / greys[i].size(), 0.2f) << kinds[i] << " against " << kinds[j];
    }
}

// A zone's fill is the same colour on a teal backdrop and on a black one.
TEST(PieceLook, ZoneKeepsItsColourOnAnyBackdrop) {
  Pixel fills[2];
  for (int i = 0; i < 2; ++i) {
    LookScene s(i ? Color{0, 0, 0, 1} : Color{0.05f, 0.45f, 0.45f, 1});
    ASSERT_TRUE(s.ok());
    engine::MeshRenderer& r = s.AddPiece(Landmark::_Velocity, {0, 0, 0}, {6, 4, 1.2f}, engine::MeshShape::Box);
    s.landmark().addVelocity = 2;
    s.Render();
    // The middle of the zone, where its chevrons leave room.
    fills[i] = s.AtWorld({0.1f, 0, 0});
    EXPECT_TRUE(Near(fills[i], r.color, 12)) << fills[i].r << " " << fills[i].g << " " << fills[i].b;
  }
  EXPECT_EQ(fills[0].r, fills[1].r);
  EXPECT_EQ(fills[0].g, fills[1].g);
  EXPECT_EQ(fills[0].b, fills[1].b);
}

// Width and height of what differs from the backdrop around a screen point.
std::pair<int, int> Extent(const OffscreenScene& scene, int cx, int cy, int reach, int width = kWidth,
                           int height = kHeight) {
  int minX = cx, maxX = cx, minY = cy, maxY = cy;
  for (int y = std::max(0, cy - reach); y < std::min(height, cy + reach); ++y)
    for (int x = std::max(0, cx - reach); x < std::min(width, cx + reach); ++x) {
      Pixel p = scene.At(x, y);
      if (p.r + p.g + p.b < 12) continue;
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  return {maxX - minX + 1, maxY - minY + 1};
}

// A cyan ball of the game's size at `at`, dressed as the game dresses one.
void AddBall(engine::Engine& e, Vector3 at) {
  engine::GameObject& ball = e.CreateObject("Ball");
  ball.transform().SetPosition(at);
  ball.transform().SetLocalScale({0.86f, 0.86f, 0.86f});
  auto& mesh = ball.AddComponent<engine::MeshRenderer>();
  mesh.shape = engine::MeshShape::Sphere;
  mesh.color = Color{0.25f, 0.9f, 1, 1};
  piece_look::DressBall(mesh);
}

// A ball in the screen's corner is as round as one in the middle, and with its glow it is
// at least 32 pixels across on a 1280 x 720 screen.
TEST(PieceLook, BallsAreRoundInTheCorner) {
  for (Vector3 at : {Vector3{0, 0, 0}, Vector3{-18.5f, 10, 0}, Vector3{18.5f, -10, 0}}) {
    LookScene s(Color{0, 0, 0, 1});
    ASSERT_TRUE(s.ok());
    AddBall(s.scene().engine(), at);
    s.scene().Render();
    Vector3 screen = s.camera().WorldToScreenPoint(at);
    auto [w, h] = Extent(s.scene(), static_cast<int>(screen.x), static_cast<int>(screen.y), 40);
    EXPECT_NEAR(static_cast<float>(w) / h, 1.0f, 0.05f) << at.x << " " << at.y << ": " << w << " x " << h;
    EXPECT_GE(std::min(w, h), 32) << at.x << " " << at.y;
  }
}

struct ShapeCase {
  int width, height;
};

class WindowShapes : public testing::TestWithParam<ShapeCase> {};

// A stage camera held at 16:9 on a 4:3, 5:4 or 21:9 window draws the balls as round as on
// a 16:9 one, in the middle and in the play area's corner, and as large as the play area
// is scaled: 35 pixels across on 1280 x 720 (the ball and its glow) times the scale.
TEST_P(WindowShapes, BallsStayRoundAndScaleWithThePlayArea) {
  const ShapeCase& c = GetParam();
  const float scale = std::min(c.width / 1280.0f, c.height / 720.0f);
  for (Vector3 at : {Vector3{0, 0, 0}, Vector3{-18.5f, 10, 0}}) {
    OffscreenScene scene(c.width, c.height);
    ASSERT_TRUE(scene.ok());
    engine::Camera& camera = scene.AddCamera({0, 0, -20});
    camera.SetAspect(16.0f / 9);
    AddBall(scene.engine(), at);
    scene.Render();
    const Vector3 screen = camera.WorldToScreenPoint(at);
    ASSERT_GT(screen.x, 0);
    ASSERT_LT(screen.y, c.height);
    auto [w, h] = Extent(scene, static_cast<int>(screen.x), static_cast<int>(screen.y), 60, c.width, c.height);
    EXPECT_NEAR(static_cast<float>(w) / h, 1.0f, 0.06f) << at.x << ": " << w << " x " << h;
    EXPECT_NEAR(0.5f * (w + h), 35 * scale, 3) << at.x;
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowShapes,
                         testing::Values(ShapeCase{1280, 720}, ShapeCase{1024, 768}, ShapeCase{1280, 1024},
                                         ShapeCase{1680, 720}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
