#include "app/frame_profile.h"

#include <time.h>

namespace app {

namespace {

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

double FrameProfile::MainThreadSeconds() { return Seconds(CLOCK_THREAD_CPUTIME_ID); }
double FrameProfile::WallSeconds() { return Seconds(CLOCK_MONOTONIC); }

void FrameProfile::FrameStarts() {
  if (!enabled_) return;
  wallStart_ = WallSeconds();
  cpuStart_ = MainThreadSeconds();
}

void FrameProfile::FrameEnds(long frame) {
  if (!enabled_) return;
  const double wall = WallSeconds() - wallStart_, cpu = MainThreadSeconds() - cpuStart_;
  ++frames_;
  if (frame == 0) return;  // it loads the first scene: start-up's, which --profile-startup times
  if (wall > slowestWall_) {
    slowestWall_ = wall;
    slowestWallFrame_ = frame;
  }
  if (cpu > slowestCpu_) {
    slowestCpu_ = cpu;
    slowestCpuFrame_ = frame;
  }
}

std::string FrameProfile::Format() const {
  char line[200];
  std::snprintf(line, sizeof line,
                "frames: %ld, slowest %.2f ms (frame %ld), most processor time %.2f ms (frame %ld)\n", frames_,
                slowestWall_ * 1e3, slowestWallFrame_, slowestCpu_ * 1e3, slowestCpuFrame_);
  return line;
}

void FrameProfile::Print(std::FILE* out) const {
  if (!enabled_) return;
  std::fputs(Format().c_str(), out);
  std::fflush(out);
}

}  // namespace app
