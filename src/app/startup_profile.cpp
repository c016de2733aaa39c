/*
 * Times start-up as back-to-back spans on a steady clock: each span begins where the last one
 * ended, so the total has no gaps between phases.
 */
#include "app/startup_profile.h"

namespace app {

StartupProfile::StartupProfile(bool enabled, std::FILE* out)
    : enabled_(enabled), out_(out), start_(Clock::now()), last_(start_) {}

void StartupProfile::Mark(const char* phase) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  // Only the pointer is stored, so the text must outlive the profile, as a string literal does.
  phases_.push_back({phase, std::chrono::duration<double, std::milli>(now - last_).count()});
  last_ = now;
}

void StartupProfile::TitleDrawn() {
  if (!enabled_ || printed_) return;
  Mark("first title frame");
  // Later calls return at the top, so the profile prints once.
  printed_ = true;
  const std::string text = Format();
  std::fputs(text.c_str(), out_);
  std::fflush(out_);  // read by a benchmark through a pipe while the game runs on
}

std::string StartupProfile::Format() const {
  std::string text;
  char line[160];
  double total = 0;
  for (const Phase& p : phases_) {
    std::snprintf(line, sizeof line, "startup: %-24s %8.1f ms\n", p.name, p.ms);
    text += line;
    total += p.ms;
  }
  std::snprintf(line, sizeof line, "startup: %-24s %8.1f ms\n", "title drawn after", total);
  return text + line;
}

}  // namespace app
