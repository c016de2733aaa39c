// The window's size and whether it covered the desktop, kept from one run to the next in a
// small side file (app/side_files.h). Only the windowed game keeps it; it is not progress,
// so it stays out of the game's store.
#pragma once

#include <filesystem>
#include <optional>

namespace app {

struct WindowMemory {
  int width = 1280;  // the windowed size, also while the window covers the desktop
  int height = 720;
  bool fullscreen = false;
};

// None when there is no file yet (or no path); a damaged file, one that is not a regular
// file, or sizes --size would refuse, also give none, with one log line.
std::optional<WindowMemory> ReadWindowMemory(const std::filesystem::path& file);
// False, with one log line, when the file cannot be written.
bool WriteWindowMemory(const std::filesystem::path& file, const WindowMemory& memory);

}  // namespace app
