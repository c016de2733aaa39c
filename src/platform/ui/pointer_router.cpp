#include "platform/ui/pointer_router.h"

#include <algorithm>

#include "platform/ui/ui_tree.h"

namespace ui::detail {

namespace {

bool Eligible(const Selectable* s) { return s && s->isActiveAndEnabled() && s->interactable(); }

// The widget a touch on `hit` is meant for: the nearest enabled button or toggle at or
// above it. A non-interactable one keeps the touch to itself.
Selectable* SelectableAt(engine::GameObject* hit) {
  for (engine::GameObject* go = hit; go;) {
    for (Selectable* s : go->GetComponents<Selectable>())
      if (s->isActiveAndEnabled()) return s->interactable() ? s : nullptr;
    engine::Transform* parent = go->transform().parent();
    go = parent ? &parent->gameObject() : nullptr;
  }
  return nullptr;
}

ScrollView* ScrollViewAt(engine::GameObject* hit) {
  for (engine::GameObject* go = hit; go;) {
    if (ScrollView* v = go->GetComponent<ScrollView>(); v && v->isActiveAndEnabled()) return v;
    engine::Transform* parent = go->transform().parent();
    go = parent ? &parent->gameObject() : nullptr;
  }
  return nullptr;
}

engine::GameObject* HitAt(engine::Engine& e, Vector2 at) { return Raycast(RootCanvases(e), at); }

}  // namespace

void PointerRouter::Route(engine::Engine& e) {
  engine_ = &e;
  const engine::InputState& input = e.input();
  const float scale = engine::draw::CanvasScale(input.screenHeight());
  const double now = e.unscaledTime();
  std::vector<int> seen;
  // A copy: listeners run from here and must not be able to pull the list away.
  const std::vector<engine::Touch> touches = input.allTouches();
  for (const engine::Touch& t : touches) {
    const Vector2 at = t.position / scale;
    seen.push_back(t.fingerId);
    auto it = std::find_if(pointers_.begin(), pointers_.end(), [&](const Pointer& p) { return p.id == t.fingerId; });
    const bool known = it != pointers_.end();
    if (t.phase == engine::TouchPhase::Canceled) {
      if (known) {
        Cancel(*it);
        pointers_.erase(it);
      }
      continue;
    }
    if (known && t.phase == engine::TouchPhase::Began) {
      // Lifted and put down again between two frames: the old press ends without a click.
      Cancel(*it);
      pointers_.erase(it);
    }
    if (!known || t.phase == engine::TouchPhase::Began) {
      // A finger that went down and up within one frame arrives as Ended only: it still
      // presses first, so a quick tap clicks.
      pointers_.push_back(Pointer{t.fingerId, at, at, {}, {}, {}, {}, false});
      Press(pointers_.back(), at);
      it = pointers_.end() - 1;
    }
    if (t.phase == engine::TouchPhase::Ended) {
      Pointer p = *it;
      pointers_.erase(it);
      Release(p, at, now);
    } else {
      Move(*it, at, now);
    }
  }
  // Pointers the input no longer reports went away without lifting.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    if (std::find(seen.begin(), seen.end(), it->id) != seen.end()) {
      ++it;
      continue;
    }
    Pointer p = *it;
    it = pointers_.erase(it);
    Cancel(p);
  }
}

void PointerRouter::Press(Pointer& p, Vector2 at) {
  engine::GameObject* hit = HitAt(*engine_, at);
  Selectable* target = SelectableAt(hit);
  p.pressed = target;
  // Only the primary pointer scrolls.
  p.dragTarget = p.id == 0 ? ScrollViewAt(hit) : nullptr;
  Hover(p, target);
  if (target) target->OnPointerDown(PointerEvent{p.id, at, p.pressPosition});
}

void PointerRouter::Move(Pointer& p, Vector2 to, double time) {
  p.position = to;
  if (p.dragging) {
    if (p.dragging->dragging()) p.dragging->Drag(to, time);
    return;
  }
  if (p.scrolled) return;
  const Vector2 travel = to - p.pressPosition;
  if (ScrollView* view = p.dragTarget.get();
      view && travel.Magnitude() > kDragThreshold && view->BeginDrag(p.pressPosition, to, time)) {
    p.dragging = view;
    p.scrolled = true;
    // The press became a scroll: the button under it lets go without a click.
    if (Selectable* s = p.pressed.get(); Eligible(s)) s->OnPointerUp(PointerEvent{p.id, to, p.pressPosition});
    p.pressed = nullptr;
    Hover(p, nullptr);
    return;
  }
  Hover(p, SelectableAt(HitAt(*engine_, to)));
}

void PointerRouter::Release(Pointer& p, Vector2 at, double time) {
  if (!(at == p.position)) Move(p, at, time);
  if (ScrollView* view = p.dragging.get()) view->EndDrag();
  const PointerEvent e = PointerEvent{p.id, at, p.pressPosition};
  if (Selectable* s = p.pressed.get(); Eligible(s)) {
    s->OnPointerUp(e);
    // The up may have locked or hidden it; destruction waits for the end of the frame.
    if (Eligible(s) && SelectableAt(HitAt(*engine_, at)) == s) s->OnPointerClick(e);
  }
  Hover(p, nullptr);
}

void PointerRouter::Cancel(Pointer& p) {
  if (ScrollView* view = p.dragging.get()) view->EndDrag();
  if (Selectable* s = p.pressed.get(); Eligible(s)) s->OnPointerUp(PointerEvent{p.id, p.position, p.pressPosition});
  Hover(p, nullptr);
}

void PointerRouter::Hover(Pointer& p, Selectable* s) {
  if (p.hovered.get() == s) return;
  Selectable* old = p.hovered.get();
  p.hovered = s;
  const PointerEvent e = PointerEvent{p.id, p.position, p.pressPosition};
  if (Eligible(old)) old->OnPointerExit(e);
  if (s) s->OnPointerEnter(e);
}

}  // namespace ui::detail
