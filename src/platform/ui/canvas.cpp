#include "platform/ui/ui_tree.h"

namespace ui {

void Canvas::FitToScreen(int screenWidth, int screenHeight) {
  auto* root = dynamic_cast<RectTransform*>(&transform());
  // A canvas inside another one is laid out by its parent like any rectangle.
  if (!root || root->parent()) return;
  // Pivot and position at the origin make world positions reference pixels of the window.
  root->SetPivot({0, 0});
  const bool usable = screenWidth > 0 && screenHeight > 0;
  root->SetSizeDelta({usable ? engine::draw::CanvasWidth(screenWidth, screenHeight) : engine::draw::kReferenceWidth,
                      engine::draw::kReferenceHeight});
  if (!(root->localPosition() == Vector3::Zero())) root->SetLocalPosition(Vector3::Zero());
}

void Canvas::Describe(engine::Fields& f) { f("sortingOrder", sortingOrder_); }

void Canvas::Awake() {
  if (!dynamic_cast<RectTransform*>(&transform())) {
    engine::Log("Canvas \"" + detail::PathOf(gameObject()) +
                "\" has no RectTransform; nothing under it is drawn or touched");
    return;
  }
  engine::Engine& e = engine::Current();
  Install(e);
  // Fitted now, not at the next frame, so that behaviours waking up after the canvas read
  // their positions against the real window.
  FitToScreen(e.input().screenWidth(), e.input().screenHeight());
}

}  // namespace ui
