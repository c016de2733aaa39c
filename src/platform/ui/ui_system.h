// The UI's part in the frame (see platform/ui.h): canvases, glides and touches in the
// input phase, the draw list in the render phase.
#pragma once

#include <optional>
#include <utility>

#include "platform/engine.h"
#include "platform/ui/pointer_router.h"

namespace ui::detail {

class UiSystem final : public engine::System {
 public:
  void Input(engine::Engine& e) override;
  void Render(engine::Engine& e) override;
  void SceneLoaded(engine::Engine& e, engine::Scene& scene) override;

 private:
  PointerRouter router_;
  std::optional<std::pair<int, int>> reportedScreen_;  // the last unusable size logged
};

}  // namespace ui::detail
