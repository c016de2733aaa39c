// Writes down every report a Vexa client hears, as "OnReady : 2 : True : Ad ready" lines,
// with the thread it came on, and waits for the ones a test expects.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ads/vexa/Client.h"

// Held in a shared_ptr: the callbacks keep it alive, since a report may still be on its way
// when a test ends.
class Reports : public std::enable_shared_from_this<Reports> {
 public:
  // Sets all eight callbacks of `client` (or all but success, as the game's users do).
  void Listen(Client& client, bool withSuccess = true);

  // True once `line` has been heard `times` times in all, waiting up to 10 seconds.
  bool WaitFor(const std::string& line, int times = 1);
  std::vector<std::string> lines() const;
  std::vector<std::thread::id> threads() const;
  void Clear();

 private:
  void Add(std::string line);
  mutable std::mutex mutex_;
  std::condition_variable heard_;
  std::vector<std::string> lines_;
  std::vector<std::thread::id> threads_;
};
