/*
 * Turns a profile name into settings by starting from the struct's defaults and overriding only
 * what differs, so a changed default in AdProfile also reaches the profiles that leave that field
 * alone, "always" above all.
 */
#include "platform/sim/ad_profile.h"

#include "platform/engine.h"

namespace engine::sim {

std::optional<AdProfile> AdProfile::Named(std::string_view name, std::uint32_t seed) {
  AdProfile p;
  p.seed = seed;
  p.name = std::string(name);
  if (name == "always") return p;
  if (name == "never") {
    p.fillPercent = 0;
    return p;
  }
  if (name == "flaky") {
    p.fillPercent = 60;
    p.loadSeconds = 1.0f;
    p.failureMessage = "Network error";
    p.skipPercent = 33;
    return p;
  }
  if (name == "slow") {
    p.loadSeconds = 8.0f;
    p.adSeconds = 15.0f;
    return p;
  }
  engine::Log("Ads: unknown profile " + engine::EscapeForLog(name) + "; use always, never, flaky or slow");
  return std::nullopt;
}

}  // namespace engine::sim
