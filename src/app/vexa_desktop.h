// The Vexa SDK's Java side on the desktop: its fill, delays and ad time follow the run's ad
// profile, and its ads are drawn by the shared overlay (platform/sim/ad_overlay.h), whose
// close button tells the SDK the player closed the ad.
#pragma once

#include <memory>

#include "platform/engine.h"
#include "platform/sim/ad_profile.h"

namespace app {

// Once the Java bridge is up; false (with one log line) when the SDK's classes cannot be
// reached, and the SDK keeps its own behaviour. With `gameClock` its delays run on the
// clock that VexaGameClock moves instead of the wall clock.
bool ConnectVexaToDesktop(const engine::sim::AdProfile& profile, bool gameClock);

// Moves the SDK's clock on by each frame's unscaled time, at the end of the frame; what
// falls due has reached the game before the next frame. For headless runs, which run far
// faster than real time: the SDK then answers at the game time a window would see.
std::shared_ptr<engine::System> VexaGameClock();

}  // namespace app
