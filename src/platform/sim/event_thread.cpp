/*
 * Runs posted events one by one on a worker, with one mutex and one condition variable serving
 * posters, worker and waiters alike.
 */
#include "platform/sim/event_thread.h"

#include <chrono>

namespace engine::sim {

EventThread::EventThread(unsigned jitterSeed) : jitter_(jitterSeed), thread_([this] { Run(); }) {}

EventThread::~EventThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void EventThread::Post(std::function<void()> event) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(event));
  }
  changed_.notify_all();
}

void EventThread::WaitIdle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.empty() && !running_; });
}

void EventThread::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // Empty here means stopping; while events remain, they are run first.
    if (queue_.empty()) return;
    std::function<void()> event = std::move(queue_.front());
    queue_.pop_front();
    running_ = true;
    const auto pause = std::chrono::microseconds(jitter_() % 500);
    // Unlocked so that the event can post others; running_ keeps WaitIdle waiting meanwhile.
    lock.unlock();
    std::this_thread::sleep_for(pause);
    event();
    lock.lock();
    running_ = false;
    changed_.notify_all();
  }
}

}  // namespace engine::sim
