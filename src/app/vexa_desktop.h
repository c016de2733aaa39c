// The Vexa SDK's Java side on the desktop: its fill, delays and ad time follow the run's ad
// profile, and its ads are drawn by the shared overlay (platform/sim/ad_overlay.h), whose
// close button tells the SDK the player closed the ad.
#pragma once

#include "platform/sim/ad_profile.h"

// Main thread, once the Java bridge is up; false (with one log line) when the SDK's classes
// cannot be reached, and the SDK keeps its own behaviour.
bool ConnectVexaToDesktop(const engine::sim::AdProfile& profile);
