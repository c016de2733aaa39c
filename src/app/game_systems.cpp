// The systems and the dump every run of the game shares, windowed or not. Kept apart from
// the desktop runner so headless programs (tests, the stage tool) link none of the
// desktop's window, web view and audio libraries.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string_view>

#include "app/game.h"
#include "platform/physics.h"
#include "platform/sim/admob_sim.h"
#include "platform/sim/tapjoy_placement_sim.h"
#include "platform/sim/tapjoy_sim.h"
#include "platform/sim/videonet_sim.h"
#include "services/game_services.h"

namespace app {

void AddGameSystems(engine::Engine& e, const std::shared_ptr<engine::KeyValueStore>& store,
                    const std::filesystem::path& analyticsFile, const std::optional<engine::sim::AdProfile>& ads) {
  e.AddSystem(std::make_shared<engine::PhysicsWorld>());
  engine::sim::TapjoySim::Settings tapjoy;
  tapjoy.analyticsFile = analyticsFile;
  engine::sim::TapjoySim::Install(e, tapjoy);
  if (ads) {
    engine::sim::TapjoyPlacementSim::Install(e, *ads);
    engine::sim::AdMobSim::Install(e, *ads);
    engine::sim::VideoNetSim::Install(e, *ads);
  }
  engine::sim::GameServicesSim::Install(e, store, GamesPlatformSettings());
}

engine::sim::GameServicesSim::Settings GamesPlatformSettings() {
  engine::sim::GameServicesSim::Settings games;
  const auto ids = game_services::AchievementTable();
  for (std::size_t i = 0; i < ids.size(); ++i)
    games.achievements.push_back({std::string(ids[i]), std::to_string(10 * (i + 1)) + " Star"});
  return games;
}

namespace {

// Store keys and texts are bytes, JSON is UTF-8: a byte that is not part of UTF-8 is
// written as the four characters "\xNN".
std::string AsUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    if (std::size_t n = engine::Utf8SequenceLength(bytes)) {
      out.append(bytes.substr(0, n));
      bytes.remove_prefix(n);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(bytes.front()));
      out += escaped;
      bytes.remove_prefix(1);
    }
  }
  return out;
}

}  // namespace

std::string DumpState(const engine::Engine& e) {
  nlohmann::json state = nlohmann::json::parse(e.DumpScenes());
  nlohmann::json store = nlohmann::json::object();
  for (const auto& [key, value] : e.prefs().entries()) {
    if (auto* text = std::get_if<std::string>(&value)) {
      store[AsUtf8(key)] = AsUtf8(*text);
    } else {
      store[AsUtf8(key)] = std::get<std::int32_t>(value);
    }
  }
  state["store"] = std::move(store);
  return state.dump(1);
}

}  // namespace app
