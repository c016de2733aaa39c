#include "platform/bullet/shape_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::bullet {

namespace {

using math::Dot;

constexpr float kTiny = 1e-12f;

float Component(Vector3 v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
Vector3 WithComponent(Vector3 v, int i, float value) {
  (i == 0 ? v.x : i == 1 ? v.y : v.z) = value;
  return v;
}
Vector3 Min(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vector3 Max(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
Vector3 Clamp(Vector3 v, Vector3 h) {
  return {std::clamp(v.x, -h.x, h.x), std::clamp(v.y, -h.y, h.y), std::clamp(v.z, -h.z, h.z)};
}

Vector3 ToLocal(const WorldShape& s, Vector3 v) { return {Dot(v, s.axes[0]), Dot(v, s.axes[1]), Dot(v, s.axes[2])}; }
Vector3 ToWorld(const WorldShape& s, Vector3 l) { return s.axes[0] * l.x + s.axes[1] * l.y + s.axes[2] * l.z; }

// The unit vector from `from` toward `to`, or `fallback` when they coincide.
Vector3 Direction(Vector3 from, Vector3 to, Vector3 fallback) {
  Vector3 v = to - from;
  float len = v.Magnitude();
  return len > kTiny ? v / len : fallback;
}

// --- boxes, in the box's own frame (centre at 0, half extents h)

float BoxDistance(Vector3 l, Vector3 h) {
  Vector3 q{std::fabs(l.x) - h.x, std::fabs(l.y) - h.y, std::fabs(l.z) - h.z};
  float outside = Max(q, {0, 0, 0}).Magnitude();
  float inside = std::min(std::max({q.x, q.y, q.z}), 0.0f);
  return outside + inside;
}

// The outward direction of the box surface nearest to l.
Vector3 BoxNormal(Vector3 l, Vector3 h) {
  Vector3 out = l - Clamp(l, h);
  float len = out.Magnitude();
  if (len > kTiny) return out / len;
  Vector3 q{std::fabs(l.x) - h.x, std::fabs(l.y) - h.y, std::fabs(l.z) - h.z};
  int axis = q.x >= q.y && q.x >= q.z ? 0 : (q.y >= q.z ? 1 : 2);
  return WithComponent({0, 0, 0}, axis, Component(l, axis) < 0 ? -1.0f : 1.0f);
}

// --- rays against round primitives: the first t in [0, maxT] at which a point moving from
// o along unit d reaches the primitive. The point is outside or on the surface at t = 0.

std::optional<float> RaySphere(Vector3 o, Vector3 d, Vector3 c, float r, float maxT) {
  Vector3 m = o - c;
  float b = Dot(m, d);
  float k = Dot(m, m) - r * r;
  if (k > 0 && b > 0) return std::nullopt;
  float disc = b * b - k;
  if (disc < 0) return std::nullopt;
  float t = std::max(-b - std::sqrt(disc), 0.0f);
  if (t > maxT) return std::nullopt;
  return t;
}

// Capsule around the segment a-b.
std::optional<float> RayCapsule(Vector3 o, Vector3 d, Vector3 a, Vector3 b, float r, float maxT) {
  Vector3 ab = b - a;
  float dd = Dot(ab, ab);
  if (dd < kTiny) return RaySphere(o, d, a, r, maxT);
  Vector3 m = o - a;
  float md = Dot(m, ab);
  float nd = Dot(d, ab);
  float c = dd * (Dot(m, m) - r * r) - md * md;
  if (c <= 0) {
    // Already within the infinite cylinder: beyond one end, that end's cap comes first
    // (a point of the cylinder level with an end lies inside its cap).
    if (md < 0) return RaySphere(o, d, a, r, maxT);
    if (md > dd) return RaySphere(o, d, b, r, maxT);
    return 0.0f;
  }
  float aq = dd - nd * nd;
  if (aq < kTiny * dd) return std::nullopt;  // parallel to the axis, outside the cylinder
  float bq = dd * Dot(m, d) - nd * md;
  float disc = bq * bq - aq * c;
  if (disc < 0) return std::nullopt;
  float t = (-bq - std::sqrt(disc)) / aq;
  if (t < 0) return std::nullopt;
  float axial = md + t * nd;
  if (axial < 0) return RaySphere(o, d, a, r, maxT);
  if (axial > dd) return RaySphere(o, d, b, r, maxT);
  if (t > maxT) return std::nullopt;
  return t;
}

void CapsuleSegment(const WorldShape& s, Vector3& a, Vector3& b) {
  Vector3 half = s.axes[s.size.axis] * s.size.halfHeight;
  a = s.center - half;
  b = s.center + half;
}

Vector3 ClosestOnSegment(Vector3 p, Vector3 a, Vector3 b) {
  Vector3 ab = b - a;
  float dd = Dot(ab, ab);
  if (dd < kTiny) return a;
  return a + ab * std::clamp(Dot(p - a, ab) / dd, 0.0f, 1.0f);
}

// --- sweeps per shape

std::optional<SweepHit> SweepBox(const WorldShape& s, Vector3 o, float r, Vector3 d, float maxT) {
  const Vector3 h = s.size.halfExtents;
  const Vector3 l = ToLocal(s, o - s.center);
  const Vector3 dl = ToLocal(s, d);

  // The path must pass through the box grown by r on every side, or nothing is met (most
  // boxes a query looks at end here, before any square root).
  float t0 = 0, t1 = maxT;
  for (int i = 0; i < 3; ++i) {
    float li = Component(l, i), di = Component(dl, i), e = Component(h, i) + r;
    if (std::fabs(di) < kTiny) {
      if (std::fabs(li) > e) return std::nullopt;
      continue;
    }
    float ta = (-e - li) / di, tb = (e - li) / di;
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return std::nullopt;
  }

  float start = BoxDistance(l, h) - r;
  if (start < -kTouchTolerance) return std::nullopt;
  if (start <= 0) {
    Vector3 n = BoxNormal(l, h);
    if (Dot(dl, n) >= 0) return std::nullopt;
    return SweepHit{0, s.center + ToWorld(s, Clamp(l, h)), ToWorld(s, n)};
  }

  // Where the entry into the grown box lies beside one face, the rounded box is met there;
  // beside an edge or a corner, the rounding of that edge or of the edges at that corner
  // is met first, if anything is.
  Vector3 entry = l + dl * t0;
  int above = 0, outside = 0;
  for (int i = 0; i < 3; ++i) {
    float p = Component(entry, i), hi = Component(h, i);
    if (p > hi) above |= 1 << i;
    if (p > hi || p < -hi) outside |= 1 << i;
  }
  auto corner = [&](int plusBits) {
    return Vector3{(plusBits & 1) ? h.x : -h.x, (plusBits & 2) ? h.y : -h.y, (plusBits & 4) ? h.z : -h.z};
  };
  float t = t0;
  int sides = (outside & 1) + ((outside >> 1) & 1) + ((outside >> 2) & 1);
  if (sides == 2) {
    int k = (outside & 1) == 0 ? 0 : (outside & 2) == 0 ? 1 : 2;
    auto hit = RayCapsule(l, dl, corner(above & ~(1 << k)), corner(above | (1 << k)), r, maxT);
    if (!hit) return std::nullopt;
    t = *hit;
  } else if (sides == 3) {
    std::optional<float> best;
    for (int k = 0; k < 3; ++k) {
      auto hit = RayCapsule(l, dl, corner(above), corner(above ^ (1 << k)), r, maxT);
      if (hit && (!best || *hit < *best)) best = hit;
    }
    if (!best) return std::nullopt;
    t = *best;
  }
  Vector3 centre = l + dl * t;
  Vector3 onBox = Clamp(centre, h);
  Vector3 n = Direction(onBox, centre, BoxNormal(centre, h));
  return SweepHit{t, s.center + ToWorld(s, onBox), ToWorld(s, n)};
}

}  // namespace

WorldShape PlaceShape(const ShapeSize& size, Vector3 center, Quaternion rotation) {
  WorldShape s;
  s.size = size;
  s.center = center;
  s.axes[0] = rotation * Vector3::Right();
  s.axes[1] = rotation * Vector3::Up();
  s.axes[2] = rotation * Vector3::Forward();
  switch (size.kind) {
    case ShapeKind::Box: {
      Vector3 e;
      for (int i = 0; i < 3; ++i) {
        float hi = Component(size.halfExtents, i);
        e += Vector3{std::fabs(s.axes[i].x), std::fabs(s.axes[i].y), std::fabs(s.axes[i].z)} * hi;
      }
      s.bounds = {center - e, center + e};
      break;
    }
    case ShapeKind::Sphere: {
      Vector3 e{size.radius, size.radius, size.radius};
      s.bounds = {center - e, center + e};
      break;
    }
    case ShapeKind::Capsule: {
      Vector3 a, b;
      CapsuleSegment(s, a, b);
      Vector3 e{size.radius, size.radius, size.radius};
      s.bounds = {Min(a, b) - e, Max(a, b) + e};
      break;
    }
  }
  return s;
}

float SignedDistance(const WorldShape& s, Vector3 p) {
  switch (s.size.kind) {
    case ShapeKind::Box:
      return BoxDistance(ToLocal(s, p - s.center), s.size.halfExtents);
    case ShapeKind::Sphere:
      return (p - s.center).Magnitude() - s.size.radius;
    case ShapeKind::Capsule: {
      Vector3 a, b;
      CapsuleSegment(s, a, b);
      return (p - ClosestOnSegment(p, a, b)).Magnitude() - s.size.radius;
    }
  }
  return 0;
}

Vector3 ClosestPoint(const WorldShape& s, Vector3 p) {
  if (SignedDistance(s, p) <= 0) return p;
  switch (s.size.kind) {
    case ShapeKind::Box:
      return s.center + ToWorld(s, Clamp(ToLocal(s, p - s.center), s.size.halfExtents));
    case ShapeKind::Sphere:
      return s.center + Direction(s.center, p, Vector3::Up()) * s.size.radius;
    case ShapeKind::Capsule: {
      Vector3 a, b;
      CapsuleSegment(s, a, b);
      Vector3 q = ClosestOnSegment(p, a, b);
      return q + Direction(q, p, Vector3::Up()) * s.size.radius;
    }
  }
  return p;
}

std::optional<SweepHit> SweepSphere(const WorldShape& s, Vector3 origin, float radius, Vector3 dir, float maxDistance) {
  if (s.size.kind == ShapeKind::Box) return SweepBox(s, origin, radius, dir, maxDistance);

  // Spheres and capsules: the moving centre against the shape's core (a point or a
  // segment) grown by both radii.
  Vector3 a = s.center, b = s.center;
  if (s.size.kind == ShapeKind::Capsule) CapsuleSegment(s, a, b);
  const float reach = s.size.radius + radius;
  Vector3 core = ClosestOnSegment(origin, a, b);
  float start = (origin - core).Magnitude() - reach;
  if (start < -kTouchTolerance) return std::nullopt;
  float t = 0;
  if (start <= 0) {
    if (Dot(dir, Direction(core, origin, -dir)) >= 0) return std::nullopt;
  } else {
    auto entry = RayCapsule(origin, dir, a, b, reach, maxDistance);
    if (!entry) return std::nullopt;
    t = *entry;
  }
  Vector3 centre = origin + dir * t;
  Vector3 q = ClosestOnSegment(centre, a, b);
  Vector3 n = Direction(q, centre, -dir);
  return SweepHit{t, q + n * s.size.radius, n};
}

Aabb SweptSphereBounds(Vector3 origin, float radius, Vector3 dir, float maxDistance) {
  if (!std::isfinite(maxDistance)) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    return {{-inf, -inf, -inf}, {inf, inf, inf}};
  }
  Vector3 end = origin + dir * maxDistance;
  Vector3 r{radius, radius, radius};
  return {Min(origin, end) - r, Max(origin, end) + r};
}

}  // namespace engine::bullet
