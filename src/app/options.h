// The game's command line.
#pragma once

#include <optional>
#include <string>

namespace app {

// The game's version ("1.0.0"), as --version prints it and the package carries it.
const char* GameVersion();

struct GameOptions {
  bool headless = false;             // no window, no audio device, fixed frame step of 1/60 s
  std::optional<long> frames;        // stop after this many frames
  std::optional<std::string> store;  // the save file; none: the default path
  std::string log;                   // also write the log to this file
  std::string scene = "main";        // the first scene
  std::string assets;                // the asset folder; empty: the one the build knows
  std::string dump;                  // write the state as JSON here at exit
  std::string replay;                // feed input from this file
  std::string record;                // write live input to this file
  bool fullscreen = false;           // the window covers the desktop
  // --size WxH in pixels: the window's size, or headless the screen's; 0 when not given
  // (a 1280 x 720 window; headless, the engine's 1920 x 1080 screen).
  int width = 0;
  int height = 0;
  std::string screenshot;       // write the last frame as a PNG here at exit
  std::optional<int> play;      // start this stage as its stage button would
  std::optional<int> stage;     // open this stage's scene alone (it brings the menus up)
  bool noJava = false;          // run without the Java side of the ad SDK
  bool noWebview = false;       // skip the start page
  std::string startPage;        // the start page's address, without its query
  std::string ads = "always";   // how the simulated ad networks behave: always, never, flaky, slow
  bool profileStartup = false;  // print where start-up time went once the title is drawn
  bool profileFrames = false;   // print the slowest frame at exit
};

// A side of 64..16384 pixels each.
bool ValidWindowSize(long long width, long long height);
// "1600x900" into 1600 and 900; false (leaving both alone) for anything else, or for a side
// outside 64..16384 pixels.
bool ParseWindowSize(const std::string& text, int& width, int& height);

// Parses argv. Returns the exit code to end with at once (help, a bad option), or none to
// go on and run.
std::optional<int> ParseOptions(int argc, char** argv, GameOptions& out);

}  // namespace app
