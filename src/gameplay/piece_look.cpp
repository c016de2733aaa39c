#include "gameplay/piece_look.h"

#include "gameplay/piece_kinds.h"

namespace piece_look {

namespace {

using engine::Color;
using engine::MeshRenderer;

constexpr float kBallLift = 0.35f;

void Dress(const Landmark& piece, MeshRenderer& r) {
  const piece_kinds::PieceLook& look = piece_kinds::Of(piece.mTYPE).look;
  r.color = look.fill;
  r.cue = look.cue;
  r.cueColor = look.cueColor;
  r.cueLevel = 1;
  r.flat = look.plate;
  r.rimColor = look.rim;
  if (look.fromFields) look.fromFields(piece, r);
}

void DressBlocks(const Landmark& piece, const engine::Transform& t) {
  for (std::size_t i = 0; i < t.childCount(); ++i) {
    engine::GameObject& child = t.GetChild(i).gameObject();
    if (child.GetComponent<Landmark>()) continue;
    if (auto* r = child.GetComponent<MeshRenderer>()) Dress(piece, *r);
    DressBlocks(piece, child.transform());
  }
}

}  // namespace

int WindLevel(engine::Vector3 wind) {
  const float strength = wind.Magnitude();
  return strength >= kStrongWind ? 3 : strength >= kFreshWind ? 2 : 1;
}

engine::Vector3 OpenDirection(Landmark::WAY way) {
  switch (way) {
    case Landmark::_RIGHT:
      return {1, 0, 0};
    case Landmark::_LEFT:
      return {-1, 0, 0};
    case Landmark::_UP:
      return {0, 1, 0};
    case Landmark::_DOWN:
      return {0, -1, 0};
  }
  return {};
}

void DressPiece(const Landmark& piece) {
  if (auto* r = piece.gameObject().GetComponent<MeshRenderer>()) Dress(piece, *r);
  DressBlocks(piece, piece.transform());
}

void DressBall(MeshRenderer& ball) {
  // Lifted a third of the way to white: the shading and the dark edge take much of a
  // ball's light, and a darker hue (the pink ball) would sink into the backdrop.
  ball.color = Color{ball.color.r + (1 - ball.color.r) * kBallLift, ball.color.g + (1 - ball.color.g) * kBallLift,
                     ball.color.b + (1 - ball.color.b) * kBallLift, ball.color.a};
  ball.glow = 0.3f;
  ball.glowColor = Color{1, 1, 1, 0.75f};
}

}  // namespace piece_look
