// Every kind of level piece in one table, in the order of Landmark::TYPE (stage files hold
// the numbers, so a new kind is appended): what it is, how it looks, what breaking it shows,
// how the aim line treats it and which of its fields the checks hold. What a kind does to a
// ball in normal flight is its contact rule in PlayerFire.cpp, a switch over every kind.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "gameplay/Landmark.h"
#include "gameplay/piece_look.h"
#include "platform/render.h"
#include "sound/SoundManager.h"

namespace piece_kinds {

// The look a kind always has; `plate` zones are flat under the balls with a rim (a solid's
// rim is clear).
struct PieceLook {
  bool plate;
  engine::Color fill, rim;
  engine::MeshCue cue;
  engine::Color cueColor;
  // What the piece's own fields add to the look (a direction, a speed, a size); may be null.
  void (*fromFields)(const Landmark& piece, engine::MeshRenderer& r);
};

// The stage manager's effect for a broken piece: one of its small break templates (slot N
// of `g_eff_block_broken_small`), or one of the kind's own.
enum class BrokenLook { Slot0, Slot1, Slot2, Slot3, Bomb, SizeUpOrDown };

// What a ball that breaks pieces does on flying into a zone of this kind.
enum class Breaking {
  FliesThrough,
  Breaks,
  BreaksBySize,  // counts as big when it would have grown the ball
  Fails,         // the stage fails all the same
};

// When the aim line, cast through zones, stops at one of this kind.
enum class AimSight {
  Never,
  Always,
  UnlessBreaking,        // a breaking ball breaks it
  FallingUnlessBreaking  // a straight flight keeps its path at any speed
};

// What the aim line does where it meets a piece of this kind.
enum class AimRule {
  Slide,       // no rule: the physics world slides the ball along it
  Wall,        // a rebound when the ball is elastic, else a slide
  Bounce,      // always a rebound
  OneWay,      // through the open way, else a wall
  Stop,        // the ball stops there
  Unforeseen,  // the line ends: what follows is not foreseen
};

// A number field a kind needs: the checks name the piece by `label` and the field by
// `name`. A zero the game itself would divide by is refused before play; a value that is
// not positive only where the kind needs one is the stage tool's finding.
struct FieldCheck {
  enum Limit { None, NonZero, Positive };
  Limit limit;
  const char* label;
  const char* name;
  float Landmark::*field;
};

struct PieceKind {
  Landmark::TYPE type;
  const char* name;  // as the stage tool reports it
  bool trigger;      // a zone the ball flies through; otherwise a wall it meets
  PieceLook look;
  BrokenLook broken;
  SoundManager::Sound brokenSound;
  Breaking breaking;
  // Whether the blocks of a compound piece of this kind, broken one by one, show its break.
  bool blocksShowBreak;
  AimSight aimSight;
  AimRule aimRule;
  FieldCheck check;
};

using engine::Color;
using engine::MeshCue;
using engine::MeshRenderer;

inline constexpr FieldCheck kNoCheck{FieldCheck::None, nullptr, nullptr, nullptr};

// One hue per kind, far enough apart to be named at a glance: slate (plain), blue
// (one-way), green (bouncer), orange (sticky), yellow (speed), red (deadly), violet
// (size), cyan (wind), magenta on black (game over).
inline constexpr PieceKind kKinds[] = {
    {.type = Landmark::_NONE,
     .name = "plain",
     .trigger = false,
     .look = {false, {0.66f, 0.7f, 0.78f, 1}, {0, 0, 0, 0}, MeshCue::None, {1, 1, 1, 1}, nullptr},
     .broken = BrokenLook::Slot0,
     .brokenSound = SoundManager::_destroy_basic,
     .breaking = Breaking::Breaks,
     .blocksShowBreak = true,
     .aimSight = AimSight::Never,
     .aimRule = AimRule::Wall,
     .check = kNoCheck},
    {.type = Landmark::_Velocity,
     .name = "speed",
     .trigger = true,
     .look = {true,
              {0.3f, 0.26f, 0.03f, 1},
              {1.0f, 0.86f, 0.15f, 1},
              MeshCue::Pulses,
              {1.0f, 0.9f, 0.3f, 1},
              [](const Landmark& piece, MeshRenderer& r) {
                // Chevrons point out and race outwards where the ball speeds up; they point
                // in and creep inwards where it slows.
                r.cueSpeed = piece.addVelocity >= 1 ? 1.2f * std::clamp(piece.addVelocity, 1.0f, 4.0f) : -0.4f;
              }},
     .broken = BrokenLook::Slot0,
     .brokenSound = SoundManager::_destroy_basic,
     .breaking = Breaking::FliesThrough,
     .blocksShowBreak = false,
     .aimSight = AimSight::FallingUnlessBreaking,
     .aimRule = AimRule::Unforeseen,
     .check = {FieldCheck::NonZero, "velocity zone", "addVelocity", &Landmark::addVelocity}},
    {.type = Landmark::_ONEWAY,
     .name = "one-way",
     .trigger = false,
     .look = {true,
              {0.12f, 0.24f, 0.5f, 1},
              {0.45f, 0.7f, 1.0f, 1},
              MeshCue::Arrows,
              {0.55f, 0.78f, 1.0f, 1},
              [](const Landmark& piece, MeshRenderer& r) {
                r.cueDirection = piece_look::OpenDirection(piece.mWAY);
                // The arrows hold still: a moving one would be cut in two by the edge of a
                // small gate.
                r.cueSpeed = 0;
                // A way the game does not know never opens: no arrow then.
                if (r.cueDirection.SqrMagnitude() == 0) r.cue = MeshCue::None;
              }},
     .broken = BrokenLook::Slot3,
     .brokenSound = SoundManager::_destroy_basic,
     .breaking = Breaking::FliesThrough,
     .blocksShowBreak = true,
     .aimSight = AimSight::Never,
     .aimRule = AimRule::OneWay,
     .check = kNoCheck},
    {.type = Landmark::_BOUNCE,
     .name = "bouncer",
     .trigger = false,
     .look = {false, {0.18f, 0.74f, 0.34f, 1}, {0, 0, 0, 0}, MeshCue::Bands, {0.78f, 1.0f, 0.82f, 1}, nullptr},
     .broken = BrokenLook::Slot2,
     .brokenSound = SoundManager::_destroy_basic,
     .breaking = Breaking::Breaks,
     .blocksShowBreak = true,
     .aimSight = AimSight::Never,
     .aimRule = AimRule::Bounce,
     .check = kNoCheck},
    {.type = Landmark::_STICK,
     .name = "sticky",
     .trigger = false,
     .look = {false, {0.96f, 0.52f, 0.1f, 1}, {0, 0, 0, 0}, MeshCue::Dots, {0.45f, 0.2f, 0.02f, 1}, nullptr},
     .broken = BrokenLook::Slot1,
     .brokenSound = SoundManager::_destroy_basic,
     .breaking = Breaking::Breaks,
     .blocksShowBreak = true,
     .aimSight = AimSight::Never,
     .aimRule = AimRule::Stop,
     .check = kNoCheck},
    {.type = Landmark::_DIE,
     .name = "deadly",
     .trigger = true,
     .look = {true, {0.7f, 0.08f, 0.06f, 1}, {1.0f, 0.45f, 0.4f, 1}, MeshCue::Spikes, {1.0f, 0.55f, 0.5f, 1}, nullptr},
     .broken = BrokenLook::Bomb,
     .brokenSound = SoundManager::_destroy_die,
     .breaking = Breaking::Breaks,
     .blocksShowBreak = true,
     .aimSight = AimSight::UnlessBreaking,
     .aimRule = AimRule::Stop,
     .check = kNoCheck},
    {.type = Landmark::_SizeChange,
     .name = "size",
     .trigger = true,
     .look = {false,
              {0.78f, 0.64f, 1.0f, 1},
              {0, 0, 0, 0},
              MeshCue::Minus,
              {1, 1, 1, 1},
              [](const Landmark& piece, MeshRenderer& r) {
                if (piece.changeSize > 1) r.cue = MeshCue::Plus;
                r.glow = 0.18f;
                r.glowColor = Color{0.78f, 0.66f, 1.0f, 0.7f};
              }},
     .broken = BrokenLook::SizeUpOrDown,
     .brokenSound = SoundManager::_destroy_sizeChange,
     .breaking = Breaking::BreaksBySize,
     .blocksShowBreak = false,
     .aimSight = AimSight::UnlessBreaking,
     .aimRule = AimRule::Unforeseen,
     .check = {FieldCheck::Positive, "size pickup", "changeSize", &Landmark::changeSize}},
    {.type = Landmark::_Wind,
     .name = "wind",
     .trigger = true,
     .look = {true,
              {0.02f, 0.12f, 0.15f, 1},
              {0.3f, 0.86f, 0.95f, 1},
              MeshCue::Streaks,
              {0.7f, 0.97f, 1.0f, 1},
              [](const Landmark& piece, MeshRenderer& r) {
                r.cueDirection = piece.windVelocity;
                // The lines run with the wind, faster where it blows harder, and a harder
                // wind has more heads on each line, so a still frame tells it too.
                r.cueSpeed = std::clamp(piece.windVelocity.Magnitude() * 0.35f, 0.8f, 8.0f);
                r.cueLevel = piece_look::WindLevel(piece.windVelocity);
              }},
     .broken = BrokenLook::Slot0,
     .brokenSound = SoundManager::_destroy_basic,
     .breaking = Breaking::FliesThrough,
     .blocksShowBreak = false,
     .aimSight = AimSight::Always,
     .aimRule = AimRule::Unforeseen,
     .check = kNoCheck},
    {.type = Landmark::_GAMEOVER,
     .name = "game-over",
     .trigger = true,
     .look =
         {true, {0.05f, 0.02f, 0.05f, 1}, {0.86f, 0.12f, 0.66f, 1}, MeshCue::Crosses, {0.95f, 0.3f, 0.8f, 1}, nullptr},
     .broken = BrokenLook::Slot0,
     .brokenSound = SoundManager::_destroy_basic,
     .breaking = Breaking::Fails,
     .blocksShowBreak = false,
     .aimSight = AimSight::Always,
     .aimRule = AimRule::Stop,
     .check = kNoCheck},
};

// What a number no kind has gets: the plain look, no rule, no check. Such pieces are
// solid, and the stage checks call them odd.
inline constexpr PieceKind kUnknown{.type = static_cast<Landmark::TYPE>(-1),
                                    .name = "unknown",
                                    .trigger = false,
                                    .look = kKinds[0].look,
                                    .broken = BrokenLook::Slot0,
                                    .brokenSound = SoundManager::_destroy_basic,
                                    .breaking = Breaking::FliesThrough,
                                    .blocksShowBreak = false,
                                    .aimSight = AimSight::Never,
                                    .aimRule = AimRule::Slide,
                                    .check = kNoCheck};

// Row i is the kind numbered i.
static_assert([] {
  for (std::size_t i = 0; i < std::size(kKinds); ++i)
    if (kKinds[i].type != static_cast<int>(i)) return false;
  return true;
}());

// The kinds are numbered 0 to kKindCount - 1; kKindCount is the first number no kind has.
inline constexpr int kKindCount = static_cast<int>(std::size(kKinds));

// The row of `type`; null for a number no kind has.
constexpr const PieceKind* Find(int type) {
  if (type < 0 || type >= kKindCount) return nullptr;
  return &kKinds[type];
}

// The row of `type`, or the row of an unknown kind.
constexpr const PieceKind& Of(int type) {
  const PieceKind* kind = Find(type);
  return kind ? *kind : kUnknown;
}

}  // namespace piece_kinds
