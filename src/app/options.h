// The game's command line.
#pragma once

#include <optional>
#include <string>

namespace app {

struct GameOptions {
  bool headless = false;       // no window, no audio device, fixed frame step of 1/60 s
  std::optional<long> frames;  // stop after this many frames
  std::string store;           // the save file; empty: the default path
  std::string log;             // also write the log to this file
  std::string scene = "main";  // the first scene
  std::string assets;          // the asset folder; empty: the one the build knows
  std::string dump;            // write the state as JSON here at exit
  std::string replay;          // feed input from this file
  std::string record;          // write live input to this file
};

// Parses argv. Returns the exit code to end with at once (help, a bad option), or none to
// go on and run.
std::optional<int> ParseOptions(int argc, char** argv, GameOptions& out);

}  // namespace app
