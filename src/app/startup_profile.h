// Where start-up goes, for --profile-startup: RunGame marks each phase as it ends, and the
// profile prints the phases with their milliseconds once the title's first frame has been
// drawn. Disabled, it records nothing.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace app {

class StartupProfile {
 public:
  // Times from now on.
  explicit StartupProfile(bool enabled, std::FILE* out = stdout);

  bool enabled() const { return enabled_; }
  // Ends the phase running since the last mark (or since the start).
  void Mark(const char* phase);
  // Marks the frame that first drew the title and prints the profile, once.
  void TitleDrawn();

  // The printed profile: one "startup: <phase> <ms> ms" line a phase, then the total.
  std::string Format() const;

 private:
  using Clock = std::chrono::steady_clock;
  struct Phase {
    const char* name;
    double ms;
  };
  bool enabled_;
  bool printed_ = false;
  std::FILE* out_;
  Clock::time_point start_, last_;
  std::vector<Phase> phases_;
};

}  // namespace app
