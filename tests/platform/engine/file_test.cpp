// Reading and writing files never waits on a pipe, never reads a device without end and
// never writes through a link it was told not to follow.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/engine/file.h"

namespace {

namespace fs = std::filesystem;

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    // A test that blocks on a pipe fails here instead of hanging the suite.
    alarm(60);
    dir = fs::temp_directory_path() / ("twinorbs-file-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    alarm(0);
    fs::remove_all(dir);
  }
  static std::string Contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path dir;
};

TEST_F(Files, OnlyARegularFileWithinTheLimitIsRead) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool read;
    const char* why;
  };
  const Case cases[] = {
      {"a file", [](const fs::path& p) { std::ofstream(p) << "12345"; }, true, ""},
      {"a link to a file",
       [](const fs::path& p) {
         std::ofstream(p.string() + ".target") << "12345";
         fs::create_symlink(p.string() + ".target", p);
       },
       true, ""},
      {"over the limit", [](const fs::path& p) { std::ofstream(p) << std::string(11, 'x'); }, false, "larger than"},
      {"a pipe", [](const fs::path& p) { mkfifo(p.c_str(), 0600); }, false, "not a regular file"},
      {"a link to dev-zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, false,
       "not a regular file"},
      {"a link to dev-urandom", [](const fs::path& p) { fs::create_symlink("/dev/urandom", p); }, false,
       "not a regular file"},
      {"a folder", [](const fs::path& p) { fs::create_directories(p); }, false, "not a regular file"},
      {"missing", [](const fs::path&) {}, false, "No such file"},
  };
  for (const Case& c : cases) {
    const fs::path p = dir / c.name;
    c.make(p);
    std::string out = "untouched", why;
    EXPECT_EQ(engine::ReadFile(p, out, 10, why), c.read) << c.name;
    EXPECT_EQ(out, c.read ? "12345" : "untouched") << c.name;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
  }
}

// A pipe with a writer that never writes would hold a blocking read for ever.
TEST_F(Files, APipeWithAWriterIsRefusedToo) {
  const fs::path p = dir / "pipe";
  mkfifo(p.c_str(), 0600);
  const int reader = open(p.c_str(), O_RDONLY | O_NONBLOCK);
  const int writer = open(p.c_str(), O_WRONLY);
  std::string out, why;
  EXPECT_FALSE(engine::ReadFile(p, out, 10, why));
  EXPECT_EQ(why, "is not a regular file");
  close(writer);
  close(reader);
}

// The player's own files may be a link or a device (/dev/null); the game's side files
// only a regular file of that very name. A pipe is neither's.
TEST_F(Files, WritingTakesWhatTheFileIsForAndNeverAPipe) {
  using Whose = engine::OutFile::Whose;
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    Whose whose;
    bool written;
    const char* why;
  };
  const Case cases[] = {
      {"a new file", [](const fs::path&) {}, Whose::Game, true, ""},
      {"an old file", [](const fs::path& p) { std::ofstream(p) << "older and longer"; }, Whose::Game, true, ""},
      {"a link, the player's", [](const fs::path& p) { fs::create_symlink(p.string() + ".target", p); }, Whose::Player,
       true, ""},
      {"a link, the game's",
       [](const fs::path& p) {
         std::ofstream(p.string() + ".target") << "not ours";
         fs::create_symlink(p.string() + ".target", p);
       },
       Whose::Game, false, "is a link"},
      {"a pipe nobody reads", [](const fs::path& p) { mkfifo(p.c_str(), 0600); }, Whose::Player, false,
       "not a regular file"},
      {"a folder", [](const fs::path& p) { fs::create_directories(p); }, Whose::Player, false, "Is a directory"},
      {"a device, the player's", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, Whose::Player, true,
       ""},
      {"a device, the game's", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, Whose::Game, false,
       "is a link"},
  };
  for (const Case& c : cases) {
    const fs::path p = dir / c.name;
    c.make(p);
    engine::OutFile out(p, engine::OutFile::Mode::Replace, c.whose);
    EXPECT_EQ(out.Write("new"), c.written) << c.name;
    EXPECT_NE(out.why().find(c.why), std::string::npos) << c.name << ": " << out.why();
    if (c.written && fs::is_regular_file(p)) {
      EXPECT_EQ(Contents(p), "new") << c.name;
    }
  }
  EXPECT_EQ(Contents(dir / "a link, the game's.target"), "not ours");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// A pipe that somebody reads opens for writing at once; it is refused all the same.
TEST_F(Files, APipeWithAReaderIsNotWritten) {
  const fs::path p = dir / "pipe";
  mkfifo(p.c_str(), 0600);
  const int reader = open(p.c_str(), O_RDONLY | O_NONBLOCK);
  engine::OutFile out(p, engine::OutFile::Mode::Append, engine::OutFile::Whose::Player);
  EXPECT_FALSE(out.ok());
  EXPECT_EQ(out.why(), "is not a regular file");
  close(reader);
}

TEST_F(Files, AppendingKeepsWhatIsThere) {
  const fs::path p = dir / "log";
  std::ofstream(p) << "one\n";
  {
    engine::OutFile out(p, engine::OutFile::Mode::Append, engine::OutFile::Whose::Game);
    ASSERT_TRUE(out.Write("two\n"));
  }
  EXPECT_EQ(Contents(p), "one\ntwo\n");
}

}  // namespace
