// Walks over the trees under the canvases: hit tests and the draw list share one notion
// of order (hierarchy order, the later on top) and of clipping by scroll views.
#pragma once

#include <string>
#include <vector>

#include "platform/draw2d.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace ui::detail {

// "Canvas/Menu/Start", for log lines.
std::string PathOf(const engine::GameObject& go);

// The canvases that stand at the root of an active object, bottom one first.
std::vector<Canvas*> RootCanvases(engine::Engine& e);

// The topmost active object under `point` (world reference pixels) that takes touches: one
// with an enabled graphic that is a raycast target, or an enabled scroll view. Null when
// the point hits nothing.
engine::GameObject* Raycast(const std::vector<Canvas*>& canvases, Vector2 point);

// Appends the graphics of the canvases to `list`, back to front.
void Draw(const std::vector<Canvas*>& canvases, engine::draw::DrawList& list);

}  // namespace ui::detail
