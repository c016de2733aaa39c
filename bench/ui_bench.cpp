/*
 * Measures the processor time of one UI frame on a canvas the size of the stage select screen
 * while a touch keeps scrolling it. The scene is built as JSON text and loaded into an engine that
 * has the UI installed. A small input system then moves one held touch a step per frame, so each
 * timed frame has fresh input to handle before its draw list is filled.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace {

// Ten full-screen pages of ten labelled buttons in a paging scroll view, as the stage
// select screen has them, plus a backdrop per page.
std::string StageSelectLikeCanvas() {
  std::string pages;
  for (int p = 0; p < 10; ++p) {
    std::string buttons;
    for (int b = 0; b < 10; ++b) {
      if (b) buttons += ", ";
      // Two rows of five, 300 apart: button 7 on page 2 sits at x = -600 + 300 * 2 = 0, y = -150,
      // and its label reads 2 * 10 + 7 + 1 = 28.
      buttons +=
          R"({ "name": "B)" + std::to_string(b) +
          R"(", "components": [ { "type": "RectTransform", "sizeDelta": [200, 200],
          "anchoredPosition": [)" +
          std::to_string(-600 + 300 * (b % 5)) + ", " + std::to_string(b < 5 ? 150 : -150) +
          R"(] }, { "type": "Image", "picture": "ui/rounded" }, { "type": "Button" } ], "children": [ { "name": "Label",
          "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
          { "type": "Text", "text": ")" +
          std::to_string(p * 10 + b + 1) + R"(" } ] } ] })";
    }
    if (p) pages += ", ";
    pages += R"({ "name": "P)" + std::to_string(p) + R"(", "components": [ { "type": "RectTransform" } ], "children": [
        { "name": "Backdrop", "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
          "sizeDelta": [0, 0] }, { "type": "Image", "raycastTarget": false } ] }, )" +
             buttons + " ] }";
  }
  return R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "RectTransform" }, { "type": "Canvas" } ],
      "children": [ { "name": "View", "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
      "sizeDelta": [0, 0] }, { "type": "ScrollView", "content": "@Canvas/View/Content", "pageLayout": true } ],
      "children": [ { "name": "Content", "components": [ { "type": "RectTransform" } ], "children": [ )" +
         pages + " ] } ] } ] } ] }";
}

// Feeds a finger that drags back and forth over the buttons.
class Finger final : public engine::System {
 public:
  void Input(engine::Engine& e) override {
    engine::InputEvent ev;
    // The touch begins once and is never lifted, so the drag goes on through the whole run.
    ev.touch = {0, {x_, 540}, down_ ? engine::TouchPhase::Moved : engine::TouchPhase::Began};
    down_ = true;
    x_ += step_;
    // Turns after stepping past an end: 400 is followed by 375, then 400 again, so x stays within
    // 375 to 1525.
    if (x_ < 400 || x_ > 1500) step_ = -step_;
    e.input().Apply(ev);
  }

 private:
  float x_ = 1400, step_ = -25;
  bool down_ = false;
};

void BM_UiFrame(benchmark::State& state) {
  engine::SetLogToStderr(false);
  engine::Engine e;
  e.AddSystem(std::make_shared<Finger>());
  ui::Install(e);
  if (!e.LoadSceneNow("select", StageSelectLikeCanvas(), "(bench)")) {
    state.SkipWithError("scene refused");
    return;
  }
  for (auto _ : state) {
    e.Frame(1.0f / 60);
    // Reads the finished draw list, so the work of filling it counts as used.
    benchmark::DoNotOptimize(engine::draw::UiDrawList().commands().data());
  }
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
