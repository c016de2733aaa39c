/*
 * Keeps the journal that the recorders share, registers them with the engine and filters the
 * journal by call.
 */
#include "platform/engine/recorder.h"

namespace test {

std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

void RegisterRecorders() {
  engine::RegisterComponent<Recorder>("Recorder");
  // A lower order runs earlier; Recorder keeps the default.
  engine::RegisterComponent<EarlyRecorder>("EarlyRecorder", -100);
}

std::vector<std::string> Calls(const std::string& call) {
  std::vector<std::string> out;
  // The dot in the suffix keeps "Update" from matching "FixedUpdate". For "a.Start" and "Start", 7
  // - 5 - 1 leaves one character, "a".
  for (auto& e : Journal())
    if (e.ends_with("." + call)) out.push_back(e.substr(0, e.size() - call.size() - 1));
  return out;
}

}  // namespace test
