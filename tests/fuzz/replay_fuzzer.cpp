// Replay files: any bytes parse or fail with a line number, and whatever parses can be
// written back in replay format and read again to the same events.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/replay.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<app::ReplayEvent> events;
  std::string error;
  if (!app::ParseReplay(text, events, error)) {
    FUZZ_CHECK(error.starts_with("line "));
    return 0;
  }
  std::string written;
  for (const auto& e : events) written += app::FormatReplayEvent(e.frame, e.event) + "\n";
  std::vector<app::ReplayEvent> again;
  FUZZ_CHECK(app::ParseReplay(written, again, error));
  FUZZ_CHECK(again.size() == events.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    FUZZ_CHECK(again[i].frame == events[i].frame);
    FUZZ_CHECK(app::FormatReplayEvent(again[i].frame, again[i].event) ==
               app::FormatReplayEvent(events[i].frame, events[i].event));
  }
  return 0;
}
