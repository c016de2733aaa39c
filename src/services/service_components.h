#pragma once

// Registers the platform-services behaviours (the start-up web page, the funnel tracker)
// and the web view component they use, for scene files and dumps. Idempotent.
namespace services {
void RegisterServiceComponents();
}  // namespace services
