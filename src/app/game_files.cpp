/*
 * Resolves the three file locations from compile-time paths and the program's folder, touching the
 * disk only to test which layout applies.
 */
#include "app/game_files.h"

#include <system_error>

namespace app {

namespace fs = std::filesystem;

std::string GameFiles::Describe() const {
  return "assets " + assets.string() + ", Java " + javaClassPath.string() + ", web view " + webViewModule.string();
}

const FileLayout& BuiltLayout() {
  static const FileLayout layout{
      TWINORBS_BUILD_PROGRAM_DIR,
      {TWINORBS_SOURCE_ASSET_DIR, TWINORBS_BUILD_JAR, TWINORBS_BUILD_WEBVIEW_MODULE},
      {TWINORBS_INSTALLED_ASSET_DIR, TWINORBS_INSTALLED_JAR, TWINORBS_INSTALLED_WEBVIEW_MODULE}};
  return layout;
}

std::optional<GameFiles> FindGameFiles(const fs::path& programDir, const FileLayout& layout) {
  std::error_code ec;
  const GameFiles& rel = layout.installedRelative;
  GameFiles installed{(programDir / rel.assets).lexically_normal(), (programDir / rel.javaClassPath).lexically_normal(),
                      (programDir / rel.webViewModule).lexically_normal()};
  // Only the scenes folder is tested, so a missing jar or web view module does not fail the
  // lookup. With `ec` passed, a path that does not exist counts as no match here and in the next
  // test instead of throwing.
  if (fs::is_directory(installed.assets / "scenes", ec)) return installed;
  if (fs::equivalent(programDir, layout.buildProgramDir, ec)) return layout.build;
  return std::nullopt;
}

fs::path RunningProgramDir() {
  std::error_code ec;
  fs::path program = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : program.parent_path();
}

}  // namespace app
