// Where the frames' time goes, for --profile-frames: the loop times every frame (wall time
// and the main thread's processor time), and at exit the profile prints the slowest of each
// in one line, which a benchmark reads. The first frame, which loads the first scene, is
// start-up's (--profile-startup) and not among them.
#pragma once

#include <cstdio>
#include <string>

namespace app {

class FrameProfile {
 public:
  explicit FrameProfile(bool enabled) : enabled_(enabled) {}

  bool enabled() const { return enabled_; }
  // Around each frame, with its number (from 0).
  void FrameStarts();
  void FrameEnds(long frame);
  // "frames: N, slowest W ms (frame F), most processor time C ms (frame G)"
  std::string Format() const;
  void Print(std::FILE* out = stdout) const;

 private:
  static double MainThreadSeconds();
  static double WallSeconds();

  bool enabled_;
  long frames_ = 0;
  double wallStart_ = 0, cpuStart_ = 0;
  double slowestWall_ = 0, slowestCpu_ = 0;
  long slowestWallFrame_ = 0, slowestCpuFrame_ = 0;
};

}  // namespace app
