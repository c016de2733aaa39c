// A frame drawn in parts over the last one shows exactly what the whole frame would: the
// same frames (menu-like, then play-like: pieces, a ball, an aim line, sparks) are drawn
// once in parts and once whole, and compared pixel for pixel.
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
  // Play: the stage's pieces (a solid box with a cue, a turned one, a see-through one, a
  // cylinder), where the ball rolls, its glow, the aim line's bend, sparks, the camera.
  bool pieces = false;
  float roll = 0;
  float glow = 0;
  float cueSpeed = 0;  // the cue flows with the game's time
  bool seeThroughPiece = false;
  int aim = 0;  // 0: no line, else its bend
  bool sparks = false;
  float cameraX = 0;
};

const std::vector<Step>& Steps() {
  static const std::vector<Step> steps = [] {
    std::vector<Step> s;
    auto next = [&](const char* what) -> Step& {
      s.push_back(s.empty() ? Step{} : s.back());
      s.back().what = what;
      return s.back();
    };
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
    next("the stage's pieces came into view").pieces = true;
    next("the ball is back among them").ball = true;
    next("the ball rolled").roll = 0.4f;
    next("it rolled behind a piece").roll = 2.2f;
    next("an aim line was drawn").aim = 1;
    next("the aim line bent").aim = 2;
    next("sparks flew").sparks = true;
    next("the sparks faded");
    next("they went").sparks = false;
    next("the aim line went").aim = 0;
    next("the ball's glow grew").glow = 0.6f;
    next("a piece's cue began to flow").cueSpeed = 1.5f;
    next("only the flowing cue changed");
    next("a piece turned see-through").seeThroughPiece = true;
    next("the camera moved").cameraX = 0.5f;
    next("the camera stood still again");
    next("the pieces went").pieces = false;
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

engine::GameObject& AddPieces(engine::Engine& e, std::vector<engine::MeshRenderer*>& meshes) {
  engine::GameObject& stage = e.CreateObject("Pieces");
  struct Piece {
    const char* name;
    engine::MeshShape shape;
    engine::Vector3 at, euler, scale;
    Color color;
    engine::MeshCue cue;
  };
  const Piece pieces[] = {
      {"Wall",
       engine::MeshShape::Box,
       {-2, -2, 0},
       {},
       {3, 0.5f, 1},
       Color{0.8f, 0.3f, 0.3f, 1},
       engine::MeshCue::Arrows},
      {"Turned",
       engine::MeshShape::Box,
       {2.5f, -1, 0},
       {0, 0, 30},
       {2, 0.4f, 1},
       Color{0.3f, 0.8f, 0.4f, 1},
       engine::MeshCue::None},
      {"Glass",
       engine::MeshShape::Box,
       {2, 0.2f, -0.5f},
       {},
       {1, 1, 1},
       Color{0.3f, 0.4f, 0.9f, 1},
       engine::MeshCue::None},
      {"Post",
       engine::MeshShape::Cylinder,
       {-3.5f, 1, 1},
       {90, 0, 0},
       {0.6f, 0.8f, 0.6f},
       Color{0.9f, 0.9f, 0.3f, 1},
       engine::MeshCue::None},
  };
  for (const Piece& p : pieces) {
    engine::GameObject& go = e.CreateObject(p.name);
    go.transform().SetParent(&stage.transform());
    go.transform().SetPosition(p.at);
    go.transform().SetLocalEulerAngles(p.euler);
    go.transform().SetLocalScale(p.scale);
    auto& mesh = go.AddComponent<engine::MeshRenderer>();
    mesh.shape = p.shape;
    mesh.color = p.color;
    mesh.cue = p.cue;
    mesh.cueColor = Color{1, 1, 1, 0.7f};
    mesh.rimColor = Color{0, 0, 0, p.cue == engine::MeshCue::None ? 0.0f : 0.5f};
    meshes.push_back(&mesh);
  }
  return stage;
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
  engine::GameObject* pieces = nullptr;
  std::vector<engine::MeshRenderer*> pieceMeshes;
  engine::GameObject* aim = nullptr;
  engine::GameObject* sparks = nullptr;
  int version = -1;
  engine::draw::PictureId disc = 0;
  for (const Step& step : Steps()) {
    if (step.pictureVersion != version) disc = DiscPicture(version = step.pictureVersion);
    camera.backgroundColor = step.clear;
    if (step.ball && !ball) {
      ball = &scene.engine().CreateObject("Ball");
      auto& mesh = ball->AddComponent<engine::MeshRenderer>();
      mesh.shape = engine::MeshShape::Sphere;
      mesh.color = Color{0.2f, 0.8f, 1, 1};
    }
    if (ball) {
      ball->transform().SetPosition({step.drift * 0.05f + step.roll, 0, 0});
      ball->GetComponent<engine::MeshRenderer>()->glow = step.glow;
      ball->SetActive(step.ball);
    }
    if (step.pieces && !pieces) pieces = &AddPieces(scene.engine(), pieceMeshes);
    if (pieces) {
      pieces->SetActive(step.pieces);
      for (engine::MeshRenderer* piece : pieceMeshes) {
        if (piece->cue != engine::MeshCue::None) piece->cueSpeed = step.cueSpeed;
        if (piece->gameObject().name() == "Glass") piece->color.a = step.seeThroughPiece ? 0.4f : 1;
      }
    }
    if (step.aim && !aim) {
      aim = &scene.engine().CreateObject("Aim");
      aim->AddComponent<engine::LineRenderer>().startWidth = 0.08f;
    }
    if (aim) {
      aim->SetActive(step.aim != 0);
      aim->GetComponent<engine::LineRenderer>()->SetPositions({{-3, -1, 0}, {-1, 0.5f * step.aim, 0}, {1, -0.4f, 0}});
    }
    if (step.sparks && !sparks) {
      sparks = &scene.engine().CreateObject("Sparks");
      sparks->transform().SetPosition({2, 1, 0});
      sparks->AddComponent<engine::ParticleBurst>().color = Color{1, 0.8f, 0.2f, 1};
    }
    if (sparks) sparks->SetActive(step.sparks);
    camera.transform().SetPosition({step.cameraX, 0, -10});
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
    for (const PixelBox& p : played.parts[i]) drawn += p.area();
    if (what.starts_with("nothing changed")) {
      EXPECT_EQ(drawn, 0) << what;
    } else if (what == "the label grew" || what == "the square turned" || what == "the discs drifted") {
      EXPECT_GT(drawn, 0) << what;
      EXPECT_LT(drawn, kWidth * kHeight / 4) << what;
    } else if (what == "the ball rolled" || what == "the aim line bent" || what == "a ball came into view" ||
               what == "only the flowing cue changed" || what == "sparks flew" ||
               what == "the camera stood still again") {
      EXPECT_GT(drawn, 0) << what;
      EXPECT_LT(drawn, kWidth * kHeight / 2) << what << ": only the scene's changed draws are drawn again";
    } else if (what == "the camera moved" || what == "the clear colour changed") {
      EXPECT_EQ(drawn, kWidth * kHeight) << what << ": a moved view and a new clearing are drawn whole";
    }
  }
}

}  // namespace
