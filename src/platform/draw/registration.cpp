/*
 * Registers the drawing components under the type names scene files use, all at the default
 * execution order.
 */
#include "platform/render.h"

namespace engine {

void RegisterRenderComponents() {
  RegisterComponent<Camera>("Camera");
  RegisterComponent<MeshRenderer>("MeshRenderer");
  RegisterComponent<LineRenderer>("LineRenderer");
  RegisterComponent<ParticleBurst>("ParticleBurst");
  RegisterComponent<Animation>("Animation");
}

}  // namespace engine
