/*
 * Moves an object's transform along a clip of timed keys. Play puts the keys in order, rewinds and
 * poses the object at once; after that Update advances the clock and Sample writes the result.
 * Evaluate depends on that order, so keys changed in mid-play need another Play. A channel without
 * keys leaves its part of the transform untouched.
 */
#include <algorithm>
#include <cmath>

#include "platform/render.h"

namespace engine {

namespace {

// The channel's value at time t: held before the first and after the last key, linear in
// between.
Vector3 Evaluate(const std::vector<Vector3Key>& keys, float t) {
  if (t <= keys.front().time) return keys.front().value;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const Vector3Key& a = keys[i - 1];
    const Vector3Key& b = keys[i];
    // Keys at times 1 and 3 with t = 1.5 give 0.5 / 2, a quarter of the way from a to b.
    if (t < b.time) {
      float span = b.time - a.time;
      return span > 0 ? math::Lerp(a.value, b.value, (t - a.time) / span) : b.value;
    }
  }
  return keys.back().value;
}

// Stable, so keys with equal times keep their listed order, and the last of them starts the next
// stretch.
void SortByTime(std::vector<Vector3Key>& keys) {
  std::stable_sort(keys.begin(), keys.end(), [](const Vector3Key& a, const Vector3Key& b) { return a.time < b.time; });
}

}  // namespace

void Vector3Key::Describe(Fields& f) {
  f("time", time);
  f("value", value);
}

void AnimationClip::Describe(Fields& f) {
  f("name", name);
  f("length", length);
  f("loop", loop);
  f("positionKeys", positionKeys);
  f("eulerKeys", eulerKeys);
  f("scaleKeys", scaleKeys);
}

void Animation::Play() {
  SortByTime(clip.positionKeys);
  SortByTime(clip.eulerKeys);
  SortByTime(clip.scaleKeys);
  time_ = 0;
  playing_ = true;
  Sample();
}

void Animation::Stop() { playing_ = false; }

void Animation::OnEnable() {
  if (playAutomatically) Play();
}

void Animation::Update() {
  if (!playing_) return;
  time_ += time::deltaTime();
  if (time_ >= clip.length) {
    if (clip.loop && clip.length > 0) {
      // Keeps the overshoot: length 2 and time 2.1 go on at 0.1.
      time_ = std::fmod(time_, clip.length);
    } else {
      // Lands exactly on the end, so the Sample below still sets the final pose.
      time_ = std::max(clip.length, 0.0f);
      playing_ = false;
    }
  }
  Sample();
}

void Animation::Sample() {
  Transform& t = transform();
  if (!clip.positionKeys.empty()) t.SetLocalPosition(Evaluate(clip.positionKeys, time_));
  if (!clip.eulerKeys.empty()) t.SetLocalEulerAngles(Evaluate(clip.eulerKeys, time_));
  if (!clip.scaleKeys.empty()) t.SetLocalScale(Evaluate(clip.scaleKeys, time_));
}

void Animation::Describe(Fields& f) {
  f("clip", clip);
  f("playAutomatically", playAutomatically);
}

}  // namespace engine
