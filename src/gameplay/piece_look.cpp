#include "gameplay/piece_look.h"

#include <algorithm>

namespace piece_look {

namespace {

using engine::Color;
using engine::MeshCue;
using engine::MeshRenderer;

constexpr float kBallLift = 0.35f;

// A look: the fill, the cue on it and, for plates, the rim.
void Solid(MeshRenderer& r, Color fill, MeshCue cue, Color cueColor) {
  r.color = fill;
  r.cue = cue;
  r.cueColor = cueColor;
}
void Plate(MeshRenderer& r, Color fill, Color rim, MeshCue cue, Color cueColor) {
  Solid(r, fill, cue, cueColor);
  r.flat = true;
  r.rimColor = rim;
}

// One hue per kind, far enough apart to be named at a glance: slate (plain), blue
// (one-way), green (bouncer), orange (sticky), yellow (speed), red (deadly), violet
// (size), cyan (wind), magenta on black (game over).
void Dress(const Landmark& piece, MeshRenderer& r) {
  r.cue = MeshCue::None;
  r.cueLevel = 1;
  r.flat = false;
  r.rimColor = Color{0, 0, 0, 0};
  switch (piece.mTYPE) {
    case Landmark::_ONEWAY:
      Plate(r, {0.12f, 0.24f, 0.5f, 1}, {0.45f, 0.7f, 1.0f, 1}, MeshCue::Arrows, {0.55f, 0.78f, 1.0f, 1});
      r.cueDirection = OpenDirection(piece.mWAY);
      // The arrows hold still: a moving one would be cut in two by the edge of a small gate.
      r.cueSpeed = 0;
      // A way the game does not know never opens: no arrow then.
      if (r.cueDirection.SqrMagnitude() == 0) r.cue = MeshCue::None;
      break;
    case Landmark::_BOUNCE:
      Solid(r, {0.18f, 0.74f, 0.34f, 1}, MeshCue::Bands, {0.78f, 1.0f, 0.82f, 1});
      break;
    case Landmark::_STICK:
      Solid(r, {0.96f, 0.52f, 0.1f, 1}, MeshCue::Dots, {0.45f, 0.2f, 0.02f, 1});
      break;
    case Landmark::_Velocity:
      Plate(r, {0.3f, 0.26f, 0.03f, 1}, {1.0f, 0.86f, 0.15f, 1}, MeshCue::Pulses, {1.0f, 0.9f, 0.3f, 1});
      // Chevrons point out and race outwards where the ball speeds up; they point in and
      // creep inwards where it slows.
      r.cueSpeed = piece.addVelocity >= 1 ? 1.2f * std::clamp(piece.addVelocity, 1.0f, 4.0f) : -0.4f;
      break;
    case Landmark::_DIE:
      Plate(r, {0.7f, 0.08f, 0.06f, 1}, {1.0f, 0.45f, 0.4f, 1}, MeshCue::Spikes, {1.0f, 0.55f, 0.5f, 1});
      break;
    case Landmark::_GAMEOVER:
      Plate(r, {0.05f, 0.02f, 0.05f, 1}, {0.86f, 0.12f, 0.66f, 1}, MeshCue::Crosses, {0.95f, 0.3f, 0.8f, 1});
      break;
    case Landmark::_SizeChange:
      Solid(r, {0.78f, 0.64f, 1.0f, 1}, piece.changeSize > 1 ? MeshCue::Plus : MeshCue::Minus, {1, 1, 1, 1});
      r.glow = 0.18f;
      r.glowColor = Color{0.78f, 0.66f, 1.0f, 0.7f};
      break;
    case Landmark::_Wind:
      Plate(r, {0.02f, 0.12f, 0.15f, 1}, {0.3f, 0.86f, 0.95f, 1}, MeshCue::Streaks, {0.7f, 0.97f, 1.0f, 1});
      r.cueDirection = piece.windVelocity;
      // The lines run with the wind, faster where it blows harder, and a harder wind has more
      // heads on each line, so a still frame tells it too.
      r.cueSpeed = std::clamp(piece.windVelocity.Magnitude() * 0.35f, 0.8f, 8.0f);
      r.cueLevel = WindLevel(piece.windVelocity);
      break;
    default:  // plain pieces, and kinds the game does not know, which act as plain ones
      Solid(r, {0.66f, 0.7f, 0.78f, 1}, MeshCue::None, {1, 1, 1, 1});
      break;
  }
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
