// The thread on which a simulated ad network delivers its events, as real SDKs do on
// threads of their own. Events run one after another in the order they were posted; a
// small random pause before each one makes them land at unpredictable moments of the
// game's frame, which is what the thread-safety tests need.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

namespace engine::sim {

class EventThread {
 public:
  explicit EventThread(unsigned jitterSeed = 7);
  // Finishes the events already posted, then stops.
  ~EventThread();
  EventThread(const EventThread&) = delete;
  EventThread& operator=(const EventThread&) = delete;

  // Any thread.
  void Post(std::function<void()> event);
  // Blocks until every event posted so far has run. Not from the event thread itself.
  void WaitIdle();

 private:
  void Run();
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queue_;
  bool running_ = false;  // an event is being delivered
  bool stopping_ = false;
  std::minstd_rand jitter_;
  std::thread thread_;
};

}  // namespace engine::sim
