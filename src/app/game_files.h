// Where the game's own files are: the asset folder, our Java library and the web view
// module. They are found from the folder of the running program, so an installed tree works
// wherever it is put: <prefix>/bin/twinorbs finds <prefix>/share/twinorbs/ beside it. A
// program still where the build put it uses the source tree's assets and the build's own
// jar and module instead.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace app {

struct GameFiles {
  std::filesystem::path assets;         // holds scenes/, stages/ and web/
  std::filesystem::path javaClassPath;  // twinorbs.jar
  std::filesystem::path webViewModule;  // opened when the start page is shown
  // "assets /x, Java /y, web view /z", for the log.
  std::string Describe() const;
};

// Where the build puts the game and finds its files, and where an install puts them
// relative to the program's folder.
struct FileLayout {
  std::filesystem::path buildProgramDir;
  GameFiles build;
  GameFiles installedRelative;
};

// The layout this build was made with.
const FileLayout& BuiltLayout();

// The files for a program in `programDir`: the installed tree when its asset folder is
// there, else the build's files when `programDir` is the build's own folder; none when
// neither is.
std::optional<GameFiles> FindGameFiles(const std::filesystem::path& programDir,
                                       const FileLayout& layout = BuiltLayout());

// The folder of the running program (from /proc/self/exe); empty when it cannot be read.
std::filesystem::path RunningProgramDir();

}  // namespace app
