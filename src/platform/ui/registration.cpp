/*
 * Registers the ui components under their names and gives an engine its UiSystem. Install may run
 * repeatedly, as it does for each waking Canvas with a RectTransform: the GetSystem check prevents
 * a second UiSystem.
 */
#include <memory>

#include "platform/ui.h"
#include "platform/ui/ui_system.h"

namespace ui {

void RegisterComponents() {
  engine::RegisterComponent<Canvas>("Canvas");
  engine::RegisterComponent<RectTransform>("RectTransform");
  engine::RegisterComponent<Image>("Image");
  engine::RegisterComponent<Text>("Text");
  engine::RegisterComponent<Button>("Button");
  engine::RegisterComponent<Toggle>("Toggle");
  engine::RegisterComponent<ScrollView>("ScrollView");
  engine::RegisterComponent<ModalScreen>("ModalScreen");
}

void Install(engine::Engine& engine) {
  RegisterComponents();
  if (!engine.GetSystem<detail::UiSystem>()) engine.AddSystem(std::make_shared<detail::UiSystem>());
}

}  // namespace ui
