// How a simulated ad network behaves: fill, latency, failures, how long an ad runs, whether
// the viewer sits it out, and which thread delivers the network's events. Every simulated
// network (AdMob, Tapjoy placements, VideoNet, and the Vexa SDK's Java side) takes one.
//
// The named profiles are what `--ads PROFILE` chooses:
//   always  every request fills after 0.5 s; ads run 5 s and are watched to the end
//   never   every request fails after 0.5 s with "No fill"
//   flaky   60 % fill after 1 s, failures say "Network error"; a third of the ads are skipped
//   slow    every request fills after 8 s; ads run 15 s
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace engine::sim {

struct AdProfile {
  std::string name = "always";
  int fillPercent = 100;     // chance that a load fills, 0..100
  float loadSeconds = 0.5f;  // real time from a request to its answer
  std::string failureMessage = "No fill";
  float adSeconds = 5.0f;  // real time a full-screen ad runs
  int skipPercent = 0;     // chance that the viewer closes it early, 0..100
  bool ownThread = true;   // events come on the network's own thread
  std::uint32_t seed = 1;  // the same seed gives the same sequence of events

  // A profile by name; nothing (and one log line) for an unknown name.
  static std::optional<AdProfile> Named(std::string_view name, std::uint32_t seed = 1);
};

// A full-screen ad that a simulated network has up, for the desktop overlay to draw.
struct ScreenAd {
  std::string network;    // "AdMob", "Tapjoy", "VideoNet", "Vexa"
  float secondsLeft = 0;  // real time until it closes by itself
};

// The dice of one simulated network: draws happen in call order on the main thread, so the
// same seed and the same calls give the same answers whatever the threads do.
class AdDice {
 public:
  explicit AdDice(const AdProfile& profile) : profile_(profile), random_(profile.seed) {}
  bool Fills() { return Draw() < profile_.fillPercent; }
  bool Skips() { return Draw() < profile_.skipPercent; }

 private:
  int Draw() { return static_cast<int>(random_() % 100); }
  AdProfile profile_;
  std::mt19937 random_;
};

}  // namespace engine::sim
