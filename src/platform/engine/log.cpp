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

namespace {

void AppendByteEscape(std::string& out, unsigned char c) {
  char buf[5];
  std::snprintf(buf, sizeof buf, "\\x%02x", c);
  out += buf;
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  const std::size_t length = lead >= 0xc2 && lead <= 0xdf   ? 2
                             : lead >= 0xe0 && lead <= 0xef ? 3
                             : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                            : 0;
  if (length == 0 || s.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((byte(i) & 0xc0) != 0x80) return 0;
  if (lead == 0xe0 && byte(1) < 0xa0) return 0;   // overlong
  if (lead == 0xed && byte(1) >= 0xa0) return 0;  // surrogate
  if (lead == 0xf0 && byte(1) < 0x90) return 0;   // overlong
  if (lead == 0xf4 && byte(1) >= 0x90) return 0;  // beyond U+10FFFF
  return length;
}

std::string EscapeForLog(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      // Whole characters stay readable; a byte that is no part of one is shown by its value,
      // and so are the C1 controls (U+0080..U+009F), which some terminals act on.
      const std::size_t length = Utf8SequenceLength(text.substr(i));
      const bool c1Control = length == 2 && c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0;
      const std::size_t taken = length ? length : 1;
      if (length == 0 || c1Control) {
        for (std::size_t k = 0; k < taken; ++k) AppendByteEscape(out, static_cast<unsigned char>(text[i + k]));
      } else {
        out.append(text.substr(i, length));
      }
      i += taken;
      continue;
    }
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
          AppendByteEscape(out, c);
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  return out;
}

std::string ShortenForLog(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return EscapeForLog(text);
  // The cut falls between characters, so a long name does not end in a broken one.
  std::size_t cut = maxBytes;
  for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80; ++back) --cut;
  return EscapeForLog(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace engine
