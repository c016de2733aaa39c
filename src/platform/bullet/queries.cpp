// Sphere casts and overlaps over the world's snapshot of collider shapes, and ignored
// pairs. The snapshot holds every collider where the last step left it, in creation
// order, so the first of two equally near hits is always the same one.
#include "platform/bullet/world_state.h"

namespace engine::bullet {

namespace {

// Layers are 0 to 31 (GameObject::SetLayer refuses others).
bool InMask(int layer, int mask) { return (static_cast<unsigned>(mask) >> layer) & 1u; }

// The record's collider when a query with these rules may report it; null otherwise.
Collider* Reportable(const QueryRecord& r, int layerMask, bool withTriggers) {
  const ColliderProxy& p = *r.proxy;
  if (!p.collider) return nullptr;  // left since the last step, and its object may be gone
  if ((p.trigger && !withTriggers) || !InMask(r.object->layer(), layerMask)) return nullptr;
  return p.collider;
}

}  // namespace

std::optional<RaycastHit> WorldState::SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                                 int layerMask, QueryTriggerInteraction triggers) const {
  const float length = direction.Magnitude();
  if (!(length > 1e-12f) || !(maxDistance >= 0) || !(radius >= 0)) return std::nullopt;
  const Vector3 dir = direction / length;
  const bool withTriggers = HitsTriggers(triggers);
  const Aabb reach = SweptSphereBounds(origin, radius, dir, maxDistance);
  // The nearest hit so far and its collider; the answer is made once, at the end.
  SweepHit best{};
  Collider* bestCollider = nullptr;
  float limit = maxDistance;
  bounds.ForEachOverlapping(reach, [&](std::size_t i) {
    const QueryRecord& r = records[i];
    Collider* collider = Reportable(r, layerMask, withTriggers);
    if (!collider) return;
    auto hit = SweepSphere(r.shape, origin, radius, dir, limit);
    if (!hit || (bestCollider && !(hit->distance < best.distance))) return;
    best = *hit;
    bestCollider = collider;
    limit = hit->distance;
  });
  if (!bestCollider) return std::nullopt;
  return RaycastHit{best.point, best.normal, best.distance, bestCollider};
}

std::vector<Collider*> WorldState::OverlapSphere(Vector3 center, float radius, int layerMask,
                                                 QueryTriggerInteraction triggers) const {
  std::vector<Collider*> found;
  if (!(radius >= 0)) return found;
  const bool withTriggers = HitsTriggers(triggers);
  const Aabb reach = SweptSphereBounds(center, radius, Vector3::Up(), 0);
  bounds.ForEachOverlapping(reach, [&](std::size_t i) {
    const QueryRecord& r = records[i];
    Collider* collider = Reportable(r, layerMask, withTriggers);
    if (!collider) return;
    if (SignedDistance(r.shape, center) <= radius) found.push_back(collider);
  });
  return found;
}

void WorldState::SetIgnored(Collider& a, Collider& b, bool ignore) {
  PairKey key = PairKey::Of(a.InstanceId(), b.InstanceId());
  if (ignore) {
    ignored.insert(key);
    pendingCleans.emplace_back(&a, &b);
  } else {
    ignored.erase(key);
  }
}

}  // namespace engine::bullet
