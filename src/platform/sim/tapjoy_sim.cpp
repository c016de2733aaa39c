#include "platform/sim/tapjoy_sim.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>

#include "platform/tapjoy.h"

namespace engine::sim {

namespace {

TapjoySim* gCurrent = nullptr;

std::string UtcNow() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace

std::shared_ptr<TapjoySim> TapjoySim::Install(engine::Engine& engine, Settings settings) {
  std::shared_ptr<TapjoySim> sim(new TapjoySim(std::move(settings)));
  engine.AddSystem(sim);
  gCurrent = sim.get();
  return sim;
}

TapjoySim::TapjoySim(Settings settings) : settings_(std::move(settings)) {
  StartConnecting(settings_.connects, settings_.connectDelay);
}

TapjoySim::~TapjoySim() {
  if (gCurrent == this) gCurrent = nullptr;
}

// Overwriting the three fields is what replaces a running attempt; the old one raises no event.
// Even a delay of 0 ends in the next Input, not in this call.
void TapjoySim::StartConnecting(bool connects, float delaySeconds) {
  if (connected_) return;
  attempting_ = true;
  attemptConnects_ = connects;
  attemptLeft_ = delaySeconds;
}

void TapjoySim::Input(engine::Engine& engine) {
  if (!attempting_) return;
  attemptLeft_ -= engine.unscaledDeltaTime();
  if (attemptLeft_ > 0) return;
  // Cleared before the events: a failure handler may call StartConnecting, and clearing it
  // afterwards would cancel that new attempt.
  attempting_ = false;
  if (attemptConnects_) {
    // Set before the event, so a success handler can already track.
    connected_ = true;
    engine::Tapjoy::OnConnectSuccess().Raise();
  } else {
    engine::Tapjoy::OnConnectFailure().Raise();
  }
}

// Events sent before the connection are lost, not queued for later.
void TapjoySim::Track(std::string_view category, std::string_view name, std::int64_t value) {
  if (!connected_) {
    engine::Log("Tapjoy: not connected; event " + engine::EscapeForLog(name) + " dropped");
    return;
  }
  tracked_.push_back({std::string(category), std::string(name), value});
  Append(tracked_.back());
}

void TapjoySim::Append(const TrackedEvent& event) {
  if (settings_.analyticsFile.empty()) return;
  nlohmann::json line = {
      {"time", UtcNow()}, {"category", event.category}, {"name", event.name}, {"value", event.value}};
  // The game's own file: never appended to through a link, never a pipe or a device.
  engine::OutFile out(settings_.analyticsFile, engine::OutFile::Mode::Append, engine::OutFile::Whose::Game);
  // Texts that are not UTF-8 are written with replacement characters rather than lost.
  if (!out.Write(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n') &&
      !reportedWriteFailure_) {
    reportedWriteFailure_ = true;
    engine::Log("Tapjoy: cannot append to " + engine::EscapeForLog(settings_.analyticsFile.string()) + " (" +
                out.why() + "); events are kept in memory only");
  }
}

}  // namespace engine::sim

namespace engine {

bool Tapjoy::IsConnected() { return engine::sim::gCurrent && engine::sim::gCurrent->connected(); }

void Tapjoy::TrackEvent(std::string_view category, std::string_view name, std::int64_t value) {
  if (!engine::sim::gCurrent) {
    Log("Tapjoy: no SDK in this run; event " + EscapeForLog(name) + " dropped");
    return;
  }
  engine::sim::gCurrent->Track(category, name, value);
}

TapjoyEvent<>& Tapjoy::OnConnectSuccess() {
  static TapjoyEvent<> event;
  return event;
}

TapjoyEvent<>& Tapjoy::OnConnectFailure() {
  static TapjoyEvent<> event;
  return event;
}

}  // namespace engine
