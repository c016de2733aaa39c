// The behaviour of the demo canvas (tests/platform/ui/ui-demo.json), until the real screens
// replace it: counts clicks into a label, shows the toggle's value, snaps the scroll view
// to the nearest page when the finger lifts, and turns pages with two buttons.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"

namespace ui {

class UiDemo : public engine::Behaviour {
 public:
  engine::Ref<Button> clickButton;
  engine::Ref<Text> clickLabel;
  engine::Ref<Toggle> toggle;
  engine::Ref<Text> toggleLabel;
  engine::Ref<ScrollView> pages;
  engine::Ref<Button> previousPage;
  engine::Ref<Button> nextPage;
  engine::Ref<Text> pageLabel;

  void Describe(engine::Fields& f) override;
  void Start() override;
  void Update() override;

 private:
  int PageCount() const;
  void SnapTo(int page);

  // A flick faster than this (units per second) turns the page even over a short way.
  static constexpr float kFlickSpeed = 1500;
  static constexpr float kSnapSeconds = 0.25f;

  int clicks_ = 0;
  int page_ = 0;
  bool snapping_ = false;
  float snapFrom_ = 0, snapTo_ = 0, snapTime_ = 0;
};

}  // namespace ui
