// A frame drawn in parts over the last one shows exactly what the whole frame would: the
// same menu-like frames are drawn once in parts and once whole, and compared pixel for pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw2d.h"
#include "platform/sdl/offscreen.h"

namespace {

using engine::Color;
using engine::draw::Quad;
using engine::draw::Text;
using engine::sdl::PixelBox;

// One sixth of the 1920 x 1080 units in which Lay() places its items, so a disc of 120 units is
// about 20 pixels wide.
constexpr int kWidth = 320, kHeight = 180;

// What each frame of the sequence changes. The lists hold: the backdrop (background list),
// drifting discs, a turning square, a label, and sometimes a square pushed in among them.
struct Step {
  const char* what;
  bool backdrop = true;
  int drift = 0;   // how far the discs have drifted
  float turn = 0;  // degrees of the turning square
  std::string label = "Stage 1";
  bool pushedIn = false;   // a square drawn between the discs
  int pictureVersion = 0;  // the disc picture, replaced under its id
  Color clear = Color::Black();
  bool ball = false;  // a sphere of the 3D scene in view
};

// Built once and shared, so that step i means the same frame in every run and in the comparisons.
const std::vector<Step>& Steps() {
  static const std::vector<Step> steps = [] {
    std::vector<Step> s;
    // Starts each step as a copy of the one before, so a change lasts until a later step undoes
    // it: "it left" still has a drift of 44. The returned reference holds only until the next
    // push_back, so it is used at once.
    auto next = [&](const char* what) -> Step& {
      s.push_back(s.empty() ? Step{} : s.back());
      s.back().what = what;
      return s.back();
    };
    // The texts are more than messages: AreSmallWhereLittleChanged picks its limits by them, and a
    // reworded step would drop out of its checks unnoticed.
    next("first frame");
    next("nothing changed");
    next("the discs drifted").drift = 3;
    next("they drifted again").drift = 40;
    next("the square turned").turn = 30;
    next("the label grew").label = "Stage 12";
    next("a square pushed in among the discs").pushedIn = true;
    next("the discs drifted under it").drift = 44;
    next("it left").pushedIn = false;
    next("the disc picture was replaced").pictureVersion = 1;
    next("the label shrank").label = "S";
    next("the backdrop went").backdrop = false;
    next("the clear colour changed").clear = Color{0, 0, 0.5f, 1};
    next("the backdrop is back").backdrop = true;
    next("a ball came into view").ball = true;
    next("it moved with the discs").drift = 50;
    next("it left the view").ball = false;
    next("nothing changed again");
    return s;
  }();
  return steps;
}

// Both versions are registered under one name. The disc items in the lists then stay the same
// while their pixels change, a change that comparing rects and colours alone would miss.
engine::draw::PictureId DiscPicture(int version) {
  std::vector<std::uint8_t> disc = engine::draw::MakeDisc(32);
  if (version > 0)
    for (std::size_t i = 0; i < disc.size(); i += 4) disc[i + 1] = 40;  // a redder disc
  return engine::draw::RegisterPicture("test/drifting-disc", 32, 32, std::move(disc));
}

// Clears and refills both lists for every step, even an unchanged one, so "nothing changed" has to
// be found by comparing the items.
void Lay(const Step& step, engine::draw::PictureId gradient, engine::draw::PictureId disc) {
  auto& background = engine::draw::UiBackgroundList();
  auto& ui = engine::draw::UiDrawList();
  background.Clear();
  ui.Clear();
  if (step.backdrop) background.Add(Quad{{0, 0, 1920, 1080}, Color::White(), gradient, 0});
  for (int i = 0; i < 4; ++i) {
    // Odd discs drift right, even ones left, and all of them down: at a drift of 3, disc 0 goes
    // from (200, 300) to (197, 303) and disc 1 from (600, 420) to (603, 423).
    const float x = 200.0f + 400 * i + step.drift * (i % 2 ? 1 : -1), y = 300.0f + 120 * i + step.drift;
    ui.Add(Quad{{x, y, 120, 120}, Color{1, 1, 1, 0.6f}, disc, 0});
    // Added after disc 1, so it covers part of that disc and moves every later item up one place
    // in the order. At a drift of 40 disc 1 spans 640 to 760 by 460 to 580, the square 500 to 800
    // by 350 to 550.
    if (i == 1 && step.pushedIn) ui.Add(Quad{{500, 350, 300, 200}, Color{0, 0.6f, 0.2f, 1}, 0, 0});
  }
  ui.Add(Quad{{1300, 200, 300, 300}, Color{0.9f, 0.5f, 0.1f, 1}, 0, step.turn});
  Text label;
  label.text = step.label;
  label.rect = {100, 900, 800, 120};
  label.size = 90;
  label.color = Color::White();
  label.align = engine::draw::Align::Left;
  ui.Add(label);
}

// Both lists hold one entry per step, or nothing at all if no offscreen surface could be made.
struct Played {
  std::vector<std::vector<std::uint8_t>> frames;
  std::vector<std::vector<PixelBox>> parts;
};

Played Play(bool changedPartsOnly) {
  Played played;
  test::OffscreenScene scene(kWidth, kHeight, false, 0, true, changedPartsOnly);
  if (!scene.ok()) return played;
  engine::Camera& camera = scene.AddCamera({0, 0, -10});
  const engine::draw::PictureId gradient = engine::draw::RegisterPicture(
      "test/backdrop", 8, 64,
      engine::draw::MakeVerticalGradient(8, 64, Color{0.9f, 0.6f, 0.3f, 1}, Color{0.2f, 0.1f, 0, 1}));
  engine::GameObject* ball = nullptr;
  // Matches no step's version, so the first step always registers the disc.
  int version = -1;
  engine::draw::PictureId disc = 0;
  for (const Step& step : Steps()) {
    if (step.pictureVersion != version) disc = DiscPicture(version = step.pictureVersion);
    camera.backgroundColor = step.clear;
    // Made only at the first step that shows it, and from then on hidden with SetActive rather
    // than destroyed. Its x follows the drift: 44 gives 2.2, and 50 gives 2.5.
    if (step.ball && !ball) {
      ball = &scene.engine().CreateObject("Ball");
      auto& mesh = ball->AddComponent<engine::MeshRenderer>();
      mesh.shape = engine::MeshShape::Sphere;
      mesh.color = Color{0.2f, 0.8f, 1, 1};
    }
    if (ball) {
      ball->transform().SetPosition({step.drift * 0.05f, 0, 0});
      ball->SetActive(step.ball);
    }
    Lay(step, gradient, disc);
    scene.Render();
    played.frames.push_back(scene.pixels());
    played.parts.push_back(scene.renderer().lastParts());
  }
  return played;
}

// Counts pixels whose first three bytes differ and ignores the fourth. Buffers of unequal size
// give the sum of their sizes, which is never 0, so they cannot pass as equal.
std::size_t Differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) return a.size() + b.size();
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size(); i += 4) n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
  return n;
}

TEST(ChangedParts, ShowWhatTheWholeFrameShows) {
  const Played whole = Play(false);
  const Played inParts = Play(true);
  ASSERT_EQ(whole.frames.size(), Steps().size()) << "no offscreen surface";
  ASSERT_EQ(inParts.frames.size(), Steps().size());
  const PixelBox frame{0, 0, kWidth, kHeight};
  for (std::size_t i = 0; i < Steps().size(); ++i) {
    // Shows that the reference run really drew whole frames, also for the steps where nothing
    // changed.
    EXPECT_EQ(whole.parts[i], std::vector<PixelBox>{frame}) << "drawing whole frames: " << Steps()[i].what;
    EXPECT_EQ(Differing(whole.frames[i], inParts.frames[i]), 0u) << "pixels differ after: " << Steps()[i].what;
  }
}

// The point of it: a frame where little changed draws little.
TEST(ChangedParts, AreSmallWhereLittleChanged) {
  const Played played = Play(true);
  ASSERT_EQ(played.frames.size(), Steps().size()) << "no offscreen surface";
  for (std::size_t i = 0; i < Steps().size(); ++i) {
    const std::string what = Steps()[i].what;
    long long drawn = 0;
    // Overlapping parts would count twice, so this is the drawing done rather than the area
    // covered.
    for (const PixelBox& p : played.parts[i]) drawn += p.area();
    if (what.starts_with("nothing changed")) {
      EXPECT_EQ(drawn, 0) << what;
    } else if (what == "the label grew" || what == "the square turned" || what == "the discs drifted") {
      EXPECT_GT(drawn, 0) << what;
      // A quarter of the frame is 14400 pixels. The square is about 50 pixels wide, and about 68
      // across its bounds when turned by 30 degrees, so even those bounds stay below 5000.
      EXPECT_LT(drawn, kWidth * kHeight / 4) << what;
    } else if (what == "a ball came into view" || what == "it left the view" || what == "the clear colour changed") {
      EXPECT_EQ(drawn, kWidth * kHeight) << what << ": the 3D scene and the clearing are drawn whole";
    }
  }
}

}  // namespace
