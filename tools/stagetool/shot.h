// `stagetool shot`: the stage as the player first sees it, drawn offscreen by the game
// itself (--headless --play N --screenshot FILE).
#pragma once

#include <string>

namespace stagetool {

// Exit status of the game's run: 0 when the picture was written.
int TakeShot(int stage, const std::string& assetDir, const std::string& outPng);

}  // namespace stagetool
