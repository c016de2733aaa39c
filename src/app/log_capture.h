// Collects log lines for a test to read.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"

namespace app {

class LogCapture {
 public:
  LogCapture();
  std::vector<std::string> lines() const;
  // Lines containing `text`.
  int Count(std::string_view text) const;
  bool Contains(std::string_view text) const { return Count(text) > 0; }
  void Clear();

 private:
  struct Sink;
  std::shared_ptr<Sink> sink_;
  std::shared_ptr<void> token_;
};

}  // namespace app
