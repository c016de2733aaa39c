/*
 * Runs the game unless parsing the options already gave an exit code.
 */
#include "app/game.h"
#include "app/options.h"

int main(int argc, char** argv) {
  app::GameOptions options;
  if (auto code = app::ParseOptions(argc, argv, options)) return *code;
  return app::RunGame(options);
}
