/*
 * Sends each line to standard error and to the living sinks, and escapes text for use in a line.
 * One mutex guards the shared hub and stays locked while sinks are called, so lines arrive one at
 * a time and a sink's Write must not call Log itself.
 */
#include <cstdio>
#include <mutex>

#include "platform/engine.h"

namespace engine {

namespace {

struct LogHub {
  std::mutex mutex;
  std::vector<std::weak_ptr<LogSink>> sinks;
  bool toStderr = true;
};

LogHub& Hub() {
  // Built on first use, so logging works even during static initialisation.
  static LogHub hub;
  return hub;
}

}  // namespace

void Log(std::string_view line) {
  LogHub& hub = Hub();
  std::lock_guard lock(hub.mutex);
  if (hub.toStderr) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  for (auto it = hub.sinks.begin(); it != hub.sinks.end();) {
    if (auto sink = it->lock()) {
      sink->Write(line);
      ++it;
    } else {
      // Dropping a token does not touch the hub; its lapsed entry is removed by the next logged
      // line.
      it = hub.sinks.erase(it);
    }
  }
}

std::shared_ptr<void> AddLogSink(std::shared_ptr<LogSink> sink) {
  LogHub& hub = Hub();
  std::lock_guard lock(hub.mutex);
  hub.sinks.push_back(sink);
  // The token keeps the sink alive; when it goes, the weak entry lapses.
  return sink;
}

void SetLogToStderr(bool on) {
  LogHub& hub = Hub();
  std::lock_guard lock(hub.mutex);
  hub.toStderr = on;
}

std::string EscapeForLog(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Unsigned, so UTF-8 bytes from 0x80 up are not taken for values below 0x20.
  for (unsigned char c : text) {
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          // Four characters and the terminator: byte 0x1b becomes \x1b.
          char buf[5];
          std::snprintf(buf, sizeof buf, "\\x%02x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

std::string ShortenForLog(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return EscapeForLog(text);
  // The cut counts bytes before escaping, so the result can be longer than maxBytes.
  return EscapeForLog(text.substr(0, maxBytes)) + "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace engine
