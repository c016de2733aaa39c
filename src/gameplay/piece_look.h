// How a piece looks, made from its kind and fields on its first frame, so that every stage
// reads the same way without anything drawn by hand: each kind has a hue of its own and a
// pattern of its own (told apart in grey too), and zones are opaque plates under the balls
// with a solid rim, so no backdrop shows through and shifts their colour.
#pragma once

#include "gameplay/Landmark.h"
#include "platform/render.h"

namespace piece_look {

// Dresses the piece's own shape and those of its blocks (children without a Landmark of
// their own). Only the look changes; nothing that physics reads.
void DressPiece(const Landmark& piece);

// A ball: an outline and a glow ring that lift it off any backdrop.
void DressBall(engine::MeshRenderer& ball);

// How hard a wind zone blows, as the heads on each of its lines: 1 below kFreshWind, 2
// below kStrongWind, 3 from there (units per second squared; the stages use 6 to 22).
constexpr float kFreshWind = 10, kStrongWind = 16;
int WindLevel(engine::Vector3 wind);

// The world direction a one-way wall lets a ball through; zero for an undefined way.
engine::Vector3 OpenDirection(Landmark::WAY way);

}  // namespace piece_look
