// Scene and stage files: any bytes load or are refused with one log line, and a refused
// file leaves the loaded scenes as they were.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/log_lines.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"

// The platform's own components, so that files naming cameras, UI and colliders get past
// the type check and their fields are read. Game components need the whole game linked.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::RegisterRenderComponents();
  engine::RegisterAudioComponents();
  engine::RegisterPhysicsComponents();
  ui::RegisterComponents();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::shared_ptr<void> token;
  auto log = fuzz::CountLogLines(token);
  engine::Engine engine;
  const std::string json(reinterpret_cast<const char*>(data), size);
  const std::size_t before = engine.scenes().size();
  if (engine.LoadSceneNow("fuzz", json, "(fuzz input)")) {
    FUZZ_CHECK(engine.GetScene("fuzz") != nullptr);
    // The loaded state must survive frames and describe itself again.
    engine.Frame(1.0f / 60);
    engine.DumpScenes();
  } else {
    FUZZ_CHECK(engine.scenes().size() == before);
    FUZZ_CHECK(log->count == 1);
  }
  return 0;
}
