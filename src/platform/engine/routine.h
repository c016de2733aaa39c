// Routines: C++20 coroutines owned by the behaviour that started them.
#pragma once

#include <coroutine>
#include <cstdint>
#include <utility>

namespace engine {

// Routines are C++20 coroutines returning Routine, started with StartCoroutine. Rules that
// keep them safe: a routine takes its arguments by value (never by reference) and is never
// a capturing lambda, because both dangle after the first suspension.

// co_await NextFrame{}: resume in the routine phase of the next frame.
struct NextFrame {};
// co_await WaitSeconds{t}: resume in the first routine phase at which scaled game time
// has advanced by t since the wait began (never while the time scale is 0).
struct WaitSeconds {
  float seconds;
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    // What the routine waits for: the frame number to resume on, or a game time.
    std::uint64_t resumeFrame = 0;
    double resumeTime = -1;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(WaitSeconds w);
  };

  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

 private:
  friend class Behaviour;
  explicit Routine(Handle h) : h_(h) {}
  Handle h_;
};

}  // namespace engine
