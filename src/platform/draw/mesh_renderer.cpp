#include "platform/render.h"

namespace engine {

void MeshRenderer::Describe(Fields& f) {
  f("shape", shape);
  f("color", color);
}

}  // namespace engine
