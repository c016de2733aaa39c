// The systems and the dump every run of the game shares, windowed or not. Kept apart from
// the desktop runner so headless programs (tests, the stage tool) link none of the
// desktop's window, web view and audio libraries.
#include <nlohmann/json.hpp>

#include "app/game.h"
#include "platform/physics.h"
#include "platform/sim/admob_sim.h"
#include "platform/sim/game_services_sim.h"
#include "platform/sim/tapjoy_placement_sim.h"
#include "platform/sim/tapjoy_sim.h"
#include "platform/sim/videonet_sim.h"
#include "services/GameServices.h"

namespace app {

void AddGameSystems(engine::Engine& e, const std::shared_ptr<engine::KeyValueStore>& store,
                    const std::filesystem::path& analyticsFile, const std::optional<sim::AdProfile>& ads) {
  e.AddSystem(std::make_shared<engine::PhysicsWorld>());
  sim::TapjoySim::Settings tapjoy;
  tapjoy.analyticsFile = analyticsFile;
  sim::TapjoySim::Install(e, tapjoy);
  if (ads) {
    sim::TapjoyPlacementSim::Install(e, *ads);
    sim::AdMobSim::Install(e, *ads);
    sim::VideoNetSim::Install(e, *ads);
  }
  sim::GameServicesSim::Settings games;
  const auto ids = GameServices::AchievementTable();
  for (std::size_t i = 0; i < ids.size(); ++i)
    games.achievements.push_back({std::string(ids[i]), std::to_string(10 * (i + 1)) + " Star"});
  sim::GameServicesSim::Install(e, store, games);
}

std::string DumpState(const engine::Engine& e) {
  nlohmann::json state = nlohmann::json::parse(e.DumpScenes());
  nlohmann::json store = nlohmann::json::object();
  for (const auto& [key, value] : e.prefs().entries())
    std::visit([&](const auto& v) { store[key] = v; }, value);
  state["store"] = std::move(store);
  return state.dump(1);
}

}  // namespace app
