// The Vexa settings file: any bytes load (ids empty where the file says nothing usable),
// and what loads saves and loads back unchanged.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "ads/vexa/VexaObject.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/log_lines.h"

namespace {

const std::filesystem::path& Base() {
  static const std::filesystem::path base = [] {
    auto dir = std::filesystem::temp_directory_path() / ("twinorbs-fuzz-vexa-" + std::to_string(getpid()));
    std::filesystem::create_directories((dir / VexaObject::DATA_PATH).parent_path());
    return dir;
  }();
  return base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::shared_ptr<void> token;
  auto log = fuzz::CountLogLines(token);
  {
    std::ofstream file(Base() / VexaObject::DATA_PATH, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const VexaObject loaded = VexaObject::Load(Base());
  const int loadLines = log->count;
  FUZZ_CHECK(loaded.Save(Base()));
  FUZZ_CHECK(log->count == loadLines);
  FUZZ_CHECK(VexaObject::Load(Base()) == loaded);
  FUZZ_CHECK(log->count == loadLines);
  return 0;
}
