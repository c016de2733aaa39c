// Every kind of level piece in one table, in the order of Landmark::TYPE (stage files hold
// the numbers, so a new kind is appended). What the kinds share is read from here; what
// each one does to a ball is its contact rule in PlayerFire.cpp.
#pragma once

#include <cstddef>
#include <iterator>

#include "gameplay/Landmark.h"

struct PieceKind {
  Landmark::TYPE type;
  const char* name;  // as the stage tool reports it
  bool trigger;      // a zone the ball flies through; otherwise a wall it meets
};

inline constexpr PieceKind kPieceKinds[] = {
    {Landmark::_NONE, "plain", false},        {Landmark::_Velocity, "speed", true},
    {Landmark::_ONEWAY, "one-way", false},    {Landmark::_BOUNCE, "bouncer", false},
    {Landmark::_STICK, "sticky", false},      {Landmark::_DIE, "deadly", true},
    {Landmark::_SizeChange, "size", true},    {Landmark::_Wind, "wind", true},
    {Landmark::_GAMEOVER, "game-over", true},
};

// The row of `type`; null for a number no kind has.
constexpr const PieceKind* FindPieceKind(int type) {
  if (type < 0 || type >= static_cast<int>(std::size(kPieceKinds))) return nullptr;
  return &kPieceKinds[type];
}

// Row i is the kind numbered i.
static_assert([] {
  for (std::size_t i = 0; i < std::size(kPieceKinds); ++i)
    if (kPieceKinds[i].type != static_cast<int>(i)) return false;
  return true;
}());
