// An engine with the widgets installed, a canvas built from scene text, and touches fed
// frame by frame in screen pixels, as a window would deliver them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

namespace uitest {

using engine::Vector2;
using engine::Vector3;

class UiFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  UiFixture();
  ~UiFixture() override;

  // Builds and wakes a scene now; the test fails on a refused file.
  void Load(const std::string& json);
  // An object by "Root/Child" path among the loaded scenes, active or not; throws (and
  // so fails the test) when there is none, or when it lacks the component.
  engine::GameObject& Object(std::string_view path);
  template <class T>
  T& Get(std::string_view path) {
    T* c = Object(path).GetComponent<T>();
    if (!c) throw std::runtime_error(std::string(path) + " lacks the component");
    return *c;
  }
  ui::RectTransform& Rect(std::string_view path) { return Get<ui::RectTransform>(path); }

  // Input for the next frame.
  void Touch(engine::TouchPhase phase, Vector2 screen, int finger = 0);
  void SetScreen(int width, int height);
  void Step(int frames = 1);
  // Down on one frame, up on the next, at the same screen point.
  void Tap(Vector2 screen, int finger = 0);
  // Down at `from`, then `frames` moves of `perFrame` (one per frame), then up where it is.
  void Drag(Vector2 from, Vector2 perFrame, int frames, int finger = 0);

  // Log lines written since the fixture started.
  const std::vector<std::string>& logLines() const;

  engine::Engine e;

 private:
  class Feeder;
  class Sink;
  std::shared_ptr<Feeder> feeder_;
  std::shared_ptr<Sink> sink_;
  std::shared_ptr<void> sinkToken_;
};

// A canvas object with children, as scene text. `children` is a JSON list body.
std::string CanvasScene(const std::string& children);

}  // namespace uitest
