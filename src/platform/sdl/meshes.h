// The renderer's solid shapes, built once on the CPU: position and outward normal per
// vertex, triangles as indices.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render.h"

namespace engine::sdl {

struct MeshData {
  struct Vertex {
    engine::Vector3 position, normal;
  };
  std::vector<Vertex> vertices;
  std::vector<std::uint16_t> indices;
};

// The shape as render.h describes it (box 1 x 1 x 1, sphere of diameter 1, cylinder of
// diameter 1 and height 2 along y), centred on the origin.
MeshData BuildMesh(engine::MeshShape shape);

}  // namespace engine::sdl
