// Links that come from outside (the start page, store pages) and what they may start.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/log_capture.h"
#include "platform/engine.h"

namespace {

namespace fs = std::filesystem;

class RecordedBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetLogToStderr(false);
    engine::SetUrlOpener([this](std::string_view url) {
      opened.emplace_back(url);
      return true;
    });
  }
  void TearDown() override { engine::SetUrlOpener({}); }
  std::vector<std::string> opened;
  app::LogCapture log;
};

TEST_F(RecordedBrowser, OnlyWebAddressesReachTheBrowserWholeAndUnchanged) {
  const char* const accepted[] = {
      "https://play.google.com/store/apps/details?id=com.twinorbs",
      "http://example.com",
      "https://example.com/?q=a;b&c=$(id)|`id`",  // shell characters are only text to a browser
      "https://user@example.com:8443/path#top",
  };
  for (const char* url : accepted) {
    opened.clear();
    log.Clear();
    EXPECT_TRUE(engine::OpenURL(url)) << url;
    EXPECT_EQ(opened, std::vector<std::string>{url});
    EXPECT_TRUE(log.lines().empty()) << url;
  }
}

TEST_F(RecordedBrowser, OtherSchemesAndMalformedAddressesAreRefusedWithOneLine) {
  const std::string refused[] = {
      "javascript:alert(document.cookie)",
      "JavaScript:alert(1)",
      "file:///etc/passwd",
      "intent://scan/#Intent;scheme=zxing;package=com.example;end",
      "data:text/html,<script>alert(1)</script>",
      "market://details?id=com.twinorbs",
      " https://example.com",     // a leading space hides the scheme from a naive check
      "https://example.com/a b",  // would split into two arguments
      "https://example.com/\n--new-window",
      std::string("https://example.com/\0file:///etc/passwd", 39),
      "https:///etc/passwd",  // no host
      "https://",
      "",
  };
  for (const std::string& url : refused) {
    log.Clear();
    EXPECT_FALSE(engine::IsWebURL(url)) << engine::EscapeForLog(url);
    EXPECT_FALSE(engine::OpenURL(url)) << engine::EscapeForLog(url);
    ASSERT_EQ(log.Count("OpenURL: refused"), 1) << engine::EscapeForLog(url);
    EXPECT_EQ(log.lines().size(), 1u);
    // The refused text is quoted escaped: it cannot start a log line of its own.
    EXPECT_EQ(log.lines()[0].find('\n'), std::string::npos);
  }
  EXPECT_TRUE(opened.empty());
}

// The real browser start: a stand-in xdg-open on PATH writes down the arguments it got.
// A shell would have split the address or run the command inside it.
TEST(SystemBrowser, GetsTheAddressAsOneArgumentAndNoShellRunsIt) {
  const fs::path dir = fs::temp_directory_path() / ("twinorbs-browser-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path record = dir / "arguments";
  const fs::path pwned = dir / "pwned";
  {
    std::ofstream script(dir / "xdg-open");
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << record << ".part\nmv " << record
           << ".part " << record << "\n";
  }
  fs::permissions(dir / "xdg-open", fs::perms::owner_all);
  const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);

  const std::string url = "https://example.com/?a=1;touch${IFS}" + pwned.string() + "&b=$(touch${IFS}" +
                          pwned.string() + ")|`touch${IFS}" + pwned.string() + "`";
  ASSERT_TRUE(engine::IsWebURL(url));
  EXPECT_TRUE(engine::OpenURL(url));
  // A safety net for a slow machine, not a speed target: the stand-in finishes at once.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(record) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  setenv("PATH", oldPath.c_str(), 1);

  std::ifstream in(record);
  const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, url + "\n");
  EXPECT_FALSE(fs::exists(pwned));
  fs::remove_all(dir);
}

}  // namespace
