#include "app/log_capture.h"

namespace app {

struct LogCapture::Sink final : engine::LogSink {
  mutable std::mutex mutex;
  std::vector<std::string> lines;
  void Write(std::string_view line) override {
    std::lock_guard lock(mutex);
    lines.emplace_back(line);
  }
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()), token_(engine::AddLogSink(sink_)) {
  engine::SetLogToStderr(false);
}

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard lock(sink_->mutex);
  return sink_->lines;
}

int LogCapture::Count(std::string_view text) const {
  std::lock_guard lock(sink_->mutex);
  int n = 0;
  for (auto& l : sink_->lines) n += l.find(text) != std::string::npos;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(sink_->mutex);
  sink_->lines.clear();
}

}  // namespace app
