#include "gameplay/aim_path.h"

#include <algorithm>
#include <cmath>

#include "gameplay/piece_kinds.h"

namespace aim {

namespace {

// Room left between a stretch proven free and what lies beyond it: far above the rounding
// of points summed step by step and above the distance at which a cast counts a touch.
constexpr float kMargin = 0.01f;
// Within this distance of a piece at the start of a physics step, the physics world stops
// a ball where it touches instead of letting it sink in.
constexpr float kContactMargin = 0.02f;
// Physics steps looked ahead for where a contact takes effect, at most.
constexpr int kMaxStepsToContact = 64;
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
  // that length; `cast` answers it, or says nothing is met. The walk keeps time in physics
  // steps, as the physics world moves the ball: a falling ball gains g x step at the start
  // of each and flies straight through it (so a falling line step ends early where its
  // physics step does), and a contact takes effect where the physics world finds it.
  template <class Cast>
  void Step(Cast cast) {
    if (stepTimeLeft_ <= 0) {
      if (shot_.gravity) v_ += shot_.g * shot_.physicsStep;
      stepTimeLeft_ = shot_.physicsStep;
    }
    const float speed = v_.Magnitude();
    float t = speed != 0 ? shot_.segmentScale / speed : 0;
    if (shot_.gravity) t = speed != 0 ? std::min(t, stepTimeLeft_) : stepTimeLeft_;
    const Vector3 from = points_[i_];
    std::optional<Obstacle> hit;
    // A zero direction meets nothing.
    if (v_ != Vector3::Zero()) hit = cast(from, v_, shot_.gravity ? speed * t : shot_.segmentScale);
    if (!hit) {
      points_.push_back(from + v_ * t);
      Elapse(t);
    } else if (!React(*hit, from)) {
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
    const float t = speed != 0 ? shot_.segmentScale / speed : 0;
    while (taken < count) {
      if (stepTimeLeft_ <= 0) stepTimeLeft_ = shot_.physicsStep;
      const Vector3 to = from + offset;
      out[taken++] = to;
      Elapse(t);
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
  // Time passes within the physics steps of a straight line, whose steps may span several.
  void Elapse(float t) {
    stepTimeLeft_ -= t;
    if (stepTimeLeft_ < 0) stepTimeLeft_ = std::fmod(stepTimeLeft_, shot_.physicsStep) + shot_.physicsStep;
  }

  // Where, along the step, the contact takes effect, as the physics world finds it: a ball
  // that moves farther than its radius in a physics step is swept and stopped about where
  // it touches. A slower one moves whole physics steps: one that starts a step within the
  // contact margin of the piece is stopped where it touches; otherwise the step that
  // reaches the piece ends a little inside it, and the contact is found there.
  float ContactDistance(const Obstacle& hit, float speed, float touch) const {
    const float stepLength = speed * shot_.physicsStep;
    if (stepLength > shot_.radius) return hit.distance;
    const float facing = std::fabs(math::Dot(v_ / speed, hit.normal));
    float end = speed * stepTimeLeft_;
    float start = end - stepLength;
    for (int k = 0; k < kMaxStepsToContact; ++k) {
      if ((touch - start) * facing <= kContactMargin) return std::max(touch, start);
      if (touch <= end) return end;
      start = end;
      end += stepLength;
    }
    return touch;
  }

  // Appends the point where the contact takes effect and turns the velocity as the contact
  // rules would; false when the line ends (at the touching point).
  bool React(const Obstacle& hit, Vector3 from) {
    const float speed = v_.Magnitude();
    const Vector3 unit = v_ / speed;
    points_.push_back(from + unit * hit.distance);
    if (hit.moving) return End(Ending::Unforeseen);
    // Geometry without a piece has no rule: the physics world's own response, which never
    // bounces, slides the ball along it, elastic or not. Unknown kinds have none either.
    const piece_kinds::AimRule rule =
        hit.piece ? piece_kinds::Of(hit.piece->mTYPE).aimRule : piece_kinds::AimRule::Slide;
    if (rule == piece_kinds::AimRule::Stop) return End(Ending::Stop);
    if (rule == piece_kinds::AimRule::Unforeseen) return End(Ending::Unforeseen);
    if (rule == piece_kinds::AimRule::OneWay && Landmark::OpensFor(hit.piece->mWAY, v_)) {
      // Creeps on until a cast starts inside the wall, which no cast reports: from there
      // the line goes on through.
      points_.back() = from + unit * kCreepStep;
      Elapse(kCreepStep / speed);
      return true;
    }
    const float touch = hit.touch < 0 ? hit.distance : hit.touch;
    points_.back() = from + unit * ContactDistance(hit, speed, touch);
    // The next physics step starts from there, with the velocity the rule leaves.
    stepTimeLeft_ = 0;
    const Vector3 n = hit.normal;
    // A slide keeps what of the velocity runs along the wall, from where the ball touches
    // (the physics world pushes it out of the piece); a ball left with almost none stops
    // there, however the rounding of the normal points what is left.
    // A ball that already touched it (one that rests on a floor) slides on within the same
    // physics step, along the surface, instead of meeting it again where it is.
    auto slide = [&] {
      points_.back() = from + unit * std::min(touch, math::Distance(from, points_.back()));
      v_ = v_ - n * math::Dot(v_, n);
      const float along = v_.Magnitude();
      if (along < kStopSpeed) return End(Ending::Stop);
      if (points_.back() != from) return true;
      const float t = std::min(shot_.segmentScale / along, shot_.physicsStep);
      points_.back() = points_.back() + v_ * t;
      stepTimeLeft_ = shot_.physicsStep - t;
      return true;
    };
    auto wall = [&] {
      if (!shot_.elastic) return slide();
      v_ = math::Reflect(v_, n);
      return true;
    };
    switch (rule) {
      case piece_kinds::AimRule::Wall:
      case piece_kinds::AimRule::OneWay:  // closed
        return wall();
      case piece_kinds::AimRule::Bounce:
        v_ = math::Reflect(v_, n);
        return true;
      case piece_kinds::AimRule::Slide:
      case piece_kinds::AimRule::Stop:
      case piece_kinds::AimRule::Unforeseen:
        break;
    }
    return slide();
  }

  bool End(Ending why) {
    ending_ = why;
    return false;
  }

  const Shot& shot_;
  std::vector<Vector3>& points_;
  Vector3 v_;
  float total_ = 0;
  float stepTimeLeft_ = 0;  // of the physics step the walk is in; 0: the next one begins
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
