#include "gameplay/aim_path.h"

#include <algorithm>
#include <cmath>

namespace aim {

namespace {

// Room left between a stretch proven free and what lies beyond it: far above the rounding
// of points summed step by step and above the distance at which a cast counts a touch.
constexpr float kMargin = 0.01f;
// Stretches of a curving line are proven free this many steps at a time at most.
constexpr int kMaxCurvedStretch = 64;
// A straight stretch looks at most this many steps ahead: a cast's cost grows with the
// pieces inside the box around its sweep, and a whole line's reach would take in the whole
// stage for the one piece it meets next.
constexpr int kLookAheadSteps = 128;

// The walk of one line: its points so far and the velocity of the next step.
class Walk {
 public:
  Walk(const Shot& shot, std::vector<Vector3>& points) : shot_(shot), points_(points), v_(shot.velocity) {
    points_.clear();
    points_.push_back(shot.start);
  }

  bool done() const { return done_; }
  Vector3 here() const { return points_[i_]; }
  const Vector3& velocity() const { return v_; }
  // Steps the walk may still take before its step cap or its length limit ends it (a few
  // more than it will take; never fewer).
  int StepsLeftAtMost() const {
    float lengthLeft = std::max(0.0f, shot_.limit - total_);
    float byLength = lengthLeft / shot_.segmentScale + 2;
    return static_cast<int>(std::min(static_cast<float>(kMaxSteps - i_), byLength));
  }

  // One step: the time to cover one step length, gravity, then the cast along the new
  // velocity; `cast` answers it, or says nothing is met.
  template <class Cast>
  void Step(Cast cast) {
    float speed = v_.Magnitude();
    float t = speed != 0 ? shot_.segmentScale / speed : 0;
    if (shot_.gravity) v_ += shot_.g * t;
    const Vector3 from = points_[i_];
    std::optional<Obstacle> hit;
    // A zero direction meets nothing, and a ball that breaks everything is stopped by nothing.
    if (!shot_.passItem && v_ != Vector3::Zero()) hit = cast(from, v_);
    if (!hit) {
      points_.push_back(from + v_ * t);
    } else if (!React(*hit, from)) {
      done_ = true;  // stopped at the touching point; this step's length does not count
      return;
    }
    total_ += math::Distance(from, points_[i_ + 1]);
    if (total_ > shot_.limit || ++i_ >= kMaxSteps) done_ = true;
  }

  // What a stretch proven free needs: the step without a cast.
  void FreeStep() {
    Step([](Vector3, Vector3) { return std::optional<Obstacle>(); });
  }

  // `count` free steps of a line without gravity. The velocity stays as it is, so the
  // step's offset is worked out once; the points and lengths are summed exactly as Step
  // sums them, so the line is the same to the last bit.
  void FreeStraightSteps(int count) {
    count = std::min(count, kMaxSteps - i_);  // the step cap ends the line first
    if (done_ || count <= 0) return;
    const float speed = v_.Magnitude();
    const Vector3 offset = v_ * (speed != 0 ? shot_.segmentScale / speed : 0);
    // Kept in locals, so the loop runs in registers (the points written could alias the
    // shot's limit, as far as the compiler knows).
    const float limit = shot_.limit;
    const std::size_t first = points_.size();
    points_.resize(first + count);
    Vector3* out = points_.data() + first;
    Vector3 from = out[-1];
    float total = total_;
    int taken = 0;
    while (taken < count) {
      const Vector3 to = from + offset;
      out[taken++] = to;
      total += math::Distance(from, to);
      from = to;
      if (total > limit) break;
    }
    points_.resize(first + taken);
    total_ = total;
    i_ += taken;
    if (total_ > shot_.limit || i_ >= kMaxSteps) done_ = true;
  }

  struct Saved {
    Vector3 v;
    float total;
    int i;
    bool done;
    std::size_t points;
  };
  Saved Save() const { return {v_, total_, i_, done_, points_.size()}; }
  void Restore(const Saved& s) {
    v_ = s.v;
    total_ = s.total;
    i_ = s.i;
    done_ = s.done;
    points_.resize(s.points);
  }

 private:
  // Appends the touching point and turns the velocity as the contact rules would; false
  // when the line ends there.
  bool React(const Obstacle& hit, Vector3 from) {
    points_.push_back(from + v_.Normalized() * hit.distance);
    const Vector3 vPrev = v_;
    float speed = v_.Magnitude();
    if (shot_.gravity) {
      v_ = v_ - shot_.g * ((shot_.segmentScale - hit.distance) / speed);
    } else {
      v_ = v_ / speed;
    }
    const Vector3 n = hit.normal;
    auto wall = [&](Vector3 along) {
      if (shot_.elastic) {
        v_ = math::Reflect(along, n);
      } else {
        v_ = along - n * math::Dot(along, n);
        points_.back() = from + v_.Normalized() * kSlideStep;
      }
    };
    if (!hit.piece) {
      wall(v_);
      return true;
    }
    switch (hit.piece->mTYPE) {
      case Landmark::_NONE:
        wall(vPrev);
        return true;
      case Landmark::_ONEWAY:
        if (Landmark::OpensFor(hit.piece->mWAY, v_)) {
          // Creeps on until a cast starts inside the wall, which no cast reports: from
          // there the line goes on through.
          points_.back() = from + vPrev.Normalized() * kCreepStep;
        } else {
          wall(v_);
        }
        return true;
      case Landmark::_BOUNCE:
        v_ = math::Reflect(v_, n);
        return true;
      case Landmark::_STICK:
      case Landmark::_DIE:
      case Landmark::_GAMEOVER:
        return false;
      default:
        return true;
    }
  }

  const Shot& shot_;
  std::vector<Vector3>& points_;
  Vector3 v_;
  float total_ = 0;
  int i_ = 0;
  bool done_ = false;
};

// Without gravity the line runs straight until it meets something: one cast along the
// whole stretch tells how many steps are free of anything their own casts could meet.
void StraightStretch(Walk& walk, const Shot& shot, const Surroundings& world) {
  auto realCast = [&](Vector3 from, Vector3 v) { return world.Cast(from, kCastRadius, v, shot.segmentScale); };
  int steps = std::min(walk.StepsLeftAtMost(), kLookAheadSteps);
  Vector3 v = walk.velocity();
  if (v == Vector3::Zero() || shot.passItem) {
    walk.FreeStep();
    return;
  }
  const float reach = steps * shot.segmentScale;
  auto ahead = world.Cast(walk.here(), kCastRadius, v, reach);
  // Step k casts over [k, k + 1] step lengths of the stretch; past the reach nothing is
  // known, so its end is kept at the same distance as anything met.
  const float clear = ahead ? ahead->distance : reach;
  int free = static_cast<int>(std::floor((clear - kMargin) / shot.segmentScale));
  walk.FreeStraightSteps(free);
  if (!walk.done()) walk.Step(realCast);
}

// A falling line curves: a sphere around a stretch's casts that touches nothing proves
// them all free; otherwise shorter stretches are tried, down to a single real cast.
void CurvedStretch(Walk& walk, const Shot& shot, const Surroundings& world, int& stretch) {
  auto realCast = [&](Vector3 from, Vector3 v) { return world.Cast(from, kCastRadius, v, shot.segmentScale); };
  Walk::Saved before = walk.Save();
  Vector3 lo = walk.here(), hi = walk.here();
  for (int k = 0; k < stretch && !walk.done(); ++k) {
    Vector3 from = walk.here();
    walk.FreeStep();
    // The cast of that step reached one step length along the velocity it had then,
    // which is the velocity the walk has now unless the step ended it.
    Vector3 reach = from + walk.velocity().Normalized() * shot.segmentScale;
    for (Vector3 p : {from, reach}) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
  }
  Vector3 center = (lo + hi) * 0.5f;
  float radius = math::Distance(lo, hi) * 0.5f + kCastRadius + kMargin;
  if (world.Clear(center, radius)) {
    stretch = std::min(stretch * 2, kMaxCurvedStretch);
    return;
  }
  walk.Restore(before);
  if (stretch > 1) {
    stretch /= 2;
    return;
  }
  walk.Step(realCast);
}

}  // namespace

void Simulate(const Shot& shot, const Surroundings& world, std::vector<Vector3>& points, Strategy strategy) {
  Walk walk(shot, points);
  if (strategy == Strategy::StepByStep) {
    auto realCast = [&](Vector3 from, Vector3 v) { return world.Cast(from, kCastRadius, v, shot.segmentScale); };
    while (!walk.done()) walk.Step(realCast);
    return;
  }
  int stretch = kMaxCurvedStretch / 4;
  while (!walk.done()) {
    if (shot.gravity) {
      CurvedStretch(walk, shot, world, stretch);
    } else {
      StraightStretch(walk, shot, world);
    }
  }
}

}  // namespace aim
