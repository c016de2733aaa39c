// The layers a stage is built on. The rebound rule and the aim line cast against layer 0
// only, so every solid piece they must see stands there; zones are moved out of their way;
// the balls recognise each other by their own layer.
#pragma once

#include "platform/engine.h"

namespace stage_layers {

inline constexpr int kSolidPieces = engine::layers::kDefault;
inline constexpr int kSolidPiecesMask = 1 << kSolidPieces;
inline constexpr int kTriggerPieces = 5;
inline constexpr int kBalls = engine::layers::kPlayerFire;

}  // namespace stage_layers
