#include <utility>
#include <vector>

#include "platform/ui.h"

namespace ui {

namespace {

Vector2 Multiply(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }

const RectTransform* RectParent(const engine::Transform& t) { return dynamic_cast<const RectTransform*>(t.parent()); }

// Every rectangle of a tree with its anchored position, so that a layout change can put
// them back where their anchors say.
void CollectAnchored(engine::Transform& t, std::vector<std::pair<RectTransform*, Vector2>>& out) {
  if (auto* r = dynamic_cast<RectTransform*>(&t)) out.emplace_back(r, r->anchoredPosition());
  for (engine::Transform* c : t.children()) CollectAnchored(*c, out);
}

}  // namespace

template <class Change>
void RectTransform::Relayout(Change change) {
  std::vector<std::pair<RectTransform*, Vector2>> kept;
  CollectAnchored(*this, kept);
  change();
  // The anchor point of a rectangle depends only on the sizes and pivots above it, never
  // on positions, so the order of putting them back does not matter.
  for (auto& [rect, anchored] : kept) rect->SetAnchoredPosition(anchored);
}

void RectTransform::SetAnchorMin(Vector2 a) {
  if (a == anchorMin_) return;
  Relayout([&] { anchorMin_ = a; });
}

void RectTransform::SetAnchorMax(Vector2 a) {
  if (a == anchorMax_) return;
  Relayout([&] { anchorMax_ = a; });
}

void RectTransform::SetPivot(Vector2 p) {
  if (p == pivot_) return;
  Relayout([&] { pivot_ = p; });
}

void RectTransform::SetSizeDelta(Vector2 s) {
  if (s == sizeDelta_) return;
  Relayout([&] { sizeDelta_ = s; });
}

Vector2 RectTransform::size() const {
  const RectTransform* parent = RectParent(*this);
  const Vector2 parentSize = parent ? parent->size() : Vector2{};
  return Multiply(parentSize, anchorMax_ - anchorMin_) + sizeDelta_;
}

engine::draw::Rect RectTransform::rect() const {
  const Vector2 s = size();
  return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vector2 RectTransform::AnchorReference() const {
  const RectTransform* parent = RectParent(*this);
  if (!parent) return {};
  const engine::draw::Rect r = parent->rect();
  // With stretched anchors the reference point slides between them with the pivot, so
  // that anchored position 0 puts the pivot where the anchors put it.
  const Vector2 at{anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x,
                   anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y};
  return {r.x + r.w * at.x, r.y + r.h * at.y};
}

Vector2 RectTransform::anchoredPosition() const { return localPosition_.XY() - AnchorReference(); }

void RectTransform::SetAnchoredPosition(Vector2 a) {
  const Vector2 local = AnchorReference() + a;
  SetLocalPosition({local.x, local.y, localPosition_.z});
}

void RectTransform::Describe(engine::Fields& f) {
  Transform::Describe(f);
  Vector2 anchorMin = anchorMin_, anchorMax = anchorMax_, pivot = pivot_, sizeDelta = sizeDelta_;
  f("anchorMin", anchorMin);
  f("anchorMax", anchorMax);
  f("pivot", pivot);
  f("sizeDelta", sizeDelta);
  if (!(anchorMin == anchorMin_ && anchorMax == anchorMax_ && pivot == pivot_ && sizeDelta == sizeDelta_)) {
    Relayout([&] {
      anchorMin_ = anchorMin;
      anchorMax_ = anchorMax;
      pivot_ = pivot;
      sizeDelta_ = sizeDelta;
    });
  }
  // Scene files and clones describe a parent before its children, so the parent's
  // rectangle is final when a child's anchored position is read here.
  const Vector2 anchored = anchoredPosition();
  Vector2 wanted = anchored;
  f("anchoredPosition", wanted);
  if (!(wanted == anchored)) SetAnchoredPosition(wanted);
}

}  // namespace ui
