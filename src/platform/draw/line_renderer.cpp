/*
 * Keeps the points of a line and describes them together with its widths and colours.
 * SetPositionCount or SetPositions must make room before SetPosition can fill a point, since an
 * index out of range is logged and never grows the list.
 */
#include <algorithm>
#include <string>

#include "platform/render.h"

namespace engine {

// A negative count empties the line. Growing keeps the old points and adds default ones; shrinking
// drops the tail.
void LineRenderer::SetPositionCount(int count) { points_.resize(static_cast<std::size_t>(std::max(count, 0))); }

void LineRenderer::SetPosition(int index, Vector3 p) {
  if (index < 0 || index >= positionCount()) {
    Log("LineRenderer '" + EscapeForLog(gameObject().name()) + "': point " + std::to_string(index) +
        " is outside its " + std::to_string(positionCount()) + " points; ignored");
    return;
  }
  points_[static_cast<std::size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) {
    Log("LineRenderer '" + EscapeForLog(gameObject().name()) + "': point " + std::to_string(index) +
        " is outside its " + std::to_string(positionCount()) + " points; read as zero");
    return {};
  }
  return points_[static_cast<std::size_t>(index)];
}

// Replaces the count along with the points.
void LineRenderer::SetPositions(const std::vector<Vector3>& points) { points_ = points; }

void LineRenderer::Describe(Fields& f) {
  f("startWidth", startWidth);
  f("endWidth", endWidth);
  f("startColor", startColor);
  f("endColor", endColor);
  f("useWorldSpace", useWorldSpace);
  f("positions", points_);
}

}  // namespace engine
