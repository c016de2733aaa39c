#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/render.h"

namespace engine {

namespace {

// A well-mixed hash of (seed, index) to 0..1, so every burst of the same seed repeats.
float Hash01(int seed, int index) {
  std::uint32_t h = static_cast<std::uint32_t>(seed) * 0x9E3779B1u ^ static_cast<std::uint32_t>(index) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return static_cast<float>(h & 0xFFFFFF) / 0x1000000;
}

}  // namespace

void ParticleBurst::Emit() {
  origin_ = transform().position();
  age_ = 0;
  emitted_ = true;
}

std::vector<ParticleBurst::Particle> ParticleBurst::Particles() const {
  std::vector<Particle> out;
  if (!alive() || count <= 0) return out;
  out.reserve(static_cast<std::size_t>(count));
  float remaining = 1 - age_ / lifetime;
  // Directions on a golden-angle spiral cover the sphere evenly; the seed turns the
  // spiral and varies each particle's speed a little so bursts do not look stamped.
  constexpr float kGoldenAngle = std::numbers::pi_v<float> * (3 - 2.2360679775f);
  float turn = Hash01(seed, -1) * 2 * std::numbers::pi_v<float>;
  for (int i = 0; i < count; ++i) {
    float y = 1 - 2 * (i + 0.5f) / count;
    float r = std::sqrt(std::max(0.0f, 1 - y * y));
    float phi = i * kGoldenAngle + turn;
    Vector3 dir{r * std::cos(phi), y, r * std::sin(phi)};
    float particleSpeed = speed * (0.6f + 0.4f * Hash01(seed, i));
    // Particles slow down as they fade: distance covered grows like t (2 - t).
    float t = age_ / lifetime;
    float travelled = particleSpeed * lifetime * t * (1 - 0.5f * t);
    out.push_back({origin_ + dir * travelled, math::Clamp01(color.a * remaining)});
  }
  return out;
}

void ParticleBurst::OnEnable() { Emit(); }

void ParticleBurst::Update() {
  if (emitted_) age_ += time::deltaTime();
}

void ParticleBurst::Describe(Fields& f) {
  f("count", count);
  f("color", color);
  f("speed", speed);
  f("lifetime", lifetime);
  f("size", size);
  f("seed", seed);
}

}  // namespace engine
