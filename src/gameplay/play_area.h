// Stages are built around the world origin, and play happens inside the sphere of this
// radius: both launched balls beyond it fail the stage, and a ball's flown-path line does
// not grow out there.
#pragma once

namespace play_area {

inline constexpr float kRadius = 20.0f;

}  // namespace play_area
