// A level piece: its kind, the numbers that kind needs and, for one-way walls, the open
// direction. The piece reacts to nothing itself; the ball that touches it, the aim line
// that looks ahead and the stage manager's break effects read these fields.
#pragma once

#include "platform/engine.h"

class Landmark final : public engine::Behaviour {
 public:
  // Stage files may hold any number here; those the game does not know are kept as they
  // are (an int underneath), and are refused by the stage checks.
  enum TYPE : int {
    _NONE = 0,        // plain solid piece
    _Velocity = 1,    // speed zone (trigger)
    _ONEWAY = 2,      // one-way wall (solid)
    _BOUNCE = 3,      // bouncer (solid)
    _STICK = 4,       // sticky piece (solid)
    _DIE = 5,         // deadly zone (trigger)
    _SizeChange = 6,  // size pickup (trigger)
    _Wind = 7,        // wind zone (trigger)
    _GAMEOVER = 8,    // game-over zone (trigger), deadly even to a ball that breaks pieces
  };
  // The direction in which a one-way wall lets a ball through, judged on the ball's
  // velocity just before the contact.
  enum WAY : int { _RIGHT = 0, _LEFT = 1, _UP = 2, _DOWN = 3 };

  TYPE mTYPE = _NONE;
  // _Velocity: the ball's velocity is multiplied by this on entering and divided by it on
  // leaving, so it must never be 0.
  float addVelocity = 0.2f;
  // _SizeChange: factor of the ball's scale and radius.
  float changeSize = 0.2f;
  // _Wind: acceleration in world units per second squared.
  engine::Vector3 windVelocity{1, 0, 0};
  // _ONEWAY: open direction.
  WAY mWAY = _RIGHT;

  // Zones become triggers on the trigger layer, walls become bodies that physics never
  // moves, and the piece takes the look of its kind; done once, on the piece's first frame.
  void Start() override;
  void Describe(engine::Fields& f) override;

  // Kinds that the ball flies through (gameplay/piece_kinds.h).
  static bool IsTriggerKind(TYPE t);
  // The values the table of kinds holds; anything else is an unknown kind.
  static bool IsKnownKind(TYPE t);
  // Whether a ball moving with `velocity` goes the open way of a one-way wall facing
  // `way`. An undefined direction never opens.
  static bool OpensFor(WAY way, engine::Vector3 velocity);
};
