#include "platform/ui/ui_system.h"

#include <string>

#include "platform/ui/ui_tree.h"

namespace ui::detail {

namespace {

void ForEachObject(engine::Transform& t, const auto& visit) {
  visit(t.gameObject());
  for (engine::Transform* c : t.children()) ForEachObject(*c, visit);
}

}  // namespace

void UiSystem::Input(engine::Engine& e) {
  const int width = e.input().screenWidth(), height = e.input().screenHeight();
  if ((width <= 0 || height <= 0) && reportedScreen_ != std::pair{width, height}) {
    engine::Log("UI: the screen is " + std::to_string(width) + "x" + std::to_string(height) +
                "; the canvas is laid out as 1920x1080");
    reportedScreen_ = {width, height};
  }
  for (Canvas* c : RootCanvases(e)) c->FitToScreen(width, height);
  for (ScrollView* v : e.FindObjectsOfType<ScrollView>()) v->Glide(e.unscaledDeltaTime());
  router_.Route(e);
}

void UiSystem::Render(engine::Engine& e) {
  // Canvases below sorting order 0 lie behind the 3D scene.
  std::vector<Canvas*> behind, over;
  for (Canvas* c : RootCanvases(e)) (c->sortingOrder() < 0 ? behind : over).push_back(c);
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
