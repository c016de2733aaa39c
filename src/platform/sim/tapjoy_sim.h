// The Tapjoy SDK on the desktop: a stand-in that answers engine::Tapjoy (platform/tapjoy.h)
// with the same calls and events as the real SDK. It connects by itself after a set delay,
// or fails to; a connected SDK records every tracked event and appends it as one JSON line
// to an analytics file, so that a person can follow the funnel:
//   {"time":"2026-01-31T12:00:00Z","category":"Tutorial Funnel","name":"...","value":0}
//
// The app installs one at start; tests install their own. Main thread only; the connection
// events are raised in the engine's input phase.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"

namespace engine::sim {

class TapjoySim final : public engine::System {
 public:
  struct Settings {
    // Seconds of real (unscaled) time from the install to the end of the first attempt.
    float connectDelay = 0.5f;
    // How the first attempt ends.
    bool connects = true;
    // Where tracked events are appended; empty: they are only kept in memory.
    std::filesystem::path analyticsFile;
  };

  struct TrackedEvent {
    std::string category;
    std::string name;
    std::int64_t value = 0;
  };

  // Adds a new simulation to `engine`; it answers engine::Tapjoy from now until it is
  // destroyed with the engine (a later install takes over from an earlier one).
  static std::shared_ptr<TapjoySim> Install(engine::Engine& engine, Settings settings);
  ~TapjoySim() override;

  // Starts another attempt that ends `delaySeconds` of real time from now, as the real SDK
  // does when the network comes back. Replaces an attempt under way; ignored once
  // connected.
  void StartConnecting(bool connects, float delaySeconds);

  bool connected() const { return connected_; }
  // Every event sent so far, oldest first.
  const std::vector<TrackedEvent>& trackedEvents() const { return tracked_; }

  // For engine::Tapjoy.
  void Track(std::string_view category, std::string_view name, std::int64_t value);

  void Input(engine::Engine& engine) override;

 private:
  explicit TapjoySim(Settings settings);
  void Append(const TrackedEvent& event);

  Settings settings_;
  bool connected_ = false;
  bool attempting_ = false;
  bool attemptConnects_ = false;
  float attemptLeft_ = 0;  // seconds
  bool reportedWriteFailure_ = false;
  std::vector<TrackedEvent> tracked_;
};

}  // namespace engine::sim
