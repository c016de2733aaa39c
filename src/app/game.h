// Runs the game as the command line asks: builds the engine and its backends, opens the
// first scene, runs frames until quit or --frames, then writes the dump.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/options.h"
#include "platform/engine.h"
#include "platform/sim/ad_profile.h"
#include "platform/sim/game_services_sim.h"

namespace app {

// Returns the process exit code: 0 after a normal run, 1 when no window can be opened, 2 for
// a bad replay or dump file.
int RunGame(const GameOptions& options);

// The systems every run of the game has, windowed, headless or in a test: physics and the
// simulated outside services (analytics, the game-services platform, which keeps its
// records in `store`, and the ad networks, behaving as `ads` says; without a profile there
// are none, as tests of the ads install their own). `analyticsFile` receives the analytics
// events; empty: none.
void AddGameSystems(engine::Engine& e, const std::shared_ptr<engine::KeyValueStore>& store,
                    const std::filesystem::path& analyticsFile, const std::optional<engine::sim::AdProfile>& ads);

// The game-services platform of those systems: sign-ins succeed, and it holds this game's
// ten achievements ("10 Star" ... "100 Star"). Tests that need another answer start from it.
engine::sim::GameServicesSim::Settings GamesPlatformSettings();

// The dump written by --dump: every loaded scene with its objects' fields, and the store.
std::string DumpState(const engine::Engine& e);

}  // namespace app
