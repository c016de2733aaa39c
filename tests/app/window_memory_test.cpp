// The window's size and fullscreen choice kept between runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/log_capture.h"
#include "app/window_memory.h"

namespace {

namespace fs = std::filesystem;

// Writes window settings to disk and reads them back, covering the round trip, a first run with no
// file, damaged files and an unwritable path. The fixture gives each test an empty folder named
// after the process id, so test programs running at once do not share files. The log is part of
// what is tested: a damaged file or a failed write has to report itself exactly once.
class WindowMemoryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("twinorbs-window-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(WindowMemoryFile, WhatIsNotARegularFileGivesTheDefaultWithOneLineAndNoHang) {
  alarm(60);  // a read that blocks on the pipe fails here
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"a folder", [](const fs::path& p) { fs::create_directories(p / "inside"); }},
      {"a pipe", [](const fs::path& p) { mkfifo(p.c_str(), 0600); }},
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir / "window.json");
    c.make(dir / "window.json");
    app::LogCapture log;
    EXPECT_FALSE(app::ReadWindowMemory(dir / "window.json")) << c.name;
    EXPECT_EQ(log.Count("is not a regular file; the window opens at its default size"), 1) << c.name;
    EXPECT_FALSE(app::WriteWindowMemory(dir / "window.json", {})) << c.name;
    EXPECT_EQ(log.Count("cannot write"), 1) << c.name;
  }
  alarm(0);
}

// A window.json that is a link is not the game's file: its target is never rewritten.
TEST_F(WindowMemoryFile, ALinkIsNeverWrittenThrough) {
  app::LogCapture log;
  std::ofstream(dir / "elsewhere") << "somebody's file";
  fs::create_symlink(dir / "elsewhere", dir / "window.json");
  EXPECT_FALSE(app::WriteWindowMemory(dir / "window.json", {800, 600, false}));
  EXPECT_EQ(log.Count("cannot write"), 1);
  std::ifstream in(dir / "elsewhere");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "somebody's file");
}

TEST_F(WindowMemoryFile, WhatIsWrittenIsReadBackAndAFirstRunHasNothing) {
  app::LogCapture log;
  const fs::path file = dir / "new folder" / "window.json";
  EXPECT_FALSE(app::ReadWindowMemory(file));
  ASSERT_TRUE(app::WriteWindowMemory(file, {1600, 900, true}));
  auto back = app::ReadWindowMemory(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 1600);
  EXPECT_EQ(back->height, 900);
  EXPECT_TRUE(back->fullscreen);
  EXPECT_EQ(log.Count("Window:"), 0);
}

TEST_F(WindowMemoryFile, ADamagedFileGivesTheDefaultWithOneLine) {
  for (const char* text :
       {"", "not json", "[1280, 720]", R"({"width": "1280", "height": 720, "fullscreen": false})",
        R"({"width": 1280.5, "height": 720, "fullscreen": false})",
        R"({"width": 10, "height": 720, "fullscreen": false})",
        R"({"width": 99999999999, "height": 720, "fullscreen": false})",
        R"({"width": 1280, "height": 720, "fullscreen": "yes"})", R"({"width": 1280, "height": 720})"}) {
    app::LogCapture log;
    std::ofstream(dir / "window.json") << text;
    EXPECT_FALSE(app::ReadWindowMemory(dir / "window.json")) << text;
    EXPECT_EQ(log.Count("is damaged"), 1) << text;
  }
}

TEST_F(WindowMemoryFile, AFileThatCannotBeWrittenSaysSo) {
  app::LogCapture log;
  fs::create_directories(dir / "window.json");  // a folder where the file should go
  EXPECT_FALSE(app::WriteWindowMemory(dir / "window.json", {}));
  EXPECT_EQ(log.Count("cannot write"), 1);
}

}  // namespace
