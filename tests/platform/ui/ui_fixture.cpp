/*
 * Drives an engine by hand for the UI tests. Touches and screen sizes wait in a queue until a
 * stepped frame's input phase applies them, and log lines collect in a sink the tests can read.
 * Nothing queued takes effect before Step runs a frame, so Tap and Drag step after every touch
 * they queue.
 */
#include "ui_fixture.h"

namespace uitest {

class UiFixture::Feeder final : public engine::System {
 public:
  void Input(engine::Engine& e) override {
    // Events queued between two steps all arrive in one frame, in the order they were queued.
    for (const engine::InputEvent& ev : queued) e.input().Apply(ev);
    queued.clear();
  }
  std::vector<engine::InputEvent> queued;
};

class UiFixture::Sink final : public engine::LogSink {
 public:
  void Write(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

UiFixture::UiFixture() : feeder_(std::make_shared<Feeder>()), sink_(std::make_shared<Sink>()) {
  engine::SetLogToStderr(false);
  sinkToken_ = engine::AddLogSink(sink_);
  // The feeder first: the UI reads the input in the same phase.
  e.AddSystem(feeder_);
  ui::Install(e);
}

// The stderr switch is shared by the whole process, so it is put back for the tests that follow.
UiFixture::~UiFixture() { engine::SetLogToStderr(true); }

void UiFixture::Load(const std::string& json) {
  // A refused scene reports the last log line, if there is one. The fatal assertion leaves only
  // Load, not the test that called it.
  ASSERT_TRUE(e.LoadSceneNow("test", json, "(test scene)")) << (sink_->lines.empty() ? "" : sink_->lines.back());
}

engine::GameObject& UiFixture::Object(std::string_view path) {
  for (auto& s : e.scenes())
    if (engine::GameObject* go = s->Find(path)) return *go;
  throw std::runtime_error("no object " + std::string(path));
}

void UiFixture::Touch(engine::TouchPhase phase, Vector2 screen, int finger) {
  engine::InputEvent ev;
  ev.kind = engine::InputEvent::Kind::Touch;
  ev.touch = {finger, screen, phase};
  feeder_->queued.push_back(ev);
}

void UiFixture::SetScreen(int width, int height) {
  engine::InputEvent ev;
  ev.kind = engine::InputEvent::Kind::Screen;
  ev.width = width;
  ev.height = height;
  feeder_->queued.push_back(ev);
}

void UiFixture::Step(int frames) {
  for (int i = 0; i < frames; ++i) e.Frame(kFrame);
}

void UiFixture::Tap(Vector2 screen, int finger) {
  Touch(engine::TouchPhase::Began, screen, finger);
  Step();
  Touch(engine::TouchPhase::Ended, screen, finger);
  Step();
}

void UiFixture::Drag(Vector2 from, Vector2 perFrame, int frames, int finger) {
  Touch(engine::TouchPhase::Began, from, finger);
  Step();
  // From x = 100 with 10 a frame for 3 frames, the moves land on 110, 120 and 130 and the finger
  // lifts at 130. The whole drag takes frames + 2 steps.
  Vector2 at = from;
  for (int i = 0; i < frames; ++i) {
    at += perFrame;
    Touch(engine::TouchPhase::Moved, at, finger);
    Step();
  }
  Touch(engine::TouchPhase::Ended, at, finger);
  Step();
}

const std::vector<std::string>& UiFixture::logLines() const { return sink_->lines; }

std::string CanvasScene(const std::string& children) {
  return R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "RectTransform" }, { "type": "Canvas" } ],
    "children": [ )" +
         children + " ] } ] }";
}

}  // namespace uitest
