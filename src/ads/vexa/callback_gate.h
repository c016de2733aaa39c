// Lets callbacks that SDKs run on their own threads reach a behaviour only while it lives.
// The callbacks hold the gate, not the behaviour; OnDestroy closes it, waiting for a
// callback that is inside, and none gets in afterwards.
#pragma once

#include <memory>
#include <mutex>

template <class Owner>
class CallbackGate {
  struct State {
    std::mutex mutex;
    Owner* owner = nullptr;
  };

 public:
  class Pass {
   public:
    // Runs call(owner) if the gate is still open; any thread.
    template <class Call>
    void operator()(Call&& call) const {
      if (auto state = state_.lock()) {
        std::lock_guard lock(state->mutex);
        if (state->owner) call(*state->owner);
      }
    }

   private:
    friend class CallbackGate;
    explicit Pass(std::weak_ptr<State> s) : state_(std::move(s)) {}
    std::weak_ptr<State> state_;
  };

  void Open(Owner& owner) {
    std::lock_guard lock(state_->mutex);
    state_->owner = &owner;
  }
  void Close() {
    std::lock_guard lock(state_->mutex);
    state_->owner = nullptr;
  }
  // What a callback captures.
  Pass pass() const { return Pass(state_); }

 private:
  std::shared_ptr<State> state_ = std::make_shared<State>();
};
