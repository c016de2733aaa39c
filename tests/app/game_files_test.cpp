// Where the game looks for its own files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/game_files.h"

namespace {

namespace fs = std::filesystem;

class GameFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("twinorbs-files-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "build");
    layout.buildProgramDir = root / "build";
    layout.build = {root / "source/assets", root / "build/twinorbs.jar", root / "build/webview.so"};
    layout.installedRelative = {"../share/twinorbs", "../share/twinorbs/twinorbs.jar", "../lib/twinorbs/webview.so"};
  }
  void TearDown() override { fs::remove_all(root); }
  void Install(const fs::path& prefix) {
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/twinorbs/scenes");
  }
  fs::path root;
  app::FileLayout layout;
};

TEST_F(GameFilesTest, AnInstalledProgramFindsItsTreeWhereverTheTreeIs) {
  for (const char* prefix : {"usr", "opt/games/twinorbs", "moved elsewhere"}) {
    Install(root / prefix);
    auto files = app::FindGameFiles(root / prefix / "bin", layout);
    ASSERT_TRUE(files) << prefix;
    EXPECT_EQ(files->assets, root / prefix / "share/twinorbs") << prefix;
    EXPECT_EQ(files->javaClassPath, root / prefix / "share/twinorbs/twinorbs.jar") << prefix;
    EXPECT_EQ(files->webViewModule, root / prefix / "lib/twinorbs/webview.so") << prefix;
  }
}

TEST_F(GameFilesTest, TheProgramInTheBuildFolderUsesTheBuildsFiles) {
  auto files = app::FindGameFiles(root / "build", layout);
  ASSERT_TRUE(files);
  EXPECT_EQ(files->assets, layout.build.assets);
  EXPECT_EQ(files->javaClassPath, layout.build.javaClassPath);
}

// A copy of the program elsewhere, without its tree, must not quietly fall back to the
// build's files: a broken install would then pass for a working one.
TEST_F(GameFilesTest, AProgramWithoutItsTreeFindsNothing) {
  fs::create_directories(root / "copy/bin");
  EXPECT_FALSE(app::FindGameFiles(root / "copy/bin", layout));
  // A share/twinorbs without scenes is not the game's tree either.
  fs::create_directories(root / "copy/share/twinorbs/stages");
  EXPECT_FALSE(app::FindGameFiles(root / "copy/bin", layout));
}

}  // namespace
