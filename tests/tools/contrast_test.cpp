// `stagetool contrast` judges each shape by what the shot shows where the shape is drawn,
// against the backdrop shot at the same place: a fixture scene with one camera and known
// shapes, painted by hand where a camera 20 units away puts them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "stagetool/contrast.h"

namespace {

using nlohmann::json;
using stagetool::ContrastRatio;
using stagetool::Luminance;
using stagetool::Picture;

constexpr int kW = 1280, kH = 720;

struct RatioCase {
  std::uint8_t a, b;
  double ratio;
};

// WCAG's own figures: black on white is 21:1, a colour on itself 1:1, and mid grey (#777)
// on white just passes as large text at 4.48:1.
TEST(Contrast, RatiosAreThoseOfWcag) {
  for (const RatioCase& c :
       {RatioCase{0, 255, 21.0}, RatioCase{255, 0, 21.0}, RatioCase{90, 90, 1.0}, RatioCase{0x77, 255, 4.48}}) {
    const double ratio = ContrastRatio(Luminance(c.a, c.a, c.a), Luminance(c.b, c.b, c.b));
    EXPECT_NEAR(ratio, c.ratio, 0.01) << int(c.a) << " on " << int(c.b);
  }
  // Green weighs most in the luminance, blue least.
  EXPECT_GT(Luminance(0, 255, 0), Luminance(255, 0, 0));
  EXPECT_GT(Luminance(255, 0, 0), Luminance(0, 0, 255));
}

json Object(const std::string& name, std::vector<float> position, std::vector<float> scale, json components) {
  return {{"name", name},       {"active", true}, {"position", position},
          {"euler", {0, 0, 0}}, {"scale", scale}, {"components", components}};
}

// A stage seen from (0, 0, -20) with a 60 degree view: a 4 x 4 box at the origin, a plate
// of the same size at (8, 0) and a ball of radius 1 at (-8, 0).
json Dump() {
  json objects = json::array();
  objects.push_back(Object("Main Camera", {0, 0, -20}, {1, 1, 1}, {{{"type", "Camera"}, {"fieldOfView", 60}}}));
  objects.push_back(Object(
      "Box", {0, 0, 0}, {4, 4, 1},
      {{{"type", "MeshRenderer"}, {"shape", 0}, {"color", {1, 1, 1, 1}}}, {{"type", "Landmark"}, {"mTYPE", 4}}}));
  objects.push_back(Object("Plate", {8, 0, 0}, {4, 4, 1},
                           {{{"type", "MeshRenderer"}, {"shape", 0}, {"flat", true}, {"color", {1, 1, 1, 1}}},
                            {{"type", "Landmark"}, {"mTYPE", 7}}}));
  objects.push_back(
      Object("Ball", {-8, 0, 0}, {2, 2, 2},
             {{{"type", "MeshRenderer"}, {"shape", 1}, {"color", {1, 1, 1, 1}}}, {{"type", "PlayerFire"}}}));
  return {{"scenes", {{{"name", "main"}, {"objects", json::array()}}, {{"name", "1-5"}, {"objects", objects}}}}};
}

Picture Filled(std::uint8_t grey) {
  return {kW, kH, std::vector<std::uint8_t>(static_cast<std::size_t>(kW) * kH * 3, grey)};
}

// Pixels per world unit at `depth` in front of the camera: the view's height is
// 2 · depth · tan 30° there.
double PerUnit(double depth) { return kH / (2 * depth * std::tan(30.0 * 3.14159265358979 / 180)); }

void Paint(Picture& p, double cx, double cy, double halfW, double halfH, std::uint8_t grey) {
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (std::fabs(x + 0.5 - cx) < halfW && std::fabs(y + 0.5 - cy) < halfH)
        for (int c = 0; c < 3; ++c) p.rgb[(static_cast<std::size_t>(y) * kW + x) * 3 + c] = grey;
}

const stagetool::ShapeContrast* Find(const std::vector<stagetool::ShapeContrast>& shapes, const std::string& name) {
  for (const auto& s : shapes)
    if (s.name == name) return &s;
  return nullptr;
}

TEST(Contrast, EachShapeIsJudgedWhereTheShotShowsIt) {
  const Picture backdrop = Filled(40);
  Picture seen = backdrop;
  // The box's front face is 19.5 units away; the plate's rim lies on its far face, 20.5
  // units away, and only the rim is painted on it; the ball's disc is sized at its centre.
  const double box = PerUnit(19.5), plate = PerUnit(20.5), ball = PerUnit(20);
  Paint(seen, kW / 2.0, kH / 2.0, 2 * box, 2 * box, 200);
  Paint(seen, kW / 2.0 + 8 * plate, kH / 2.0, 2 * plate, 2 * plate, 230);
  Paint(seen, kW / 2.0 + 8 * plate, kH / 2.0, (2 - 0.12) * plate, (2 - 0.12) * plate, 40);
  Paint(seen, kW / 2.0 - 8 * ball, kH / 2.0, 0.7 * ball, 0.7 * ball, 120);  // the square inside the disc
  std::string error;
  const auto shapes = stagetool::MeasureContrast(Dump(), "1-5", seen, backdrop, error);
  ASSERT_TRUE(error.empty()) << error;
  const double l40 = Luminance(40, 40, 40);
  const auto* b = Find(shapes, "Box");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->kind, "sticky");
  EXPECT_NEAR(b->ratio, ContrastRatio(Luminance(200, 200, 200), l40), 0.01);
  const auto* p = Find(shapes, "Plate");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->kind, "wind");
  EXPECT_NEAR(p->ratio, ContrastRatio(Luminance(230, 230, 230), l40), 0.01) << "a plate is judged by its rim";
  // The square fills 0.49 · 4 / π = 62 % of the disc: the median is the square's.
  const auto* d = Find(shapes, "Ball");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->kind, "ball");
  EXPECT_NEAR(d->ratio, ContrastRatio(Luminance(120, 120, 120), l40), 0.01);
}

// The dump's colours say nothing: a shape the shot does not show (hidden, or drawn in the
// backdrop's colour) reads 1:1 whatever colour its file gives it.
TEST(Contrast, AShapeTheShotDoesNotShowFails) {
  const Picture backdrop = Filled(40);
  std::string error;
  const auto shapes = stagetool::MeasureContrast(Dump(), "1-5", backdrop, backdrop, error);
  ASSERT_EQ(shapes.size(), 3u) << error;
  for (const auto& s : shapes) EXPECT_NEAR(s.ratio, 1.0, 1e-9) << s.name;
}

TEST(Contrast, ABrokenDumpOrShotIsRefusedWithAReason) {
  json noCamera = Dump();
  noCamera["scenes"][1]["objects"].erase(0);
  Picture small = Filled(40);
  small.width = 640;
  struct Case {
    const char* what;
    json dump;
    std::string scene;
    Picture seen;
  } cases[] = {{"no such scene", Dump(), "1-6", Filled(40)},
               {"no camera", noCamera, "1-5", Filled(40)},
               {"shots of two sizes", Dump(), "1-5", small},
               {"not a dump", json::array({1, 2}), "1-5", Filled(40)}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_TRUE(stagetool::MeasureContrast(c.dump, c.scene, c.seen, Filled(40), error).empty()) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

// The backdrop shot switches off what draws a shape, and only that: a piece made of
// blocks keeps its own object (and its rules) while its blocks go dark.
TEST(Contrast, TheBackdropStageHasNoShapes) {
  json stage = {{"objects",
                 {Object("Ball A", {0, 0, 0}, {1, 1, 1}, {{{"type", "MeshRenderer"}}}),
                  {{"name", "Bricks"},
                   {"active", true},
                   {"components", {{{"type", "Landmark"}}}},
                   {"children", {Object("Brick", {0, 0, 0}, {1, 1, 1}, {{{"type", "MeshRenderer"}}})}}},
                  Object("Stage", {0, 0, 0}, {1, 1, 1}, {{{"type", "InGameManager"}}})}}};
  const json out = stagetool::WithoutShapes(stage);
  EXPECT_FALSE(out["objects"][0]["active"].get<bool>());
  EXPECT_TRUE(out["objects"][1]["active"].get<bool>());
  EXPECT_FALSE(out["objects"][1]["children"][0]["active"].get<bool>());
  EXPECT_TRUE(out["objects"][2]["active"].get<bool>());
}

}  // namespace
