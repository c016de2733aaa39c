// Links from the start page: only a web URL reaches the browser, whole and unchanged;
// anything else is refused with one log line and starts nothing.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/log_lines.h"
#include "platform/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::shared_ptr<void> token;
  auto log = fuzz::CountLogLines(token);
  std::optional<std::string> opened;
  engine::SetUrlOpener([&](std::string_view url) {
    FUZZ_CHECK(!opened);
    opened = std::string(url);
    return true;
  });
  const std::string_view url(reinterpret_cast<const char*>(data), size);
  const bool web = engine::IsWebURL(url);
  const bool started = engine::OpenURL(url);
  FUZZ_CHECK(started == web);
  if (web) {
    FUZZ_CHECK(opened && *opened == url);
    FUZZ_CHECK(url.starts_with("http://") || url.starts_with("https://"));
    for (unsigned char c : url) FUZZ_CHECK(c > 0x20 && c != 0x7f);
    FUZZ_CHECK(log->count == 0);
  } else {
    FUZZ_CHECK(!opened);
    FUZZ_CHECK(log->count == 1);
  }
  engine::SetUrlOpener({});
  return 0;
}
