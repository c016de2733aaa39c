#include "app/components.h"

#include "platform/engine.h"

namespace app {

void RegisterGameComponents() {
  // The engine registers its own types; each module adds its registration call here.
}

}  // namespace app
