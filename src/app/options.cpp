#include "app/options.h"

#include <CLI/CLI.hpp>

namespace app {

std::optional<int> ParseOptions(int argc, char** argv, GameOptions& out) {
  CLI::App cli{"Twin Orbs: drag a ball, let go, and make the two orbs meet."};
  cli.add_flag("--headless", out.headless, "Run without a window or sound, at a fixed 60 frames a second");
  cli.add_option("--frames", out.frames, "Stop after this many frames")->check(CLI::PositiveNumber);
  cli.add_option("--store", out.store, "Save file (default: $XDG_DATA_HOME/twinorbs/prefs.db)");
  cli.add_option("--log", out.log, "Also write the log to this file");
  cli.add_option("--scene", out.scene, "Scene to open first")->capture_default_str();
  cli.add_option("--assets", out.assets, "Folder with scenes/ and stages/");
  cli.add_option("--dump", out.dump, "Write every object's state as JSON to this file at exit");
  cli.add_option("--replay", out.replay, "Play recorded input from this file");
  cli.add_option("--record", out.record, "Record input to this file");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  return std::nullopt;
}

}  // namespace app
