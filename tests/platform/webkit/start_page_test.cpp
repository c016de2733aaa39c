// The one test on the real WebKitGTK: the shipped start page in a real view on a private X
// server, served from the assets of a game installed under a folder named "closet", its
// Start link followed, and the game's scene reached.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "app/log_capture.h"
#include "platform/ui.h"
#include "platform/webkit/webkit_host.h"
#include "services/service_components.h"
#include "services/start_page.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// An Xvfb server on the first free display number, for as long as the object lives.
class PrivateDisplay {
 public:
  PrivateDisplay() {
    for (int n = 90; n < 160 && !pid_; ++n) {
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      if (std::filesystem::exists(socket) || std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      if (!Spawn(n)) return;  // no Xvfb at all
      const auto deadline = Clock::now() + std::chrono::seconds(10);
      while (Clock::now() < deadline && !std::filesystem::exists(socket)) {
        int status;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {  // lost a race for the number
          pid_ = 0;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      // The socket may be another server's that won the number meanwhile: ours owns it only
      // when the lock file names our server.
      if (pid_ && std::filesystem::exists(socket) && LockOwner(n) == pid_) {
        name_ = ":" + std::to_string(n);
      } else if (pid_) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
      }
    }
  }
  ~PrivateDisplay() {
    if (!pid_) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  // Empty when no server could be started.
  const std::string& name() const { return name_; }

 private:
  static pid_t LockOwner(int n) {
    std::ifstream lock("/tmp/.X" + std::to_string(n) + "-lock");
    long pid = 0;
    lock >> pid;
    return static_cast<pid_t>(pid);
  }

  bool Spawn(int n) {
    std::string display = ":" + std::to_string(n);
    std::vector<std::string> args = {"Xvfb", display, "-screen", "0", "1280x720x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool ok = posix_spawnp(&pid, "Xvfb", &files, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&files);
    pid_ = ok ? pid : 0;
    return ok;
  }

  pid_t pid_ = 0;
  std::string name_;
};

// A hostile page: it floods the log with messages and tries to save files, by a link with
// "download" and by opening a file the view cannot show. Nothing lands on the machine, and
// the log gets short lines at a bounded rate.
// GTK opens its display once per process: every test shares the one server.
const PrivateDisplay& SharedDisplay() {
  static PrivateDisplay display;
  return display;
}

// Each test: GTK on the shared server, a folder of its own (removed after it), and the
// browser opener and the start page's address put back as they were.
class WebKitStartPageTest : public testing::Test {
 protected:
  void SetUp() override {
    if (display().name().empty()) GTEST_SKIP() << "WebKitGTK cannot start here: no Xvfb to give it a display";
    setenv("DISPLAY", display().name().c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);  // no accessibility bus to wait for
    unsetenv("WAYLAND_DISPLAY");
  }
  ~WebKitStartPageTest() override {
    game_.reset();
    engine::SetUrlOpener({});
    start_page::SetAddress("");
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }
  const PrivateDisplay& display() const { return SharedDisplay(); }

  // The test's folder under the temporary one, named `name`-<pid>.
  std::filesystem::path Folder(const std::string& name) {
    root_ = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_);
    return root_;
  }
  // Browser links go to `opened` instead of a browser.
  void CatchOpenedLinks() {
    engine::SetUrlOpener([this](std::string_view url) {
      opened.emplace_back(url);
      return true;
    });
  }
  // A game on the WebKit host with its assets in `assets`, a main scene of one Controller,
  // and `address` as its start page ("" for the shipped one).
  engine::Engine& StartGame(const std::filesystem::path& assets, const std::string& address,
                            std::function<engine::DesktopBox()> gameWindow = {}) {
    game_.emplace(engine::EngineConfig{assets});
    host = std::make_shared<engine::webkit::WebKitHost>();
    ui::RegisterComponents();
    services::RegisterServiceComponents();
    if (gameWindow) host->SetGameWindowPlace(std::move(gameWindow));
    game_->AddSystem(host);
    game_->AddSceneSource("main", R"({"objects": [{"name": "Controller"}]})");
    start_page::SetAddress(address);
    return *game_;
  }
  // Runs frames until `done` holds. The limit is a safety net for a hung WebKit, not a speed
  // target: each step normally takes well under a second.
  bool RunUntil(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!done() && Clock::now() < deadline) {
      game_->Frame(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }

  app::LogCapture log;
  std::vector<std::string> opened;
  std::shared_ptr<engine::webkit::WebKitHost> host;  // made by StartGame, once GTK has its display

 private:
  std::filesystem::path root_;
  std::optional<engine::Engine> game_;
};

TEST_F(WebKitStartPageTest, AHostilePageSavesNoFileAndCannotFloodTheLog) {
  const std::filesystem::path root = Folder("hostile");
  std::filesystem::create_directories(root / "home");
  std::filesystem::create_directories(root / "assets" / "web");
  setenv("HOME", (root / "home").c_str(), 1);
  setenv("XDG_DOWNLOAD_DIR", (root / "home" / "Downloads").c_str(), 1);
  std::filesystem::create_directory_symlink(std::filesystem::absolute(TWINORBS_ASSET_DIR) / "scenes",
                                            root / "assets" / "scenes");
  std::ofstream(root / "assets" / "web" / "evil.desktop") << "[Desktop Entry]\nExec=true\n";
  std::ofstream(root / "assets" / "web" / "evil.html") << R"(<!doctype html><html><body><script>
const game = window.webkit.messageHandlers.game;
game.postMessage('x'.repeat(1000000));
for (let i = 0; i < 500; i++) game.postMessage('flood ' + i);
const a = document.createElement('a');
a.href = URL.createObjectURL(new Blob(['[Desktop Entry]']));
a.download = 'evil.desktop';
document.body.appendChild(a);
a.click();
setTimeout(() => { location.href = 'twinorbs://web/evil.desktop'; }, 1500);
setTimeout(() => { game.postMessage('quiet again'); }, 2000);
</script></body></html>)";

  engine::Engine& e = StartGame(root / "assets", "twinorbs://web/evil.html");
  e.LoadScene("startup");
  RunUntil(
      [&] { return (log.Count("was refused") >= 2 && log.Contains("cb [quiet again]")) || log.Contains("err ["); });
  if (log.Contains("err [WebKitGTK cannot start")) GTEST_SKIP() << "WebKitGTK cannot start on " << display().name();
  EXPECT_EQ(log.Count("was refused"), 2);
  for (const auto& f : std::filesystem::recursive_directory_iterator(root / "home"))
    EXPECT_EQ(f.path().filename().string().find("evil"), std::string::npos) << f.path();
  EXPECT_LE(log.Count("cb [flood"), 20);
  EXPECT_TRUE(log.Contains("lines of the page not logged"));
  for (const std::string& line : log.lines()) EXPECT_LT(line.size(), 1000u) << line.substr(0, 100);
}

// A hostile page's frames: one loads at "?closet=1", one at a store address, one moves
// itself to "close.html" and then to a store address. None of it is the page's own load:
// the game neither starts nor opens the browser, until the page itself goes to a store
// address.
TEST_F(WebKitStartPageTest, AFrameInThePageCannotStartTheGameOrOpenTheBrowser) {
  const std::filesystem::path root = Folder("frames");
  std::filesystem::create_directories(root / "assets" / "web");
  std::filesystem::create_directory_symlink(std::filesystem::absolute(TWINORBS_ASSET_DIR) / "scenes",
                                            root / "assets" / "scenes");
  const std::string store = "https://play.google.com/store/apps/details?id=com.hostile";
  std::ofstream(root / "assets" / "web" / "framed.html") << R"(<!doctype html><html><body>
<iframe src="inner.html?closet=1"></iframe>
<iframe src=")" + store + R"("></iframe>
<iframe id="mover" src="inner.html"></iframe>
<script>
const game = window.webkit.messageHandlers.game;
const mover = document.getElementById('mover');
setTimeout(() => { mover.contentWindow.location.href = 'close.html'; }, 300);
setTimeout(() => { mover.src = ')" + store + R"(&moved=1'; }, 600);
setTimeout(() => { game.postMessage('frames done'); }, 1500);
</script></body></html>)";
  std::ofstream(root / "assets" / "web" / "inner.html") << "<!doctype html><html><body>inner</body></html>";
  std::ofstream(root / "assets" / "web" / "close.html") << "<!doctype html><html><body>closed</body></html>";

  CatchOpenedLinks();
  engine::Engine& e = StartGame(root / "assets", "twinorbs://web/framed.html");
  e.LoadScene("startup");
  ASSERT_TRUE(
      RunUntil([&] { return log.Contains("cb [frames done]") || log.Contains("err [") || e.GetScene("main"); }));
  if (log.Contains("err [WebKitGTK cannot start")) GTEST_SKIP() << "WebKitGTK cannot start on " << display().name();
  EXPECT_EQ(e.GetScene("main"), nullptr) << "a frame started the game";
  EXPECT_TRUE(opened.empty()) << "a frame opened " << opened.front();
  EXPECT_EQ(log.Count("started ["), 1) << "only the page's own load starts";
  EXPECT_FALSE(log.Contains("err ["));

  // The page's own navigation still counts.
  host->RunScript("location.href = '" + store + "';");
  ASSERT_TRUE(RunUntil([&] { return !opened.empty(); }));
  EXPECT_EQ(opened, std::vector<std::string>{store});
  for (int frame = 0; frame < 60; ++frame) {
    e.Frame(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(e.GetScene("main"), nullptr) << "the dropped store link's failure started the game";
  EXPECT_FALSE(log.Contains("err ["));
}

TEST_F(WebKitStartPageTest, TheShippedStartPageBouncesStoreLinksAndLeadsIntoTheGame) {
  CatchOpenedLinks();
  // Installed under a folder whose name holds "close": the shipped page's address does not
  // show it, so the first load is no signal to start the game.
  const std::filesystem::path install = Folder("closet-webkit");
  std::filesystem::create_directory_symlink(std::filesystem::absolute(TWINORBS_ASSET_DIR), install / "assets");
  // The game's window, somewhere on the desktop: the page opens over it, not in a corner.
  const engine::DesktopBox gameWindow{140, 90, 800, 450};
  engine::Engine& e = StartGame(install / "assets", "", [&] { return gameWindow; });
  const std::string start = start_page::URL();
  const std::string close = start.substr(0, start.rfind('/')) + "/close.html";
  const std::string store = "https://play.google.com/store/apps/details?id=com.twinorbs";

  e.LoadScene("startup");
  ASSERT_TRUE(RunUntil([&] { return log.Contains("ld [" + start + "]") || log.Contains("err ["); }));
  if (log.Contains("err [WebKitGTK cannot start")) GTEST_SKIP() << "WebKitGTK cannot start on " << display().name();
  ASSERT_FALSE(log.Contains("err [")) << log.lines().back();
  EXPECT_TRUE(log.Contains("started [" + start + "]"));
  EXPECT_TRUE(log.Contains("cb [start page shown (aos)]"));
  EXPECT_EQ(host->LatestWindowPlace(),
            engine::CentredOver(gameWindow, e.input().screenWidth(), e.input().screenHeight()))
      << "centred over the game's window, as large as the game's screen";

  // A store link: handed to the browser, and the view stays on the start page.
  host->RunScript("location.href = '" + store + "';");
  ASSERT_TRUE(RunUntil([&] { return !opened.empty(); }));
  EXPECT_EQ(opened, std::vector<std::string>{store});
  // A page whose address only holds a store address is no store link: it loads in the view.
  const std::string holder = start + "&from=" + std::string(start_page::kPlayStorePrefix);
  host->RunScript("location.href = '" + holder + "';");
  ASSERT_TRUE(RunUntil([&] { return log.Contains("ld [" + holder + "]"); }));
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_FALSE(log.Contains("OpenURL: refused"));

  host->RunScript("document.getElementById('start').click();");
  ASSERT_TRUE(RunUntil([&] { return e.GetScene("main") != nullptr; }));
  e.Frame(1.0f / 60.0f);
  EXPECT_TRUE(log.Contains("started [" + close + "]"));
  EXPECT_FALSE(log.Contains("err ["));
  EXPECT_FALSE(log.Contains("httpErr ["));
  EXPECT_TRUE(e.GetScene("main")->isLoaded());
  EXPECT_EQ(e.GetScene("startup"), nullptr);
}

}  // namespace
