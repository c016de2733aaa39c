// One frame of a stage as the player sees it, drawn for real on the software renderer at
// 1280 x 720 through the offscreen driver, with the window's settings: 40 boxes, the two
// balls, two aim lines of 1,000 points and a full menu canvas over it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/draw2d.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/sdl/desktop.h"
#include "platform/sdl/window.h"

namespace {

using engine::Color;
using engine::Vector3;

void BuildStage(engine::Engine& e) {
  engine::GameObject& camera = e.CreateObject("Main Camera");
  camera.transform().SetPosition({0, 0, -22});
  auto& cam = camera.AddComponent<engine::Camera>();
  cam.isMain = true;
  cam.SetAspect(16.0f / 9);
  for (int i = 0; i < 40; ++i) {
    engine::GameObject& piece = e.CreateObject("Piece " + std::to_string(i));
    piece.transform().SetPosition({-14.0f + (i % 10) * 3.1f, -7.0f + (i / 10) * 4.5f, 0});
    piece.transform().SetLocalEulerAngles({0, 0, i * 17.0f});
    piece.transform().SetLocalScale({2.2f, 0.5f, 1});
    auto& mesh = piece.AddComponent<engine::MeshRenderer>();
    mesh.color = Color{0.3f + 0.015f * i, 0.6f, 0.9f - 0.015f * i, 1};
  }
  for (int k = 0; k < 2; ++k) {
    engine::GameObject& ball = e.CreateObject(k ? "Ball B" : "Ball A");
    ball.transform().SetPosition({k ? 6.0f : -6.0f, 1, 0});
    ball.transform().SetLocalScale({0.86f, 0.86f, 0.86f});
    auto& mesh = ball.AddComponent<engine::MeshRenderer>();
    mesh.shape = engine::MeshShape::Sphere;
    mesh.color = k ? Color{0.2f, 0.7f, 1, 1} : Color{1, 0.45f, 0.2f, 1};

    auto& line = e.CreateObject("Aim line").AddComponent<engine::LineRenderer>();
    std::vector<Vector3> points;
    for (int i = 0; i < 1000; ++i) {
      float t = i * 0.02f;
      points.push_back({(k ? 6.0f : -6.0f) + (k ? -t : t), 1 + 3 * std::sin(t * 0.5f), 0});
    }
    line.SetPositions(points);
    line.startWidth = line.endWidth = 0.2f;
    line.startColor = Color{1, 1, 1, 1};
    line.endColor = Color{1, 1, 1, 0};
  }
}

// What the stage select screen puts in the list: background, panel, ten stage buttons with
// numbers and locks, page arrows and dots, a title and the banner strip.
void FillMenuCanvas() {
  namespace draw = engine::draw;
  static const draw::PictureId bg = draw::FindPicture("bg/3"), rounded = draw::FindPicture("ui/rounded"),
                               panel = draw::FindPicture("ui/panel"), lock = draw::FindPicture("icon/lock"),
                               arrowLeft = draw::FindPicture("icon/arrow_left"),
                               arrowRight = draw::FindPicture("icon/arrow_right"), disc = draw::FindPicture("ui/disc"),
                               star = draw::FindPicture("icon/star");
  draw::DrawList& list = draw::UiDrawList();
  list.Clear();
  list.Add(draw::Quad{{0, 0, 1920, 1080}, Color{1, 1, 1, 1}, bg, 0});
  list.Add(draw::Quad{{260, 160, 1400, 760}, Color{1, 1, 1, 0.9f}, panel, 0});
  for (int i = 0; i < 10; ++i) {
    draw::Rect r{360.0f + (i % 5) * 250, 560.0f - (i / 5) * 280, 200, 200};
    list.Add(draw::Quad{r, Color{0.95f, 0.8f, 0.3f, 1}, rounded, 0});
    list.Add(draw::Text{std::to_string(21 + i), r, 72, Color{0.2f, 0.1f, 0, 1}, draw::Align::Center});
    if (i > 6) list.Add(draw::Quad{{r.x + 130, r.y + 10, 60, 60}, Color{1, 1, 1, 1}, lock, 0});
    if (i < 3) list.Add(draw::Quad{{r.x + 10, r.y + 130, 60, 60}, Color{1, 1, 0.4f, 1}, star, 0});
  }
  list.Add(draw::Quad{{120, 470, 120, 120}, Color::White(), arrowLeft, 0});
  list.Add(draw::Quad{{1680, 470, 120, 120}, Color::White(), arrowRight, 0});
  for (int i = 0; i < 10; ++i)
    list.Add(draw::Quad{{760.0f + i * 40, 110, 24, 24}, Color{1, 1, 1, i == 2 ? 1.0f : 0.4f}, disc, 0});
  list.Add(draw::Text{"Select Stage", {0, 940, 1920, 120}, 96, Color::White(), draw::Align::Center});
  list.Add(draw::Quad{{0, 0, 1920, 90}, Color{0, 0, 0, 0.6f}, 0, 0});
  list.Add(draw::Text{
      "Stage 23   Retry : 4   Destroy Count : 12", {40, 0, 1840, 90}, 44, Color::White(), draw::Align::Left});
}

// Processor time of the whole process (every thread), in seconds.
double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The floor of any frame on this renderer: the window cleared and shown, nothing drawn.
double EmptyFrameSeconds(const engine::sdl::Desktop& desktop) {
  const double start = ProcessSeconds();
  desktop.window->MakeCurrent();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  desktop.window->Swap();
  glFinish();
  return ProcessSeconds() - start;
}

// Mesa's software renderer shades on one thread of its own here, not one per core: the
// frame's processor time is then the work it takes, which a busy machine stretches far
// less than the wall time of fifteen threads that wait for cores. Only this window's
// renderer reads it: the games other benchmarks start keep Mesa's default.
engine::sdl::Desktop OpenWindow(engine::Engine& e, bool changedPartsOnly) {
  engine::RegisterRenderComponents();
  engine::draw::RegisterBuiltinPictures();
  engine::sdl::DesktopOptions options;
  options.window.offscreen = true;
  options.window.width = 1280;
  options.window.height = 720;
  options.audio = false;
  options.multisample = 4;  // as the windowed game asks
  options.multisampleOnCpu = false;
  options.changedPartsOnly = changedPartsOnly;
  setenv("LP_NUM_THREADS", "1", 1);
  engine::sdl::Desktop desktop = engine::sdl::AddDesktopSystems(e, options);
  unsetenv("LP_NUM_THREADS");
  return desktop;
}

// Each frame's processor time, and beside it that of an empty frame drawn right after it:
// their ratio (`empty_frames`) says what the frame costs above the floor.
// `move` changes the scene before each frame.
template <class Move>
void TimeFrames(benchmark::State& state, engine::Engine& e, const engine::sdl::Desktop& desktop, Move move) {
  double frames = 0, empties = 0;
  for (auto _ : state) {
    const double start = ProcessSeconds();
    move();
    FillMenuCanvas();
    e.Frame(1.0f / 60);
    glFinish();  // the frame is done when the pixels are, not when the commands are queued
    const double frame = ProcessSeconds() - start;
    state.SetIterationTime(frame);
    frames += frame;
    empties += EmptyFrameSeconds(desktop);
  }
  state.counters["empty_frames"] = empties > 0 ? frames / empties : 0;
  engine::draw::UiDrawList().Clear();
}

// The whole frame drawn, as after a change of view or size.
void BM_RenderFrame(benchmark::State& state) {
  engine::Engine e;
  engine::sdl::Desktop desktop = OpenWindow(e, false);
  if (!desktop) {
    state.SkipWithError("no offscreen window (SDL offscreen driver with EGL needed)");
    return;
  }
  BuildStage(e);
  FillMenuCanvas();
  e.Frame(1.0f / 60);  // textures are made on first use
  TimeFrames(state, e, desktop, [] {});
}
BENCHMARK(BM_RenderFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A frame of play: one ball flies across the stage, everything else stands still, drawn
// in the parts that changed.
void BM_RenderPlayFrame(benchmark::State& state) {
  engine::Engine e;
  engine::sdl::Desktop desktop = OpenWindow(e, true);
  if (!desktop) {
    state.SkipWithError("no offscreen window (SDL offscreen driver with EGL needed)");
    return;
  }
  BuildStage(e);
  FillMenuCanvas();
  e.Frame(1.0f / 60);
  engine::Transform& ball = e.Find("Ball A")->transform();
  int step = 0;
  TimeFrames(state, e, desktop, [&] {
    const float t = static_cast<float>(step++ % 240) / 240;
    ball.SetPosition({-12 + 24 * t, 1 + 4 * std::sin(t * 6.28f), -1});
  });
}
BENCHMARK(BM_RenderPlayFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
