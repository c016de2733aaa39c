#include "platform/ui/ui_tree.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui::detail {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// An axis-aligned region in world reference pixels; the whole plane by default.
struct Clip {
  float x0 = -kInfinity, y0 = -kInfinity, x1 = kInfinity, y1 = kInfinity;

  bool Contains(Vector2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
  bool Overlaps(const Clip& o) const { return o.x0 <= x1 && o.x1 >= x0 && o.y0 <= y1 && o.y1 >= y0; }
  Clip Intersect(const Clip& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
};

// Where a node stands in the world, as the columns of an affine map. Built parent to child
// during the walk, so placing a node costs the same at any depth (the transform's own
// world queries walk up to the root every time).
struct Placement {
  Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1}, origin;

  Vector3 Direction(Vector3 v) const { return x * v.x + y * v.y + z * v.z; }
  Vector3 Point(Vector3 p) const { return Direction(p) + origin; }
  // This placement followed by a transform's local position, rotation and scale.
  Placement Then(const engine::Transform& t) const {
    const engine::Quaternion r = t.localRotation();
    const Vector3 s = t.localScale();
    return {Direction(r * Vector3{s.x, 0, 0}), Direction(r * Vector3{0, s.y, 0}), Direction(r * Vector3{0, 0, s.z}),
            Point(t.localPosition())};
  }
  // The local point (in the plane z = 0) that lands on a world point; false when the
  // node is squashed flat.
  bool Local(Vector2 world, Vector2& out) const {
    const float det = x.x * y.y - y.x * x.y;
    if (std::abs(det) < 1e-12f) return false;
    const float dx = world.x - origin.x, dy = world.y - origin.y;
    out = {(dx * y.y - y.x * dy) / det, (x.x * dy - dx * x.y) / det};
    return true;
  }
};

Clip Bounds(const Placement& at, const engine::draw::Rect& r) {
  Clip out{kInfinity, kInfinity, -kInfinity, -kInfinity};
  for (Vector2 corner :
       {Vector2{r.x, r.y}, Vector2{r.x + r.w, r.y}, Vector2{r.x, r.y + r.h}, Vector2{r.x + r.w, r.y + r.h}}) {
    const Vector3 w = at.Point(corner);
    out = {std::min(out.x0, w.x), std::min(out.y0, w.y), std::max(out.x1, w.x), std::max(out.y1, w.y)};
  }
  return out;
}

// What a node holds that the walks care about, found in one pass over its components.
struct Parts {
  RectTransform* rect = nullptr;
  bool clipsChildren = false;  // a scroll view: its descendants show only in its viewport
  bool takesTouches = false;
};

Parts PartsOf(engine::GameObject& go) {
  Parts p;
  p.rect = dynamic_cast<RectTransform*>(&go.transform());
  for (const auto& c : go.components()) {
    if (c->DestroyRequested()) continue;
    if (auto* g = dynamic_cast<Graphic*>(c.get())) {
      p.takesTouches = p.takesTouches || (g->raycastTarget() && g->isActiveAndEnabled());
    } else if (auto* v = dynamic_cast<ScrollView*>(c.get())) {
      p.clipsChildren = p.rect != nullptr;
      p.takesTouches = p.takesTouches || v->isActiveAndEnabled();
    }
  }
  return p;
}

bool Visible(const engine::GameObject& go) { return go.activeInHierarchy() && !go.DestroyRequested(); }

engine::GameObject* HitIn(engine::Transform& t, const Placement& parent, Vector2 point, const Clip& clip) {
  engine::GameObject& go = t.gameObject();
  if (!Visible(go)) return nullptr;
  const Placement at = parent.Then(t);
  const Parts parts = PartsOf(go);
  const Clip inner = parts.clipsChildren ? clip.Intersect(Bounds(at, parts.rect->rect())) : clip;
  const auto& children = t.children();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (engine::GameObject* hit = HitIn(**it, at, point, inner)) return hit;
  Vector2 local;
  if (parts.rect && parts.takesTouches && clip.Contains(point) && at.Local(point, local) &&
      parts.rect->rect().Contains(local))
    return &go;
  return nullptr;
}

void DrawIn(engine::Transform& t, const Placement& parent, engine::draw::DrawList& list, const Clip& clip) {
  engine::GameObject& go = t.gameObject();
  if (!Visible(go)) return;
  const Placement at = parent.Then(t);
  const Parts parts = PartsOf(go);
  if (parts.rect) {
    const engine::draw::Rect r = parts.rect->rect();
    if (clip.Overlaps(Bounds(at, r))) {
      const Vector3 centre = at.Point({r.x + r.w / 2, r.y + r.h / 2, 0});
      const float scaleX = std::hypot(at.x.x, at.x.y), scaleY = std::hypot(at.y.x, at.y.y);
      const float w = r.w * scaleX, h = r.h * scaleY;
      const float rotation = std::atan2(at.x.y, at.x.x) * math::kRad2Deg;
      const engine::draw::Rect box{centre.x - w / 2, centre.y - h / 2, w, h};
      for (const auto& c : go.components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && !c->DestroyRequested() && g->isActiveAndEnabled())
          g->Draw(list, box, rotation, scaleY);
    }
  }
  const Clip inner = parts.clipsChildren ? clip.Intersect(Bounds(at, parts.rect->rect())) : clip;
  for (engine::Transform* c : t.children()) DrawIn(*c, at, list, inner);
}

}  // namespace

std::string PathOf(const engine::GameObject& go) {
  std::string path = go.name();
  for (engine::Transform* p = go.transform().parent(); p; p = p->parent()) path = p->gameObject().name() + "/" + path;
  return path;
}

std::vector<Canvas*> RootCanvases(engine::Engine& e) {
  std::vector<Canvas*> out;
  for (Canvas* c : e.FindObjectsOfType<Canvas>())
    if (!c->transform().parent() && dynamic_cast<RectTransform*>(&c->transform())) out.push_back(c);
  // Found in creation order; a stable sort keeps it among equal sorting orders.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
  return out;
}

engine::GameObject* Raycast(const std::vector<Canvas*>& canvases, Vector2 point) {
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
    if (engine::GameObject* hit = HitIn((*it)->transform(), Placement{}, point, Clip{})) return hit;
  return nullptr;
}

void Draw(const std::vector<Canvas*>& canvases, engine::draw::DrawList& list) {
  for (Canvas* c : canvases) DrawIn(c->transform(), Placement{}, list, Clip{});
}

}  // namespace ui::detail
