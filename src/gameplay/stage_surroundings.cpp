#include "gameplay/stage_surroundings.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "gameplay/SimpleRotator.h"
#include "gameplay/piece_kinds.h"
#include "gameplay/ping_pong_mover.h"
#include "gameplay/stage_layers.h"
#include "platform/physics.h"

namespace {

constexpr int kZonesMask = 1 << stage_layers::kTriggerPieces;
// A cast starts this far inside a zone that changes nothing, so the zone, which it then
// overlaps, is passed and what lies behind it is found.
constexpr float kIntoZone = 0.001f;
// Zones that change nothing passed in one cast, at most.
constexpr int kMaxPassedZones = 8;
// A ball meets a solid piece this much inside its radius: the physics world lets a ball
// resting on a piece sink about this far into it, and stops a fast one a little inside
// what it hits. Zones are met with the whole radius: any overlap is a contact there.
constexpr float kSolidSkin = 0.05f;
// Below this share of its motion toward a surface, a ball only grazes it.
constexpr float kGrazing = 0.05f;
// Nearer than this a ball still touches what it touched.
constexpr float kStillTouching = 0.02f;

// The object a contact with this collider names: its body's, when it has one.
engine::GameObject& ObjectHit(const engine::Collider& collider) {
  for (engine::Transform* t = &collider.gameObject().transform(); t; t = t->parent())
    if (t->gameObject().GetComponent<engine::Rigidbody>()) return t->gameObject();
  return collider.gameObject();
}

bool Moves(const engine::GameObject& go) {
  for (const engine::Transform* t = &go.transform(); t; t = t->parent())
    if (t->gameObject().GetComponent<PingPongMover>() || t->gameObject().GetComponent<SimpleRotator>()) return true;
  return false;
}

}  // namespace

StageSurroundings::StageSurroundings(const aim::Shot& shot)
    : solids_(!shot.passItem), passItem_(shot.passItem), gravity_(shot.gravity) {
  GatherSweeps();
  if (solids_)
    for (engine::Collider* c :
         engine::physics::OverlapSphere(shot.start, shot.radius + kStillTouching, stage_layers::kSolidPiecesMask,
                                        engine::QueryTriggerInteraction::UseGlobal))
      touchedAtStart_.push_back(c);
}

void StageSurroundings::GatherSweeps() {
  for (PingPongMover* mover : engine::FindObjectsOfType<PingPongMover>()) {
    engine::Transform& moved = mover->transform();
    // The corners of every box collider of the piece, now and shifted to both ends of its
    // way (the parent's scale and turn do not change while it moves).
    const math::Vector3 now = moved.position();
    const engine::Transform* parent = moved.parent();
    auto world = [&](math::Vector3 local) { return parent ? parent->TransformPoint(local) : local; };
    const math::Vector3 toStart = world(mover->startPosition()) - now;
    const math::Vector3 toEnd = world(mover->startPosition() + mover->offset) - now;
    Sweep sweep{{INFINITY, INFINITY, INFINITY},
                {-INFINITY, -INFINITY, -INFINITY},
                mover->gameObject().GetComponent<Landmark>()};
    std::function<void(engine::Transform&)> visit = [&](engine::Transform& t) {
      if (auto* box = t.gameObject().GetComponent<engine::BoxCollider>()) {
        for (int corner = 0; corner < 8; ++corner) {
          math::Vector3 half = box->size() * 0.5f;
          math::Vector3 local =
              box->center() + math::Vector3{corner & 1 ? half.x : -half.x, corner & 2 ? half.y : -half.y,
                                            corner & 4 ? half.z : -half.z};
          math::Vector3 p = t.TransformPoint(local);
          for (math::Vector3 at : {p + toStart, p + toEnd}) {
            sweep.lo = {std::min(sweep.lo.x, at.x), std::min(sweep.lo.y, at.y), std::min(sweep.lo.z, at.z)};
            sweep.hi = {std::max(sweep.hi.x, at.x), std::max(sweep.hi.y, at.y), std::max(sweep.hi.z, at.z)};
          }
        }
      }
      for (engine::Transform* child : t.children()) visit(*child);
    };
    visit(moved);
    if (sweep.lo.x <= sweep.hi.x) sweeps_.push_back(sweep);
  }
}

std::optional<aim::Obstacle> StageSurroundings::FirstSweep(math::Vector3 origin, float radius, math::Vector3 unit,
                                                           float reach) const {
  std::optional<aim::Obstacle> first;
  for (const Sweep& s : sweeps_) {
    // The ray of the sphere's centre against the box grown by the radius (a little early at
    // its corners, which only ends the line sooner).
    const float o[3] = {origin.x, origin.y, origin.z}, u[3] = {unit.x, unit.y, unit.z};
    const float lo[3] = {s.lo.x - radius, s.lo.y - radius, s.lo.z - radius};
    const float hi[3] = {s.hi.x + radius, s.hi.y + radius, s.hi.z + radius};
    float enter = -INFINITY, leave = INFINITY;
    int axis = 0;
    bool miss = false;
    for (int i = 0; i < 3 && !miss; ++i) {
      if (std::fabs(u[i]) < 1e-9f) {
        miss = o[i] < lo[i] || o[i] > hi[i];
        continue;
      }
      float a = (lo[i] - o[i]) / u[i], b = (hi[i] - o[i]) / u[i];
      if (a > b) std::swap(a, b);
      if (a > enter) {
        enter = a;
        axis = i;
      }
      leave = std::min(leave, b);
    }
    // A ball that waits inside a piece's way (one it rides on) is not stopped by it.
    if (miss || enter > leave || enter < 0 || enter > reach) continue;
    if (first && first->distance <= enter) continue;
    math::Vector3 normal;
    (axis == 0 ? normal.x : axis == 1 ? normal.y : normal.z) = u[axis] > 0 ? -1.0f : 1.0f;
    first = aim::Obstacle{enter, normal, s.piece, true};
  }
  return first;
}

bool StageSurroundings::ZoneMeets(const Landmark* piece) const {
  if (!piece) return false;
  switch (piece_kinds::Of(piece->mTYPE).aimSight) {
    case piece_kinds::AimSight::Never:
      return false;
    case piece_kinds::AimSight::Always:
      return true;
    case piece_kinds::AimSight::UnlessBreaking:
      return !passItem_;
    case piece_kinds::AimSight::FallingUnlessBreaking:
      return gravity_ && !passItem_;
  }
  return false;
}

const StageSurroundings::Known& StageSurroundings::Look(const engine::Collider& collider) const {
  for (const Known& k : known_)
    if (k.collider == &collider) return k;
  engine::GameObject& hit = ObjectHit(collider);
  Landmark* piece = hit.GetComponent<Landmark>();
  known_.push_back({&collider, piece, Moves(hit), collider.isTrigger() ? ZoneMeets(piece) : true});
  return known_.back();
}

std::optional<aim::Obstacle> StageSurroundings::Cast(math::Vector3 origin, float radius, math::Vector3 direction,
                                                     float reach) const {
  namespace physics = engine::physics;
  std::optional<aim::Obstacle> met;
  if (solids_) {
    if (auto hit = physics::SphereCast(origin, radius - kSolidSkin, direction, reach, stage_layers::kSolidPiecesMask,
                                       engine::QueryTriggerInteraction::UseGlobal)) {
      const Known& k = Look(*hit->collider);
      // How far the sphere closed in on the surface, whatever the angle it came at.
      const float closed = hit->distance * std::fabs(math::Dot(direction.Normalized(), hit->normal));
      const bool stillOn =
          closed < kSolidSkin + kStillTouching &&
          std::find(touchedAtStart_.begin(), touchedAtStart_.end(), hit->collider) != touchedAtStart_.end();
      const float facing = std::max(std::fabs(math::Dot(direction.Normalized(), hit->normal)), kGrazing);
      met = aim::Obstacle{hit->distance, hit->normal, stillOn ? nullptr : k.piece, k.moving,
                          std::max(0.0f, hit->distance - kSolidSkin / facing)};
    }
  }
  if (direction == math::Vector3::Zero()) return met;
  const math::Vector3 unit = direction.Normalized();
  if (auto sweep = FirstSweep(origin, radius, unit, met ? met->distance : reach)) met = sweep;
  float passed = 0;
  for (int n = 0; n < kMaxPassedZones; ++n) {
    const float limit = met ? met->distance : reach;
    auto zone = physics::SphereCast(origin + unit * passed, radius, direction, limit - passed, kZonesMask,
                                    engine::QueryTriggerInteraction::Collide);
    if (!zone) break;
    const Known& k = Look(*zone->collider);
    if (k.meets) {
      met = aim::Obstacle{passed + zone->distance, zone->normal, k.piece, k.moving};
      break;
    }
    passed += zone->distance + kIntoZone;
    if (passed >= limit) break;
  }
  return met;
}

bool StageSurroundings::Clear(math::Vector3 center, float radius) const {
  namespace physics = engine::physics;
  for (const Sweep& s : sweeps_) {
    const bool inside = center.x >= s.lo.x && center.x <= s.hi.x && center.y >= s.lo.y && center.y <= s.hi.y &&
                        center.z >= s.lo.z && center.z <= s.hi.z;
    math::Vector3 nearest{std::clamp(center.x, s.lo.x, s.hi.x), std::clamp(center.y, s.lo.y, s.hi.y),
                          std::clamp(center.z, s.lo.z, s.hi.z)};
    // Touching a swept box from outside is what a cast could meet; from inside it is not.
    if (!inside && math::Distance(nearest, center) <= radius) return false;
  }
  if (solids_ && !physics::OverlapSphere(center, radius - kSolidSkin, stage_layers::kSolidPiecesMask,
                                         engine::QueryTriggerInteraction::UseGlobal)
                      .empty())
    return false;
  for (engine::Collider* c :
       physics::OverlapSphere(center, radius, kZonesMask, engine::QueryTriggerInteraction::Collide))
    if (Look(*c).meets) return false;
  return true;
}
