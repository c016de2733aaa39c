/*
 * Drives canvases, scroll views and pointer routing once per frame. Input fits the root canvases
 * to the screen and moves the scroll views before routing, so the router works on this frame's
 * positions, and an open modal screen acts last. Render rebuilds both draw lists from nothing.
 * SceneLoaded does the first layout of a new scene.
 */
#include "platform/ui/ui_system.h"

#include <string>

#include "platform/ui/ui_tree.h"

namespace ui::detail {

namespace {

void ForEachObject(engine::Transform& t, const auto& visit) {
  visit(t.gameObject());
  for (engine::Transform* c : t.children()) ForEachObject(*c, visit);
}

int SortingOrderOf(engine::GameObject& go) {
  engine::Transform* t = &go.transform();
  while (t->parent()) t = t->parent();
  // Only a canvas on the root object counts; a nested one is ignored, and a root without one ranks
  // as 0.
  Canvas* c = t->gameObject().GetComponent<Canvas>();
  return c ? c->sortingOrder() : 0;
}

ModalScreen* TopmostModal(engine::Engine& e) {
  ModalScreen* top = nullptr;
  // On equal orders the later one found wins: orders 5, 5, 3 give the second.
  for (ModalScreen* m : e.FindObjectsOfType<ModalScreen>())
    if (!top || SortingOrderOf(m->gameObject()) >= SortingOrderOf(top->gameObject())) top = m;
  return top;
}

}  // namespace

void UiSystem::Input(engine::Engine& e) {
  const int width = e.input().screenWidth(), height = e.input().screenHeight();
  // The size is remembered so that an unchanged bad size is logged once, not every frame.
  if ((width <= 0 || height <= 0) && reportedScreen_ != std::pair{width, height}) {
    engine::Log("UI: the screen is " + std::to_string(width) + "x" + std::to_string(height) +
                "; the canvas is laid out as 1920x1080");
    reportedScreen_ = {width, height};
  }
  for (Canvas* c : RootCanvases(e)) c->FitToScreen(width, height);
  for (ScrollView* v : e.FindObjectsOfType<ScrollView>()) v->Glide(e.unscaledDeltaTime());
  router_.Route(e);
  if (ModalScreen* modal = TopmostModal(e)) {
    // Copied first: the action may close the screen and drop the component.
    std::function<void()> back = e.input().backKeyDown() ? modal->onBack : nullptr;
    // Must follow the router and the back key check, which both still need this frame's input.
    e.input().Withhold();
    if (back) back();
  }
}

void UiSystem::Render(engine::Engine& e) {
  // Canvases below sorting order 0 lie behind the 3D scene.
  std::vector<Canvas*> behind, over;
  for (Canvas* c : RootCanvases(e)) (c->sortingOrder() < 0 ? behind : over).push_back(c);
  // Draw only appends, so without clearing, the last frame's entries would pile up.
  engine::draw::UiBackgroundList().Clear();
  engine::draw::UiDrawList().Clear();
  Draw(behind, engine::draw::UiBackgroundList());
  Draw(over, engine::draw::UiDrawList());
}

void UiSystem::SceneLoaded(engine::Engine& e, engine::Scene& scene) {
  const int width = e.input().screenWidth(), height = e.input().screenHeight();
  for (engine::GameObject* root : scene.roots()) {
    // Inactive screens too: code reads their positions before they are first shown.
    if (Canvas* c = root->GetComponent<Canvas>()) c->FitToScreen(width, height);
    ForEachObject(root->transform(), [](engine::GameObject& go) {
      if (ScrollView* v = go.GetComponent<ScrollView>()) v->LayoutPages();
    });
  }
}

}  // namespace ui::detail
