// Lines and particles turned into flat triangles facing the camera, on the CPU, so the
// GPU sees one plain triangle list per frame.
#pragma once

#include <vector>

#include "platform/render.h"

namespace engine::sdl {

struct SpriteVertex {
  float x, y, z;
  float u, v;
  float r, g, b, a;
};

// Texture coordinates of line vertices sit in the middle of the texture: lines are drawn
// with a plain white one.
//
// Appends the triangles of a polyline through `points` (world space). Width and colour run
// from start to end by the distance along the line (by index when every point coincides);
// each point's ribbon edge is perpendicular to the line and to the view direction from
// `eye`. Fewer than two points draw nothing.
void AppendRibbon(const std::vector<engine::Vector3>& points, float startWidth, float endWidth,
                  engine::Color startColor, engine::Color endColor, engine::Vector3 eye,
                  std::vector<SpriteVertex>& out);

// Appends one square of edge `size` centred at `centre`, spanned by the camera's right and
// up axes, with texture coordinates covering a whole picture.
void AppendBillboard(engine::Vector3 centre, float size, engine::Color color, engine::Vector3 right, engine::Vector3 up,
                     std::vector<SpriteVertex>& out);

}  // namespace engine::sdl
