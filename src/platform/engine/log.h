// The log: plain lines, no levels. Any thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

void Log(std::string_view line);
// "True" / "False", as the log writes bools.
inline const char* BoolText(bool b) { return b ? "True" : "False"; }
// Length of the UTF-8 sequence at the start of `s` (not empty): 1 for ASCII, 0 when the bytes
// there are no character (a stray byte, an overlong form, a surrogate, beyond U+10FFFF).
std::size_t Utf8SequenceLength(std::string_view s);
// Escapes control characters, and bytes that are no part of a UTF-8 character, so outside
// text cannot forge log lines or garble the log file's encoding.
std::string EscapeForLog(std::string_view text);
// EscapeForLog of at most the first `maxBytes` bytes, with the full length said when cut:
// a stored or downloaded text of any size makes a short line.
std::string ShortenForLog(std::string_view text, std::size_t maxBytes = 80);

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(std::string_view line) = 0;
};
// Adds a sink for the life of the returned token; sinks get every line from any thread.
[[nodiscard]] std::shared_ptr<void> AddLogSink(std::shared_ptr<LogSink> sink);
// Lines also go to standard error unless turned off (tests turn it off).
void SetLogToStderr(bool on);

}  // namespace engine
