// Counts the log lines a fuzz input makes and checks that each is one line: outside text
// that reaches the log must never start a line of its own.
#pragma once

#include <memory>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/engine.h"

namespace fuzz {

class LogLines final : public engine::LogSink {
 public:
  void Write(std::string_view line) override {
    for (unsigned char c : line) FUZZ_CHECK(c >= 0x20 && c != 0x7f);
    ++count;
  }
  int count = 0;
};

// Installs a fresh counter for one input; lines stop going to standard error, which
// would only slow the fuzzer down.
inline std::shared_ptr<LogLines> CountLogLines(std::shared_ptr<void>& token) {
  engine::SetLogToStderr(false);
  auto lines = std::make_shared<LogLines>();
  token = engine::AddLogSink(lines);
  return lines;
}

}  // namespace fuzz
