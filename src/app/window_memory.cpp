/*
 * Stores the window's size and fullscreen flag as a small JSON object. Reading accepts the three
 * values only together: one that is absent, of the wrong type or out of range discards them all.
 */
#include "app/window_memory.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <system_error>

#include "app/options.h"
#include "platform/engine.h"

namespace app {

std::filesystem::path WindowMemoryBeside(const std::filesystem::path& storeFile) {
  return storeFile.parent_path() / "window.json";
}

std::optional<WindowMemory> ReadWindowMemory(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  // With exceptions off, text that does not parse yields a discarded value, which is not an object
  // and so fails the check below.
  const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  const auto width = j.find("width"), height = j.find("height"), fullscreen = j.find("fullscreen");
  const bool ok = j.is_object() && width != j.end() && width->is_number_integer() && height != j.end() &&
                  height->is_number_integer() && fullscreen != j.end() && fullscreen->is_boolean() &&
                  ValidWindowSize(width->get<long long>(), height->get<long long>());
  if (!ok) {
    engine::Log("Window: " + file.string() + " is damaged; the window opens at its default size");
    return std::nullopt;
  }
  return WindowMemory{static_cast<int>(width->get<long long>()), static_cast<int>(height->get<long long>()),
                      fullscreen->get<bool>()};
}

bool WriteWindowMemory(const std::filesystem::path& file, const WindowMemory& memory) {
  std::error_code ec;
  // The error code is not looked at: if the folder cannot be made, opening the file fails and the
  // check after the flush reports it.
  std::filesystem::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::trunc);
  out << nlohmann::json{{"width", memory.width}, {"height", memory.height}, {"fullscreen", memory.fullscreen}}.dump()
      << '\n';
  // Pushes the buffered text out first, so that a failed write shows in the stream's state.
  out.flush();
  if (!out) {
    engine::Log("Window: cannot write " + file.string() + "; the size is not remembered");
    return false;
  }
  return true;
}

}  // namespace app
