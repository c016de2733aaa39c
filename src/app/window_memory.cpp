#include "app/window_memory.h"

#include <nlohmann/json.hpp>

#include <system_error>

#include "app/options.h"
#include "platform/engine.h"

namespace app {

// Far larger than the few numbers it holds, so that a device in its place is not read.
constexpr std::size_t kMaxWindowMemoryBytes = 4096;

std::optional<WindowMemory> ReadWindowMemory(const std::filesystem::path& file) {
  std::error_code ec;
  if (file.empty() || !std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return std::nullopt;
  std::string text, why;
  if (!engine::ReadFile(file, text, kMaxWindowMemoryBytes, why)) {
    engine::Log("Window: " + engine::EscapeForLog(file.string()) + " " + why +
                "; the window opens at its default size");
    return std::nullopt;
  }
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  const auto width = j.find("width"), height = j.find("height"), fullscreen = j.find("fullscreen");
  const bool ok = j.is_object() && width != j.end() && width->is_number_integer() && height != j.end() &&
                  height->is_number_integer() && fullscreen != j.end() && fullscreen->is_boolean() &&
                  ValidWindowSize(width->get<long long>(), height->get<long long>());
  if (!ok) {
    engine::Log("Window: " + engine::EscapeForLog(file.string()) + " is damaged; the window opens at its default size");
    return std::nullopt;
  }
  return WindowMemory{static_cast<int>(width->get<long long>()), static_cast<int>(height->get<long long>()),
                      fullscreen->get<bool>()};
}

bool WriteWindowMemory(const std::filesystem::path& file, const WindowMemory& memory) {
  if (file.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // The game's own file: never written through a link, never a pipe or a device.
  engine::OutFile out(file, engine::OutFile::Mode::Replace, engine::OutFile::Whose::Game);
  const std::string text =
      nlohmann::json{{"width", memory.width}, {"height", memory.height}, {"fullscreen", memory.fullscreen}}.dump() +
      '\n';
  if (!out.Write(text)) {
    engine::Log("Window: cannot write " + engine::EscapeForLog(file.string()) + " (" + out.why() +
                "); the size is not remembered");
    return false;
  }
  return true;
}

}  // namespace app
