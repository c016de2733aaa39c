/*
 * Generates vertices and 16-bit triangle indices for the box, the sphere and the cylinder.
 * BuildMesh picks the generator, and GlRenderer::Init uploads the result once per shape. A vertex
 * is shared between triangles only where they agree on its normal, so flat faces keep hard edges
 * while round ones shade smoothly.
 */
#include "platform/sdl/meshes.h"

#include <cmath>
#include <numbers>

namespace engine::sdl {

namespace {

using engine::Vector3;

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

// Cuts the quad along its a-c diagonal into a, b, c and a, c, d, so the corners must be given in
// order round the face.
void AddQuad(MeshData& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 normal) {
  auto base = static_cast<std::uint16_t>(m.vertices.size());
  for (Vector3 p : {a, b, c, d}) m.vertices.push_back({p, normal});
  for (int i : {0, 1, 2, 0, 2, 3}) m.indices.push_back(static_cast<std::uint16_t>(base + i));
}

MeshData Box() {
  MeshData m;
  // Each face: its normal and two axes spanning it.
  const Vector3 faces[6][3] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                               {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                               {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}};
  for (const auto& f : faces) {
    // Opposite faces use the same two axes, so their winding differs when seen from outside; the
    // renderer draws with face culling off.
    Vector3 c = f[0] * 0.5f, u = f[1] * 0.5f, v = f[2] * 0.5f;
    AddQuad(m, c - u - v, c + u - v, c + u + v, c - u + v, f[0]);
  }
  return m;
}

MeshData Sphere() {
  constexpr int kRings = 16, kSegments = 32;
  MeshData m;
  for (int r = 0; r <= kRings; ++r) {
    float polar = std::numbers::pi_v<float> * r / kRings;
    // Column 32 repeats the place of column 0, so no index has to wrap. That makes 17 x 33 = 561
    // vertices, well within 16 bits.
    for (int s = 0; s <= kSegments; ++s) {
      float azimuth = kTwoPi * s / kSegments;
      Vector3 n{std::sin(polar) * std::cos(azimuth), std::cos(polar), std::sin(polar) * std::sin(azimuth)};
      m.vertices.push_back({n * 0.5f, n});
    }
  }
  for (int r = 0; r < kRings; ++r) {
    for (int s = 0; s < kSegments; ++s) {
      // Vertex b lies one ring below a: r = 1 and s = 2 give 35 and 68.
      auto a = static_cast<std::uint16_t>(r * (kSegments + 1) + s);
      auto b = static_cast<std::uint16_t>(a + kSegments + 1);
      for (int i : {int{a}, int{b}, a + 1, a + 1, int{b}, b + 1}) m.indices.push_back(static_cast<std::uint16_t>(i));
    }
  }
  return m;
}

MeshData Cylinder() {
  constexpr int kSegments = 32;
  MeshData m;
  for (int s = 0; s < kSegments; ++s) {
    float a0 = kTwoPi * s / kSegments, a1 = kTwoPi * (s + 1) / kSegments;
    Vector3 n0{std::cos(a0), 0, std::sin(a0)}, n1{std::cos(a1), 0, std::sin(a1)};
    Vector3 p0 = n0 * 0.5f, p1 = n1 * 0.5f;
    auto base = static_cast<std::uint16_t>(m.vertices.size());
    m.vertices.push_back({p0 + Vector3{0, -1, 0}, n0});
    m.vertices.push_back({p1 + Vector3{0, -1, 0}, n1});
    m.vertices.push_back({p1 + Vector3{0, 1, 0}, n1});
    m.vertices.push_back({p0 + Vector3{0, 1, 0}, n0});
    for (int i : {0, 1, 2, 0, 2, 3}) m.indices.push_back(static_cast<std::uint16_t>(base + i));
  }
  for (float y : {1.0f, -1.0f}) {
    auto centre = static_cast<std::uint16_t>(m.vertices.size());
    Vector3 normal{0, y, 0};
    m.vertices.push_back({normal, normal});
    // The rim repeats its first point too: the fan's last triangle is 0, 32, 33 from the centre.
    for (int s = 0; s <= kSegments; ++s) {
      float a = kTwoPi * s / kSegments;
      m.vertices.push_back({Vector3{std::cos(a) * 0.5f, y, std::sin(a) * 0.5f}, normal});
    }
    for (int s = 0; s < kSegments; ++s) {
      for (int i : {0, s + 1, s + 2}) m.indices.push_back(static_cast<std::uint16_t>(centre + i));
    }
  }
  return m;
}

}  // namespace

MeshData BuildMesh(engine::MeshShape shape) {
  switch (shape) {
    case engine::MeshShape::Sphere:
      return Sphere();
    case engine::MeshShape::Cylinder:
      return Cylinder();
    case engine::MeshShape::Box:
      break;
  }
  // A value outside the enum also ends up here.
  return Box();
}

}  // namespace engine::sdl
