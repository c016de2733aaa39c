// Registers every component type of the game, so scene files can name them. Idempotent.
#pragma once

namespace app {
void RegisterGameComponents();
}
