// Sphere casts and overlaps over the world's snapshot of collider shapes, and ignored
// pairs. The snapshot holds every collider where the last step left it, in creation
// order, so the first of two equally near hits is always the same one.
#include "platform/bullet/world_state.h"

namespace engine::bullet {

namespace {

bool InMask(int layer, int mask) { return layer >= 0 && layer < 32 && ((static_cast<unsigned>(mask) >> layer) & 1u); }

}  // namespace

std::optional<RaycastHit> WorldState::SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                                 int layerMask, QueryTriggerInteraction triggers) const {
  const float length = direction.Magnitude();
  if (!(length > 1e-12f) || !(maxDistance >= 0) || !(radius >= 0)) return std::nullopt;
  const Vector3 dir = direction / length;
  const bool withTriggers = HitsTriggers(triggers);
  const Aabb reach = SweptSphereBounds(origin, radius, dir, maxDistance);
  std::optional<RaycastHit> best;
  float limit = maxDistance;
  bounds.ForEachOverlapping(reach, [&](std::size_t i) {
    const QueryRecord& r = records[i];
    const ColliderProxy& p = *r.proxy;
    if (!p.collider || (p.trigger && !withTriggers)) return;
    if (!InMask(p.collider->gameObject().layer(), layerMask)) return;
    auto hit = SweepSphere(r.shape, origin, radius, dir, limit);
    if (!hit || (best && !(hit->distance < best->distance))) return;
    best = RaycastHit{hit->point, hit->normal, hit->distance, p.collider};
    limit = hit->distance;
  });
  return best;
}

std::vector<Collider*> WorldState::OverlapSphere(Vector3 center, float radius, int layerMask,
                                                 QueryTriggerInteraction triggers) const {
  std::vector<Collider*> found;
  if (!(radius >= 0)) return found;
  const bool withTriggers = HitsTriggers(triggers);
  const Aabb reach = SweptSphereBounds(center, radius, Vector3::Up(), 0);
  bounds.ForEachOverlapping(reach, [&](std::size_t i) {
    const QueryRecord& r = records[i];
    const ColliderProxy& p = *r.proxy;
    if (!p.collider || (p.trigger && !withTriggers)) return;
    if (!InMask(p.collider->gameObject().layer(), layerMask)) return;
    if (SignedDistance(r.shape, center) <= radius) found.push_back(p.collider);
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
