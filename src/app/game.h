// Runs the game as the command line asks: builds the engine and its backends, opens the
// first scene, runs frames until quit or --frames, then writes the dump.
#pragma once

#include <string>

#include "app/options.h"
#include "platform/engine.h"

namespace app {

// Returns the process exit code: 0 after a normal run, 1 when no window can be opened, 2 for
// a bad replay or dump file.
int RunGame(const GameOptions& options);

// The dump written by --dump: every loaded scene with its objects' fields, and the store.
std::string DumpState(const engine::Engine& e);

}  // namespace app
