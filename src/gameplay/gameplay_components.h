// Registers every component type of play (balls, pieces, the stage manager, the aim lines
// and the small stage behaviours) for scene files. Idempotent; call once at start-up.
#pragma once

namespace gameplay {
void RegisterGameplayComponents();
}  // namespace gameplay
