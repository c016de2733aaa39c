#include "gameplay/aim_path.h"

#include <algorithm>
#include <cmath>

namespace aim {

namespace {

// Room left between a stretch proven free and what lies beyond it: far above the rounding
// of points summed step by step and above the distance at which a cast counts a touch.
constexpr float kMargin = 0.01f;
// A ball left sliding slower than this (units per second) has stopped where it touched.
constexpr float kStopSpeed = 0.5f;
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
  Ending ending() const { return ending_; }
  Vector3 here() const { return points_[i_]; }
  const Vector3& velocity() const { return v_; }
  // Steps the walk may still take before its step cap or its length limit ends it (a few
  // more than it will take; never fewer).
  int StepsLeftAtMost() const {
    float lengthLeft = std::max(0.0f, shot_.limit - total_);
    float byLength = lengthLeft / shot_.segmentScale + 2;
    return static_cast<int>(std::min(static_cast<float>(kMaxSteps - i_), byLength));
  }

  // One step: the time to cover one step length, then the cast along the velocity over
  // that length; `cast` answers it, or says nothing is met. A falling ball flies straight
  // through each physics step and gains g x step at its start, as the physics world moves
  // it, so a falling step ends early where the physics step does.
  template <class Cast>
  void Step(Cast cast) {
    float speed = v_.Magnitude();
    float t = speed != 0 ? shot_.segmentScale / speed : 0;
    if (shot_.gravity) {
      if (stepTimeLeft_ <= 0) {
        v_ += shot_.g * shot_.physicsStep;
        stepTimeLeft_ = shot_.physicsStep;
        speed = v_.Magnitude();
      }
      t = speed != 0 ? std::min(shot_.segmentScale / speed, stepTimeLeft_) : stepTimeLeft_;
      stepTimeLeft_ -= t;
    }
    const Vector3 from = points_[i_];
    std::optional<Obstacle> hit;
    // A zero direction meets nothing.
    if (v_ != Vector3::Zero()) hit = cast(from, v_, shot_.gravity ? speed * t : shot_.segmentScale);
    if (!hit) {
      points_.push_back(from + v_ * t);
    } else if (!React(*hit, from, t)) {
      done_ = true;  // stopped at the touching point; this step's length does not count
      return;
    }
    total_ += math::Distance(from, points_[i_ + 1]);
    if (total_ > shot_.limit || ++i_ >= kMaxSteps) done_ = true;
  }

  // What a stretch proven free needs: the step without a cast.
  void FreeStep() {
    Step([](Vector3, Vector3, float) { return std::optional<Obstacle>(); });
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
    float stepTimeLeft;
    int i;
    bool done;
    Ending ending;
    std::size_t points;
  };
  Saved Save() const { return {v_, total_, stepTimeLeft_, i_, done_, ending_, points_.size()}; }
  void Restore(const Saved& s) {
    v_ = s.v;
    total_ = s.total;
    stepTimeLeft_ = s.stepTimeLeft;
    i_ = s.i;
    done_ = s.done;
    ending_ = s.ending;
    points_.resize(s.points);
  }

 private:
  // Appends the touching point and turns the velocity as the contact rules would; false
  // when the line ends there. `t` is the time the step was to take.
  bool React(const Obstacle& hit, Vector3 from, float t) {
    points_.push_back(from + v_.Normalized() * hit.distance);
    if (hit.moving) return End(Ending::Unforeseen);
    if (hit.piece) {
      switch (hit.piece->mTYPE) {
        case Landmark::_STICK:
        case Landmark::_DIE:
        case Landmark::_GAMEOVER:
          return End(Ending::Stop);
        case Landmark::_Wind:
        case Landmark::_SizeChange:
        case Landmark::_Velocity:
          return End(Ending::Unforeseen);
        default:
          break;
      }
    }
    if (shot_.gravity) return ReactFalling(hit, from, t);
    const Vector3 vPrev = v_;
    const float speed = v_.Magnitude();
    v_ = v_ / speed;
    const Vector3 n = hit.normal;
    // A slide keeps what of the velocity runs along the wall; a ball left with almost none
    // stops there, however the rounding of the normal points what is left.
    auto slide = [&](Vector3 along) {
      v_ = along - n * math::Dot(along, n);
      if (v_.Magnitude() * speed / along.Magnitude() < kStopSpeed) return End(Ending::Stop);
      points_.back() = from + v_.Normalized() * kSlideStep;
      return true;
    };
    auto wall = [&](Vector3 along) {
      if (!shot_.elastic) return slide(along);
      v_ = math::Reflect(along, n);
      return true;
    };
    // Geometry without a piece has no rule: the physics world's own response, which never
    // bounces, slides the ball along it, elastic or not.
    if (!hit.piece) return slide(v_);
    switch (hit.piece->mTYPE) {
      case Landmark::_NONE:
        return wall(vPrev);
      case Landmark::_ONEWAY:
        if (Landmark::OpensFor(hit.piece->mWAY, v_)) {
          // Creeps on until a cast starts inside the wall, which no cast reports: from
          // there the line goes on through.
          points_.back() = from + vPrev.Normalized() * kCreepStep;
          return true;
        }
        return wall(v_);
      case Landmark::_BOUNCE:
        v_ = math::Reflect(v_, n);
        return true;
      default:
        return true;
    }
  }

  // The same rules for a falling ball, whose speed matters: the wall takes only the part of
  // the velocity into it, a rebound keeps all of it, and the ball flies on from the touching
  // point for the rest of the step.
  bool ReactFalling(const Obstacle& hit, Vector3 from, float t) {
    const float speed = v_.Magnitude();
    const Vector3 n = hit.normal;
    const float rest = std::max(0.0f, t - hit.distance / speed);
    auto slide = [&] { v_ = v_ - n * math::Dot(v_, n); };
    auto wall = [&] {
      if (shot_.elastic) {
        v_ = math::Reflect(v_, n);
      } else {
        slide();
      }
    };
    if (!hit.piece) {
      slide();
    } else {
      switch (hit.piece->mTYPE) {
        case Landmark::_NONE:
          wall();
          break;
        case Landmark::_ONEWAY:
          if (Landmark::OpensFor(hit.piece->mWAY, v_)) {
            points_.back() = from + v_.Normalized() * kCreepStep;
            stepTimeLeft_ += std::max(0.0f, t - kCreepStep / speed);
            return true;
          }
          wall();
          break;
        case Landmark::_BOUNCE:
          v_ = math::Reflect(v_, n);
          break;
        default:
          break;
      }
    }
    if (v_.Magnitude() < kStopSpeed) return End(Ending::Stop);
    points_.back() = points_.back() + v_ * rest;
    return true;
  }

  bool End(Ending why) {
    ending_ = why;
    return false;
  }

  const Shot& shot_;
  std::vector<Vector3>& points_;
  Vector3 v_;
  float total_ = 0;
  float stepTimeLeft_ = 0;  // of the physics step a falling line is in
  int i_ = 0;
  bool done_ = false;
  Ending ending_ = Ending::Reach;
};

// Without gravity the line runs straight until it meets something: one cast along the
// whole stretch tells how many steps are free of anything their own casts could meet.
void StraightStretch(Walk& walk, const Shot& shot, const Surroundings& world) {
  auto realCast = [&](Vector3 from, Vector3 v, float reach) { return world.Cast(from, shot.radius, v, reach); };
  int steps = std::min(walk.StepsLeftAtMost(), kLookAheadSteps);
  Vector3 v = walk.velocity();
  if (v == Vector3::Zero()) {
    walk.FreeStep();
    return;
  }
  const float reach = steps * shot.segmentScale;
  auto ahead = world.Cast(walk.here(), shot.radius, v, reach);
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
  auto realCast = [&](Vector3 from, Vector3 v, float reach) { return world.Cast(from, shot.radius, v, reach); };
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
  float radius = math::Distance(lo, hi) * 0.5f + shot.radius + kMargin;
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

Ending Simulate(const Shot& shot, const Surroundings& world, std::vector<Vector3>& points, Strategy strategy) {
  Walk walk(shot, points);
  if (strategy == Strategy::StepByStep) {
    auto realCast = [&](Vector3 from, Vector3 v, float reach) { return world.Cast(from, shot.radius, v, reach); };
    while (!walk.done()) walk.Step(realCast);
    return walk.ending();
  }
  int stretch = kMaxCurvedStretch / 4;
  while (!walk.done()) {
    if (shot.gravity) {
      CurvedStretch(walk, shot, world, stretch);
    } else {
      StraightStretch(walk, shot, world);
    }
  }
  return walk.ending();
}

}  // namespace aim
