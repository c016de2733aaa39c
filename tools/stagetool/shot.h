// `stagetool shot`: the stage as the player first sees it, drawn offscreen by the game
// itself (--headless --play N --screenshot FILE).
#pragma once

#include <string>

namespace stagetool {

// Exit status of the game's run: 0 when the picture was written.
int TakeShot(int stage, const std::string& assetDir, const std::string& outPng);

// The same at another screen size, and with the state of every object at the moment of
// the shot written to `dumpJson` as well (none when empty).
int TakeShot(int stage, const std::string& assetDir, const std::string& outPng, int width, int height,
             const std::string& dumpJson);

}  // namespace stagetool
