#include "platform/render.h"

namespace engine {

void MeshRenderer::Describe(Fields& f) {
  f("shape", shape);
  f("color", color);
  f("cue", cue);
  f("cueColor", cueColor);
  f("cueDirection", cueDirection);
  f("cueSpeed", cueSpeed);
  f("cueLevel", cueLevel);
  f("flat", flat);
  f("rimColor", rimColor);
  f("glow", glow);
  f("glowColor", glowColor);
}

}  // namespace engine
