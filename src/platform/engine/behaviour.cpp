#include <algorithm>

#include "platform/engine/engine_impl.h"

namespace engine {

// A started routine. `running` marks the one being resumed: stopping it only marks it,
// and the frame is freed once it has suspended again.
struct Behaviour::RoutineSlot {
  Routine::Handle handle;
  std::uint64_t id;
  bool running = false;
  bool stopped = false;
};

namespace {
// Shared by all behaviours. Starts at 1 because StartCoroutine returns 0 for a routine that is not
// running.
std::uint64_t gNextRoutineId = 1;
}

Behaviour::Behaviour() = default;

Behaviour::~Behaviour() {
  // The slots hold bare handles, so deleting a slot would not free its coroutine frame.
  for (auto& s : routines_) s->handle.destroy();
}

void Routine::promise_type::unhandled_exception() {
  // A routine that throws ends there; the frame goes on.
  Log("routine: ended by an exception");
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
  resumeFrame = Engine::Current().frameCount() + 1;
  // Negative means no time condition; ResumeRoutines then checks the frame alone.
  resumeTime = -1;
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
  Engine& e = Engine::Current();
  resumeFrame = e.frameCount() + 1;  // never within the frame the wait began
  // A wait of 0.5 begun in frame 10 at time 2.0 is due from frame 11 once time reaches 2.5; a zero
  // or negative wait is due in frame 11.
  resumeTime = e.time() + std::max(0.0f, w.seconds);
  return {};
}

void Behaviour::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (on) {
    Engine::Current().EnableBehaviour(*this);
  } else {
    Engine::Current().DisableBehaviour(*this);
  }
}

std::uint64_t Behaviour::StartCoroutine(Routine routine) {
  if (!gameObject().activeInHierarchy() || DestroyRequested()) {
    Log("StartCoroutine: " + EscapeForLog(gameObject().name()) + " is inactive; the routine does not run");
    return 0;
  }
  auto slot = std::make_unique<RoutineSlot>();
  slot->handle = std::exchange(routine.h_, {});
  slot->id = gNextRoutineId++;
  RoutineSlot& s = *slot;
  routines_.push_back(std::move(slot));
  Engine::Current().RoutineOwnerChanged(*this);
  s.running = true;
  s.handle.resume();
  s.running = false;
  std::uint64_t id = s.id;
  bool finished = s.handle.done() || s.stopped;
  if (finished) {
    StopCoroutine(id);
    return 0;
  }
  return id;
}

void Behaviour::StopCoroutine(std::uint64_t id) {
  for (auto it = routines_.begin(); it != routines_.end(); ++it) {
    RoutineSlot& s = **it;
    if (s.id != id) continue;
    if (s.running) {
      s.stopped = true;  // freed once it suspends
    } else {
      s.handle.destroy();
      routines_.erase(it);
    }
    return;
  }
}

void Behaviour::StopAllCoroutines() { DropRoutines(); }

void Behaviour::DropRoutines() {
  for (auto it = routines_.begin(); it != routines_.end();) {
    RoutineSlot& s = **it;
    if (s.running) {
      s.stopped = true;
      ++it;
    } else {
      s.handle.destroy();
      it = routines_.erase(it);
    }
  }
}

std::size_t Behaviour::RunningRoutines() const {
  return std::count_if(routines_.begin(), routines_.end(), [](auto& s) { return !s->stopped; });
}

void Behaviour::ResumeRoutines() {
  Engine& e = Engine::Current();
  // Only the routines present now; ones started during this pass wait for their own time.
  std::vector<std::uint64_t> ids;
  for (auto& s : routines_) ids.push_back(s->id);
  for (std::uint64_t id : ids) {
    // Looked up afresh by id, since a routine resumed earlier in this pass may have erased this
    // one or moved the vector's storage.
    auto it = std::find_if(routines_.begin(), routines_.end(), [id](auto& s) { return s->id == id; });
    if (it == routines_.end()) continue;
    RoutineSlot& s = **it;
    if (s.stopped || s.running) continue;
    auto& p = s.handle.promise();
    // The small tolerance keeps rounding in the summed time from delaying a routine by a frame.
    if (e.frameCount() < p.resumeFrame || (p.resumeTime >= 0 && e.time() + 1e-9 < p.resumeTime)) continue;
    s.running = true;
    s.handle.resume();
    s.running = false;
    if (s.handle.done() || s.stopped) StopCoroutine(id);
  }
}

void Behaviour::Invoke(std::function<void()> fn, float seconds) {
  Engine& e = Engine::Current();
  e.impl_->delayedCalls.push_back(
      {Ref<Behaviour>(this), std::move(fn), e.time() + std::max(0.0f, seconds), e.impl_->nextCallSeq++});
}

void Behaviour::CancelInvoke() {
  std::erase_if(Engine::Current().impl_->delayedCalls, [this](auto& c) { return c.owner.get() == this; });
}

bool Behaviour::IsInvoking() const {
  auto& calls = Engine::Current().impl_->delayedCalls;
  return std::any_of(calls.begin(), calls.end(), [this](auto& c) { return c.owner.get() == this; });
}

}  // namespace engine
