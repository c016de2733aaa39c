#include "app/options.h"

#include <CLI/CLI.hpp>

#include <cstdio>

#include "app/replay.h"

namespace app {

const char* GameVersion() { return TWINORBS_VERSION; }

bool ValidWindowSize(long long width, long long height) {
  return width >= kSmallestScreenSide && height >= kSmallestScreenSide && width <= kLargestScreenSide &&
         height <= kLargestScreenSide;
}

bool ParseWindowSize(const std::string& text, int& width, int& height) {
  int w = 0, h = 0;
  char x = 0, rest = 0;
  // The last %c is there to catch leftovers: "1600x900" converts three items, "1600x900p" four and
  // "1600x" two, so a count of 3 means both numbers were read and nothing follows the height.
  if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X')) return false;
  if (!ValidWindowSize(w, h)) return false;
  width = w;
  height = h;
  return true;
}

std::optional<int> ParseOptions(int argc, char** argv, GameOptions& out) {
  CLI::App cli{"Twin Orbs: drag a ball, let go, and make the two orbs meet."};
  cli.set_version_flag("--version", std::string("Twin Orbs ") + GameVersion(), "Print the version and exit");
  cli.add_flag("--headless", out.headless, "Run without a window or sound, at a fixed 60 frames a second");
  cli.add_option("--frames", out.frames, "Stop after this many frames")->check(CLI::PositiveNumber);
  cli.add_option("--store", out.store, "Save file (default: $XDG_DATA_HOME/twinorbs/prefs.db)");
  cli.add_option("--log", out.log, "Also write the log to this file");
  cli.add_option("--scene", out.scene, "Scene to open first")->capture_default_str();
  cli.add_option("--assets", out.assets, "Folder with scenes/ and stages/");
  cli.add_option("--dump", out.dump, "Write every object's state as JSON to this file at exit");
  cli.add_option("--replay", out.replay, "Play recorded input from this file");
  cli.add_option("--record", out.record, "Record input to this file");
  cli.add_flag("--fullscreen", out.fullscreen, "Cover the whole desktop");
  std::string size;
  cli.add_option(
         "--size", size,
         "Window size in pixels, WIDTHxHEIGHT (default 1280x720); with --headless the screen's (default 1920x1080)")
      ->check(
          [](const std::string& text) {
            int w = 0, h = 0;
            return ParseWindowSize(text, w, h) ? std::string() : "expected WIDTHxHEIGHT, e.g. 1600x900";
          },
          "WIDTHxHEIGHT");
  cli.add_option("--screenshot", out.screenshot,
                 "Write the last frame as a PNG here at exit (with --headless it renders offscreen)");
  cli.add_option("--play", out.play, "Start stage N once the title is up, as its stage button does")
      ->check(CLI::Range(1, 100));
  cli.add_option("--stage", out.stage, "Open the scene of stage N alone; it brings up the menus itself")
      ->check(CLI::Range(1, 100));
  cli.add_flag("--no-java", out.noJava, "Run without the embedded Java VM (the ad SDK's Java side)");
  cli.add_flag("--no-webview", out.noWebview, "Skip the start page and go straight into the game");
  cli.add_option("--start-page", out.startPage, "Address of the start page, without its query");
  cli.add_option("--ads", out.ads, "How the simulated ad networks behave")
      ->check(CLI::IsMember({"always", "never", "flaky", "slow"}))
      ->capture_default_str();
  cli.add_flag("--profile-startup", out.profileStartup,
               "Print the phases of start-up and their milliseconds once the title is first drawn");
  cli.add_flag("--profile-frames", out.profileFrames,
               "Print the slowest frame (wall and main-thread processor time) at exit");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  if (!size.empty()) ParseWindowSize(size, out.width, out.height);
  return std::nullopt;
}

}  // namespace app
