#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "app/log_capture.h"
#include "platform/draw2d.h"
#include "platform/sdl/offscreen.h"
#include "support/table_rows.h"

namespace {

using engine::Color;
using engine::Vector3;
using test::OffscreenScene;
using test::Pixel;

bool IsBlack(Pixel p) { return p.r == 0 && p.g == 0 && p.b == 0; }

engine::GameObject& AddSphere(engine::Engine& e, Vector3 at, Color color, int layer = 0) {
  engine::GameObject& go = e.CreateObject("Ball");
  go.transform().SetPosition(at);
  go.SetLayer(layer);
  auto& mesh = go.AddComponent<engine::MeshRenderer>();
  mesh.shape = engine::MeshShape::Sphere;
  mesh.color = color;
  return go;
}

struct SphereCase {
  const char* label;
  int width, height;
  Vector3 camera;
  Vector3 euler;
  float fov;
  float aspect;  // 0: follow the window
  Vector3 sphere;
};

class SphereAtWorldPoint : public testing::TestWithParam<SphereCase> {};

// What the player sees under a pixel is what screen-to-world gives for that pixel: the
// sphere's colour shows exactly where the camera maps the sphere's centre, for any window
// and camera.
TEST_P(SphereAtWorldPoint, ShowsItsColourWhereTheCameraMapsIt) {
  const SphereCase& c = GetParam();
  OffscreenScene scene(c.width, c.height);
  ASSERT_TRUE(scene.ok());
  engine::Camera& cam = scene.AddCamera(c.camera, c.euler, c.fov);
  if (c.aspect > 0) cam.SetAspect(c.aspect);
  AddSphere(scene.engine(), c.sphere, Color{1, 0, 0, 1});
  scene.Render();

  Vector3 screen = cam.WorldToScreenPoint(c.sphere);
  ASSERT_GT(screen.x, 0);
  ASSERT_LT(screen.x, c.width);
  ASSERT_GT(screen.y, 0);
  ASSERT_LT(screen.y, c.height);
  Pixel centre = scene.At(static_cast<int>(screen.x), static_cast<int>(screen.y));
  EXPECT_GT(centre.r, 150) << c.label;
  EXPECT_LT(centre.g, 20) << c.label;
  EXPECT_LT(centre.b, 20) << c.label;

  Vector3 back = cam.ScreenToWorldPoint(screen);
  EXPECT_NEAR(back.x, c.sphere.x, 1e-3f);
  EXPECT_NEAR(back.y, c.sphere.y, 1e-3f);
  EXPECT_NEAR(back.z, c.sphere.z, 1e-3f);

  // Three radii to the side is background again.
  Vector3 edge = cam.WorldToScreenPoint(c.sphere + cam.transform().right() * 1.5f);
  ASSERT_GT(edge.x, 0);
  ASSERT_LT(edge.x, c.width);
  EXPECT_TRUE(IsBlack(scene.At(static_cast<int>(edge.x), static_cast<int>(edge.y)))) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    WindowsAndCameras, SphereAtWorldPoint,
    testing::Values(SphereCase{"centre", 1280, 720, {0, 0, -10}, {}, 60, 0, {0, 0, 0}},
                    SphereCase{"offset", 1280, 720, {0, 0, -10}, {}, 60, 0, {3, -2, 0}},
                    SphereCase{"portrait", 540, 960, {1, 2, -14}, {}, 60, 0, {-1.5f, 4, 0}},
                    SphereCase{"narrow_fov", 600, 600, {0, 0, -20}, {}, 30, 0, {2, 2, 0}},
                    SphereCase{"turned", 800, 600, {0, 0, -10}, {0, 10, 0}, 60, 0, {1.5f, 0, 0}},
                    SphereCase{"stretched_16x9_on_4x3", 800, 600, {0, 0, -10}, {}, 60, 16.0f / 9, {4, 1.5f, 0}}),
    test::ByLabel());

TEST(Render, WorldRightAndUpAreScreenRightAndUp) {
  OffscreenScene scene(640, 360);
  ASSERT_TRUE(scene.ok());
  scene.AddCamera({0, 0, -10});
  AddSphere(scene.engine(), {3, 2, 0}, Color{0, 0, 1, 1});
  scene.Render();
  int brightRight = 0, brightLeft = 0;
  for (int y = 180; y < 360; ++y)
    for (int x = 0; x < 640; ++x) (x > 320 ? brightRight : brightLeft) += scene.At(x, y).b > 100;
  EXPECT_GT(brightRight, 100);
  EXPECT_EQ(brightLeft, 0);
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_TRUE(IsBlack(scene.At(x, y))) << x << "," << y;
}

TEST(Render, CullingMaskLeavesOutOtherLayers) {
  OffscreenScene scene(320, 240);
  ASSERT_TRUE(scene.ok());
  engine::Camera& cam = scene.AddCamera({0, 0, -10});
  cam.cullingMask = ~(1 << engine::layers::kPlayerFire);
  AddSphere(scene.engine(), {0, 0, 0}, Color{1, 1, 1, 1}, engine::layers::kPlayerFire);
  scene.Render();
  EXPECT_TRUE(IsBlack(scene.At(160, 120)));
}

// A stage over the menus: the second camera draws over the first without clearing its
// picture, each seeing only its own layers.
TEST(Render, CamerasDrawInDepthOrderOverEachOther) {
  OffscreenScene scene(400, 400);
  ASSERT_TRUE(scene.ok());
  engine::Camera& over = scene.AddCamera({0, 0, -10});
  over.depth = 1;
  over.clearColor = false;
  over.cullingMask = 1 << engine::layers::kPlayerFire;
  engine::Camera& under = scene.AddCamera({0, 0, -10});
  under.backgroundColor = Color{0, 0, 1, 1};
  under.cullingMask = 1 << engine::layers::kDefault;
  AddSphere(scene.engine(), {-2, 0, 0}, Color{1, 0, 0, 1}, engine::layers::kDefault);
  AddSphere(scene.engine(), {2, 0, 0}, Color{0, 1, 0, 1}, engine::layers::kPlayerFire);
  AddSphere(scene.engine(), {0, 2, 0}, Color{1, 1, 1, 1}, engine::layers::kUI);  // neither camera's
  scene.Render();
  auto at = [&](Vector3 world) {
    Vector3 s = under.WorldToScreenPoint(world);
    return scene.At(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  EXPECT_GT(at({-2, 0, 0}).r, 150);
  EXPECT_GT(at({2, 0, 0}).g, 150);
  Pixel background = at({0, 2, 0});
  EXPECT_EQ(background.b, 255);
  EXPECT_EQ(background.r, 0);
}

// The aim line fades from its start colour to a transparent end: the brightness along it
// falls steadily from full to nothing.
TEST(Render, PolylineFadesFromOpaqueToTransparent) {
  OffscreenScene scene(800, 400);
  ASSERT_TRUE(scene.ok());
  engine::Camera& cam = scene.AddCamera({0, 0, -10});
  auto& line = scene.engine().CreateObject("Aim").AddComponent<engine::LineRenderer>();
  std::vector<Vector3> points;
  for (int i = 0; i <= 80; ++i) points.push_back({-6 + 12.0f * i / 80, 0, 0});
  line.SetPositions(points);
  line.startWidth = line.endWidth = 0.4f;
  line.startColor = Color{0, 1, 0, 1};
  line.endColor = Color{0, 1, 0, 0};
  scene.Render();

  auto greenAt = [&](float worldX) {
    Vector3 s = cam.WorldToScreenPoint({worldX, 0, 0});
    return scene.At(static_cast<int>(s.x), static_cast<int>(s.y)).g;
  };
  EXPECT_GT(greenAt(-5.9f), 240);
  EXPECT_NEAR(greenAt(0), 128, 12);
  EXPECT_LT(greenAt(5.9f), 10);
  int previous = 256;
  for (float x = -5.5f; x < 6; x += 0.5f) {
    int g = greenAt(x);
    EXPECT_LT(g, previous) << "at x = " << x;
    previous = g;
  }
  // Width: 0.4 units is about 0.4 / (10 tan 30°) * 200 = 14 pixels across.
  Vector3 mid = cam.WorldToScreenPoint({0, 0, 0});
  EXPECT_GT(scene.At(static_cast<int>(mid.x), static_cast<int>(mid.y) + 5).g, 100);
  EXPECT_EQ(scene.At(static_cast<int>(mid.x), static_cast<int>(mid.y) + 10).g, 0);
}

struct TextCase {
  engine::draw::Align align;
  float expectedCentreX;  // reference units: where the ink's centre should sit
};

class TextPlacement : public testing::TestWithParam<TextCase> {};

// Text is drawn where the UI asked, aligned in its box, scaled from the 1080-high canvas
// to the window.
TEST_P(TextPlacement, InkSitsInItsBoxAtItsAlignment) {
  OffscreenScene scene(1280, 720);
  ASSERT_TRUE(scene.ok());
  engine::draw::Text t;
  t.text = "Perfect";
  t.rect = {300, 400, 1200, 150};
  t.size = 100;
  t.color = Color::White();
  t.align = GetParam().align;
  engine::draw::UiDrawList().Add(t);
  scene.Render();

  const float scale = 720.0f / 1080;
  const float width = engine::draw::MeasureText(t.text, t.size);
  long ink = 0, outside = 0;
  double sumX = 0;
  for (int y = 0; y < 720; ++y) {
    for (int x = 0; x < 1280; ++x) {
      Pixel p = scene.At(x, y);
      if (p.r < 128) continue;
      float rx = (x + 0.5f) / scale, ry = (y + 0.5f) / scale;
      if (t.rect.Contains({rx, ry})) {
        ++ink;
        sumX += rx;
      } else {
        ++outside;
      }
    }
  }
  EXPECT_GT(ink, 2000);
  EXPECT_EQ(outside, 0);
  EXPECT_NEAR(sumX / ink, GetParam().expectedCentreX, width * 0.1f);
}

INSTANTIATE_TEST_SUITE_P(
    Alignments, TextPlacement,
    testing::Values(TextCase{engine::draw::Align::Left, 300 + engine::draw::MeasureText("Perfect", 100) / 2},
                    TextCase{engine::draw::Align::Center, 900},
                    TextCase{engine::draw::Align::Right, 1500 - engine::draw::MeasureText("Perfect", 100) / 2}));

TEST(Render, UiQuadsDrawOverTheSceneInOrderTintedAndTurned) {
  OffscreenScene scene(960, 540);
  ASSERT_TRUE(scene.ok());
  scene.AddCamera({0, 0, -10});
  AddSphere(scene.engine(), {0, 0, 0}, Color{1, 0, 0, 1});
  engine::draw::PictureId half = engine::draw::RegisterPicture(
      "test/half", 2, 1, {255, 255, 255, 255, 255, 255, 255, 0});  // left texel opaque, right clear
  auto& list = engine::draw::UiDrawList();
  // A blue square over the sphere, then a green one turned by 45 degrees on top of it.
  list.Add(engine::draw::Quad{{860, 440, 200, 200}, Color{0, 0, 1, 1}, 0, 0});
  list.Add(engine::draw::Quad{{910, 490, 100, 100}, Color{0, 1, 0, 1}, 0, 45});
  // A tinted picture: only its left half shows.
  list.Add(engine::draw::Quad{{100, 100, 400, 200}, Color{1, 1, 0, 1}, half, 0});
  scene.Render();

  const float s = 540.0f / 1080;
  auto at = [&](float rx, float ry) { return scene.At(static_cast<int>(rx * s), static_cast<int>(ry * s)); };
  Pixel centre = at(960, 540);
  EXPECT_EQ(centre.g, 255);
  EXPECT_EQ(centre.r, 0);
  Pixel square = at(870, 450);  // inside the blue square, outside the turned green one
  EXPECT_EQ(square.b, 255);
  EXPECT_EQ(square.g, 0);
  Pixel diamondTip = at(960, 540 + 62);  // a turned square reaches 70.7 up from its centre
  EXPECT_EQ(diamondTip.g, 255);
  Pixel unturnedCorner = at(915, 495);  // a corner of the square before turning
  EXPECT_EQ(unturnedCorner.g, 0);
  EXPECT_EQ(unturnedCorner.b, 255);
  Pixel pictureLeft = at(150, 200), pictureRight = at(450, 200);
  EXPECT_EQ(pictureLeft.r, 255);
  EXPECT_EQ(pictureLeft.g, 255);
  EXPECT_EQ(pictureLeft.b, 0);
  EXPECT_TRUE(IsBlack(pictureRight));
}

// A camera's clear colour shows wherever its background does not hide it: the colour is
// left uncleared only under an opaque quad over the whole screen.
struct BackgroundCase {
  const char* label;
  engine::draw::Quad quad;
  Pixel left, right;  // at an eighth and seven eighths across the middle row
};

void PrintTo(const BackgroundCase& c, std::ostream* os) { *os << c.label; }

class BackgroundOverClearColour : public ::testing::TestWithParam<BackgroundCase> {};

TEST_P(BackgroundOverClearColour, ShowsWhatIsNotHidden) {
  const BackgroundCase& c = GetParam();
  OffscreenScene scene(320, 180);
  ASSERT_TRUE(scene.ok());
  scene.AddCamera({0, 0, -10}).backgroundColor = Color{0, 0, 1, 1};
  engine::draw::UiBackgroundList().Add(c.quad);
  scene.Render();
  engine::draw::UiBackgroundList().Clear();
  for (auto [x, expected] : {std::pair{40, c.left}, std::pair{280, c.right}}) {
    const Pixel p = scene.At(x, 90);
    EXPECT_NEAR(p.r, expected.r, 2) << "x " << x;
    EXPECT_NEAR(p.b, expected.b, 2) << "x " << x;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackgroundOverClearColour,
    ::testing::Values(
        BackgroundCase{"OpaqueOverAll", {{0, 0, 1920, 1080}, Color{1, 0, 0, 1}}, {255, 0, 0, 255}, {255, 0, 0, 255}},
        BackgroundCase{"HalfSeeThroughOverAll",
                       {{0, 0, 1920, 1080}, Color{1, 0, 0, 0.5f}},
                       {128, 0, 127, 255},
                       {128, 0, 127, 255}},
        BackgroundCase{
            "OpaqueOverTheLeftHalf", {{0, 0, 960, 1080}, Color{1, 0, 0, 1}}, {255, 0, 0, 255}, {0, 0, 255, 255}},
        BackgroundCase{
            "OpaqueButTurned", {{0, 0, 1920, 1080}, Color{1, 0, 0, 1}, 0, 90}, {0, 0, 255, 255}, {0, 0, 255, 255}}),
    test::ByLabel());

// A frame picture keeps its border pixels at their size however far the quad stretches:
// a picture of red, green and blue thirds with a border of one third shows thin red and
// blue ends on a long quad, and green everywhere between.
TEST(Render, FramePicturesKeepTheirBorders) {
  OffscreenScene scene(960, 540);
  ASSERT_TRUE(scene.ok());
  std::vector<std::uint8_t> thirds;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(x < 20 ? 255 : 0),
                                   static_cast<std::uint8_t>(x >= 20 && x < 40 ? 255 : 0),
                                   static_cast<std::uint8_t>(x >= 40 ? 255 : 0)};
      thirds.insert(thirds.end(), {rgb[0], rgb[1], rgb[2], 255});
    }
  engine::draw::PictureId stretched = engine::draw::RegisterPicture("test/thirds", 60, 60, thirds);
  engine::draw::PictureId framed = engine::draw::RegisterPicture("test/thirds_framed", 60, 60, thirds);
  engine::draw::SetPictureBorder(framed, 20);
  auto& list = engine::draw::UiDrawList();
  list.Add(engine::draw::Quad{{100, 700, 1200, 200}, Color::White(), stretched, 0});
  list.Add(engine::draw::Quad{{100, 200, 1200, 200}, Color::White(), framed, 0});
  scene.Render();

  const float s = 540.0f / 1080;
  auto at = [&](float rx, float ry) { return scene.At(static_cast<int>(rx * s), static_cast<int>(ry * s)); };
  EXPECT_EQ(at(150, 800).r, 255);  // a third of the plain quad is red
  EXPECT_EQ(at(150, 300).g, 255);  // past the 20-pixel border the frame is green
  EXPECT_EQ(at(106, 300).r, 255);  // within its border, red
  EXPECT_EQ(at(1294, 300).b, 255);
  EXPECT_EQ(at(700, 300).g, 255);
}

// A turned square's edges: pure black or white pixels only without multisampling, shades
// of grey along the edge with it.
struct SamplesCase {
  const char* label;
  int samples;
  bool onCpu;
};
void PrintTo(const SamplesCase& c, std::ostream* os) { *os << c.label; }
class Multisampling : public ::testing::TestWithParam<SamplesCase> {};

// A disc drawn with smooth edges has grey pixels around it; without, only black and white.
// A window that asks for samples but not on the processor gets them only on a graphics card.
TEST_P(Multisampling, SmoothsEdgesWhenAskedAndAffordable) {
  const SamplesCase& c = GetParam();
  app::LogCapture log;
  OffscreenScene scene(200, 200, false, c.samples, c.onCpu);
  ASSERT_TRUE(scene.ok());
  const bool smooth = c.samples > 0 && (c.onCpu || !engine::sdl::GlRenderer::DrawsOnTheCpu());
  engine::draw::UiDrawList().Add(engine::draw::Quad{{300, 300, 480, 480}, Color::White(), 0, 30});
  scene.Render();
  int grey = 0, white = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      int r = scene.At(x, y).r;
      grey += r > 0 && r < 255;
      white += r == 255;
    }
  EXPECT_GT(white, 5000);
  if (smooth) {
    EXPECT_GT(grey, 200);
  } else {
    EXPECT_EQ(grey, 0);
  }
  EXPECT_EQ(log.Contains("edges are not multisampled"), c.samples > 0 && !smooth);
}

INSTANTIATE_TEST_SUITE_P(Cases, Multisampling,
                         ::testing::Values(SamplesCase{"None", 0, true}, SamplesCase{"Four", 4, true},
                                           SamplesCase{"FourOnlyOnAGraphicsCard", 4, false},
                                           SamplesCase{"NoneAskedNoneDeclined", 0, false}),
                         test::ByLabel());

TEST(Render, ScreenshotHoldsTheLastFrame) {
  OffscreenScene scene(320, 200);
  ASSERT_TRUE(scene.ok());
  scene.AddCamera({0, 0, -10});
  AddSphere(scene.engine(), {1, 0, 0}, Color{0, 1, 1, 1});
  scene.Render();
  std::filesystem::path file = std::filesystem::path(TWINORBS_BINARY_DIR) / "render_test_screenshot.png";
  ASSERT_TRUE(scene.renderer().SavePng(file));
  int w = 0, h = 0, channels = 0;
  unsigned char* png = stbi_load(file.c_str(), &w, &h, &channels, 4);
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  const auto& frame = scene.pixels();
  std::size_t differing = 0;
  for (std::size_t i = 0; i < frame.size(); i += 4)
    for (int c = 0; c < 3; ++c) differing += png[i + c] != frame[i + c];
  EXPECT_EQ(differing, 0u);
  EXPECT_EQ(png[3], 255);
  stbi_image_free(png);
  std::filesystem::remove(file);
}

TEST(Render, ScreenshotBeforeAnyFrameIsRefused) {
  OffscreenScene scene(64, 64);
  ASSERT_TRUE(scene.ok());
  EXPECT_FALSE(scene.renderer().SavePng(std::filesystem::path(TWINORBS_BINARY_DIR) / "never.png"));
}

// What a phone has: the same shaders build as GLSL ES 3.00 and draw the same picture.
TEST(Render, DrawsTheSameOnAnEsContext) {
  OffscreenScene scene(320, 240, /*gles=*/true);
  ASSERT_TRUE(scene.ok());
  engine::Camera& cam = scene.AddCamera({0, 0, -10});
  AddSphere(scene.engine(), {1, 1, 0}, Color{1, 0, 0, 1});
  engine::draw::Text t;
  t.text = "Stage 1";
  t.rect = {0, 0, 600, 200};
  t.size = 80;
  t.color = Color::White();
  engine::draw::UiDrawList().Add(t);
  scene.Render();
  Vector3 s = cam.WorldToScreenPoint({1, 1, 0});
  EXPECT_GT(scene.At(static_cast<int>(s.x), static_cast<int>(s.y)).r, 150);
  int ink = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 180; ++x) ink += scene.At(x, y).g > 128;
  EXPECT_GT(ink, 100);
}

}  // namespace
