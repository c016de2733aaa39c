/*
 * Moves a content rectangle behind a viewport: by dragging, by gliding or springing back
 * afterwards, and by setting a normalized position. BeginDrag, Drag and EndDrag follow a pointer
 * and leave a measured velocity, which Glide then uses up step by step. They measure with
 * ContentBounds, in the viewport's local space, and shift the content with MoveContent. Both use
 * content_ and cast the transform unchecked, so Ready must have succeeded first.
 */
#include <algorithm>
#include <cmath>

#include "platform/ui/ui_tree.h"

namespace ui {

namespace {

// The content's movement is measured over this much of the most recent drag.
constexpr double kVelocityWindow = 0.1;
// A glide slower than this (units per second) has stopped.
constexpr float kStopSpeed = 1;
// Springs closer than this to their rest (units) are put at rest.
constexpr float kRestDistance = 0.01f;
// A set position this close to the current one leaves a glide running.
constexpr float kMoveTolerance = 0.01f;

float& Axis(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float Axis(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

// How far a pull of `over` past an end shows: at first half of it, never more than half
// the viewport, so the content resists more the further it is pulled.
float Resisted(float over, float viewSize) {
  if (viewSize <= 0) return 0;
  // With a viewport of 400, a pull of 100 shows as 50 / 1.25 = 40 and a pull of 400 as 200 / 2 =
  // 100. Only the divisor uses the absolute value, so the sign of the pull is kept.
  return 0.5f * over / (1 + std::abs(over) / viewSize);
}

// A critically damped spring: moves `current` towards `target`, arriving in about
// `smoothTime` seconds without overshooting, and updates `speed` (units per second).
float Spring(float current, float target, float& speed, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2 / smoothTime;
  const float x = omega * dt;
  // Approximates exp(-x). It stays between 0 and 1 for any x from 0 up, so a long frame cannot
  // make the spring blow up.
  const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float pull = (speed + omega * change) * dt;
  speed = (speed - omega * pull) * decay;
  float next = target + (change + pull) * decay;
  // True when the step reached or passed the target from either side; the spring then stops
  // exactly there.
  if ((target - current > 0) == (next > target)) {
    next = target;
    speed = 0;
  }
  return next;
}

}  // namespace

bool ScrollView::Ready() const {
  if (content_ && dynamic_cast<const RectTransform*>(&transform())) return true;
  if (!reportedNoContent_) {
    engine::Log("ScrollView \"" + detail::PathOf(gameObject()) +
                "\" needs a RectTransform and a content rectangle; it does not scroll");
    reportedNoContent_ = true;
  }
  return false;
}

ScrollView::Bounds ScrollView::ContentBounds() const {
  const auto& view = static_cast<const RectTransform&>(transform());
  const engine::draw::Rect v = view.rect();
  const engine::draw::Rect c = content_->rect();
  // Opposite corners go through world space, so transforms between content and viewport count. A
  // mirrored content swaps the corners, hence the min and max below.
  const Vector3 a = view.InverseTransformPoint(content_->TransformPoint({c.x, c.y, 0}));
  const Vector3 b = view.InverseTransformPoint(content_->TransformPoint({c.x + c.w, c.y + c.h, 0}));
  return {{v.x, v.y},
          {v.x + v.w, v.y + v.h},
          {std::min(a.x, b.x), std::min(a.y, b.y)},
          {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

// The shift that would bring the content back to rest, 0 on an axis that is in bounds or switched
// off. With a viewport of 0..400, content at -700..300 gives 100 and content at 50..1050 gives
// -50.
Vector2 ScrollView::OutOfBounds(const Bounds& b) const {
  Vector2 out;
  for (int axis = 0; axis < 2; ++axis) {
    if (!(axis == 0 ? horizontal_ : vertical_)) continue;
    const float viewMin = Axis(b.viewMin, axis), viewMax = Axis(b.viewMax, axis);
    const float contentMin = Axis(b.contentMin, axis), contentMax = Axis(b.contentMax, axis);
    // Content no larger than the viewport rests against its left (bottom) edge.
    if (contentMax - contentMin <= viewMax - viewMin || contentMin > viewMin) {
      Axis(out, axis) = viewMin - contentMin;
    } else if (contentMax < viewMax) {
      Axis(out, axis) = viewMax - contentMax;
    }
  }
  return out;
}

void ScrollView::MoveContent(Vector2 delta) {
  if (delta == Vector2{}) return;
  const auto& view = static_cast<const RectTransform&>(transform());
  Vector3 local{delta.x, delta.y, 0};
  engine::Transform* parent = content_->parent();
  if (parent != &view) {
    // Through world space into the content's parent; exact in the usual case above.
    const Vector3 from = view.TransformPoint(Vector3::Zero()), to = view.TransformPoint(local);
    // Subtracting the mapped origin cancels the translation and leaves the step itself.
    local = parent ? parent->InverseTransformPoint(to) - parent->InverseTransformPoint(from) : to - from;
  }
  content_->SetLocalPosition(content_->localPosition() + local);
}

// Lays the active children of the content side by side, each as wide as the viewport: three pages
// at width 400 make the content 1200 wide, with pages at 0, 400 and 800. Inactive children take no
// slot. Callers run this before measuring, so that pages shown or hidden since are counted.
void ScrollView::LayoutPages() {
  if (!pageLayout_ || !content_) return;
  auto* view = dynamic_cast<RectTransform*>(&transform());
  if (!view) return;
  std::vector<RectTransform*> pages;
  for (engine::Transform* c : content_->children())
    if (auto* page = dynamic_cast<RectTransform*>(c); page && c->gameObject().activeSelf()) pages.push_back(page);
  const float width = view->size().x;
  content_->SetAnchorMin({0, 0});
  content_->SetAnchorMax({0, 1});
  content_->SetPivot({0, 0.5f});
  content_->SetSizeDelta({width * static_cast<float>(pages.size()), 0});
  for (std::size_t i = 0; i < pages.size(); ++i) {
    pages[i]->SetAnchorMin({0, 0});
    pages[i]->SetAnchorMax({0, 1});
    pages[i]->SetPivot({0, 0.5f});
    pages[i]->SetSizeDelta({width, 0});
    pages[i]->SetAnchoredPosition({width * static_cast<float>(i), 0});
  }
  // A viewport that changed width (a resized window) must keep the same page in view: the
  // content's offset from the viewport's left edge scales with the page width.
  if (laidPageWidth_ > 0 && width != laidPageWidth_) {
    // When the width goes from 400 to 500, an offset of -800 becomes -1000, still the third page.
    // A laid width of 0 gives nothing to scale from.
    const Vector2 offset = content_->anchoredPosition();
    content_->SetAnchoredPosition({offset.x * width / laidPageWidth_, offset.y});
  }
  laidPageWidth_ = width;
}

Vector2 ScrollView::NormalizedAsLaid() const {
  const Bounds b = ContentBounds();
  Vector2 out;
  for (int axis = 0; axis < 2; ++axis) {
    const float hidden =
        (Axis(b.contentMax, axis) - Axis(b.contentMin, axis)) - (Axis(b.viewMax, axis) - Axis(b.viewMin, axis));
    // Viewport 0..400 and content -400..800 hide 800, which gives 400 / 800 = 0.5. An axis with
    // nothing hidden reads 0, and content pulled past an end reads below 0 or above 1.
    if (hidden > 0) Axis(out, axis) = (Axis(b.viewMin, axis) - Axis(b.contentMin, axis)) / hidden;
  }
  return out;
}

// The inverse of NormalizedAsLaid. It does not clamp, and it also moves axes that are switched off
// for dragging. The returned shift tells the caller which axes really moved.
Vector2 ScrollView::PlaceAt(Vector2 normalized) {
  const Bounds b = ContentBounds();
  Vector2 delta;
  for (int axis = 0; axis < 2; ++axis) {
    const float hidden =
        (Axis(b.contentMax, axis) - Axis(b.contentMin, axis)) - (Axis(b.viewMax, axis) - Axis(b.viewMin, axis));
    if (hidden > 0)
      Axis(delta, axis) = Axis(b.viewMin, axis) - Axis(normalized, axis) * hidden - Axis(b.contentMin, axis);
  }
  MoveContent(delta);
  return delta;
}

Vector2 ScrollView::normalizedPosition() {
  if (!Ready()) return {};
  LayoutPages();
  return NormalizedAsLaid();
}

void ScrollView::SetNormalizedPosition(Vector2 p) {
  if (!Ready()) return;
  LayoutPages();
  const Vector2 moved = PlaceAt(p);
  if (std::abs(moved.x) > kMoveTolerance) velocity_.x = 0;
  if (std::abs(moved.y) > kMoveTolerance) velocity_.y = 0;
}

// Passing the current y back moves the content by no more than rounding, so a vertical glide goes
// on.
void ScrollView::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, normalizedPosition().y}); }

void ScrollView::SetPageLayout(bool on) {
  pageLayout_ = on;
  if (Ready()) LayoutPages();
}

bool ScrollView::BeginDrag(Vector2 pressPosition, Vector2 position, double time) {
  if (!isActiveAndEnabled() || !Ready()) return false;
  LayoutPages();
  const auto& view = static_cast<const RectTransform&>(transform());
  dragging_ = true;
  // Measured from the press, not from where the drag was recognised, so the content also covers
  // the travel made before the view took over.
  dragPointerStart_ = view.InverseTransformPoint({pressPosition.x, pressPosition.y, 0}).XY();
  dragContentStart_ = ContentBounds().contentMin;
  samples_.clear();
  velocity_ = {};
  Drag(position, time);
  return true;
}

void ScrollView::Drag(Vector2 position, double time) {
  if (!dragging_) return;
  const auto& view = static_cast<const RectTransform&>(transform());
  const Vector2 pointer = view.InverseTransformPoint({position.x, position.y, 0}).XY();
  const Bounds b = ContentBounds();
  Vector2 corner = b.contentMin;
  Vector2 wanted = corner;
  for (int axis = 0; axis < 2; ++axis) {
    if (!(axis == 0 ? horizontal_ : vertical_)) continue;
    // Worked out from the start of the drag, not from the last step, so clamping and resistance do
    // not add up and pulling back retraces the same path.
    float target = Axis(dragContentStart_, axis) + Axis(pointer, axis) - Axis(dragPointerStart_, axis);
    const float viewMin = Axis(b.viewMin, axis), viewSize = Axis(b.viewMax, axis) - viewMin;
    const float contentSize = Axis(b.contentMax, axis) - Axis(b.contentMin, axis);
    // Where the corner may rest: from the last page showing up to the first one showing.
    const float highest = viewMin, lowest = std::min(highest, viewMin + viewSize - contentSize);
    if (movementType_ == MovementType::Clamped) {
      target = std::clamp(target, lowest, highest);
    } else if (movementType_ == MovementType::Elastic) {
      if (target > highest) target = highest + Resisted(target - highest, viewSize);
      if (target < lowest) target = lowest + Resisted(target - lowest, viewSize);
    }
    Axis(wanted, axis) = target;
  }
  MoveContent(wanted - corner);

  samples_.push_back({time, wanted});
  std::erase_if(samples_, [&](const Sample& s) { return s.time < time - kVelocityWindow - 1e-6; });
  // The sample just added is never erased, so front() exists.
  const Sample& oldest = samples_.front();
  const double span = time - oldest.time;
  // 30 units in 0.1 seconds give 300 per second. A finger held still for longer than the window
  // leaves 0, so the release does not glide.
  velocity_ = span > 0 ? (wanted - oldest.position) / static_cast<float>(span) : Vector2{};
}

// Keeps velocity_, which Glide continues from.
void ScrollView::EndDrag() {
  dragging_ = false;
  samples_.clear();
}

void ScrollView::Glide(float dt) {
  if (!isActiveAndEnabled() || dragging_ || !Ready()) return;
  LayoutPages();
  if (dt <= 0) return;
  const Bounds b = ContentBounds();
  const Vector2 offset = movementType_ == MovementType::Unrestricted ? Vector2{} : OutOfBounds(b);
  Vector2 move;
  for (int axis = 0; axis < 2; ++axis) {
    float& speed = Axis(velocity_, axis);
    if (!(axis == 0 ? horizontal_ : vertical_)) {
      speed = 0;
      continue;
    }
    const float off = Axis(offset, axis);
    // Tested before inertia, so content past an end springs back even with inertia off.
    if (movementType_ == MovementType::Elastic && off != 0) {
      if (std::abs(off) < kRestDistance) {
        Axis(move, axis) = off;
        speed = 0;
      } else {
        // The current position counts as 0 and the rest as off, so the result is the step to make.
        Axis(move, axis) = Spring(0, off, speed, elasticity_, dt);
      }
    } else if (inertia_) {
      Axis(move, axis) = speed * dt;
      // The power of dt makes slowing independent of the frame rate: at a rate of 0.5, a speed of
      // 300 is 150 after one second, in one step or sixty.
      speed *= std::pow(decelerationRate_, dt);
      if (std::abs(speed) < kStopSpeed) speed = 0;
    } else {
      speed = 0;
    }
  }
  if (movementType_ == MovementType::Clamped) {
    // The step is tried on a copy of the bounds and corrected before the content moves, so an
    // overshoot is never shown.
    Bounds after = b;
    after.contentMin += move;
    after.contentMax += move;
    const Vector2 back = OutOfBounds(after);
    if (back.x != 0) velocity_.x = 0;
    if (back.y != 0) velocity_.y = 0;
    move += back;
  }
  MoveContent(move);
}

void ScrollView::Describe(engine::Fields& f) {
  f("content", content_);
  f("horizontal", horizontal_);
  f("vertical", vertical_);
  f("movementType", movementType_);
  f("elasticity", elasticity_);
  f("inertia", inertia_);
  f("decelerationRate", decelerationRate_);
  f("pageLayout", pageLayout_);
}

void ScrollView::OnEnable() {
  if (content_) LayoutPages();
}

void ScrollView::OnDisable() {
  // The router checks dragging() before it passes on a move, so the rest of this press no longer
  // scrolls.
  if (dragging_) EndDrag();
}

}  // namespace ui
