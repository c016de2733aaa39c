// The start-up web page over the scripted web view: the shipped start-up scene, what
// starts the game, store links, errors, and the back key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/log_capture.h"
#include "platform/ui.h"
#include "services/WebViewScript.h"
#include "services/service_components.h"
#include "services/start_page.h"
#include "support/scripted_web_view.h"

namespace {

using Answer = test::ScriptedWebView::Answer;

const std::string kStart = "https://start.twinorbs.test/welcome";
// The address as start_page::URL gives it: the query is added to whatever SetAddress was told.
const std::string kStartURL = kStart + "?os=aos";

// Counts the loads of the test's "main" scene.
class MainMarker : public engine::Behaviour {
 public:
  // Static because the scene creates the component and the tests hold no instance. The fixture's
  // constructor sets it back to 0 for each test.
  static inline int wakes = 0;
  void Awake() override { ++wakes; }
};

class InputFeeder final : public engine::System {
 public:
  bool backKey = false;
  void Input(engine::Engine& e) override {
    if (!backKey) return;
    // Cleared on delivery, so setting the flag once gives one key event in one frame.
    backKey = false;
    engine::InputEvent ev;
    ev.kind = engine::InputEvent::Kind::BackKey;
    e.input().Apply(ev);
  }
};

class WebViewScriptTest : public ::testing::Test {
 protected:
  WebViewScriptTest()
      : e(engine::EngineConfig{TWINORBS_ASSET_DIR}),
        feeder(std::make_shared<InputFeeder>()),
        host(std::make_shared<test::ScriptedWebView>()) {
    ui::RegisterComponents();
    services::RegisterServiceComponents();
    engine::RegisterComponent<MainMarker>("MainMarker");
    MainMarker::wakes = 0;
    e.AddSystem(feeder);
    e.AddSystem(host);
    e.AddSceneSource("main", R"({"objects": [{"name": "Controller", "components": [{"type": "MainMarker"}]}]})");
    engine::SetUrlOpener([this](std::string_view url) {
      opened.emplace_back(url);
      return true;
    });
    start_page::SetAddress(kStart);
  }
  ~WebViewScriptTest() override {
    engine::SetUrlOpener({});
    start_page::SetAddress("");
  }

  // Opens the shipped start-up scene and lets the start page show.
  void Boot() {
    e.LoadScene("startup");
    Step(4);
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) e.Frame(1.0f / 60.0f);
  }
  void Back() {
    feeder->backKey = true;
    // The first frame delivers the key; the other two let the page or scene change that follows
    // take effect.
    Step(3);
  }
  bool MainLoaded() const {
    engine::Scene* main = e.GetScene("main");
    // The game counts as started only once "main" is loaded and "startup" is gone.
    return main && main->isLoaded() && !e.GetScene("startup");
  }

  app::LogCapture log;
  engine::Engine e;
  std::shared_ptr<InputFeeder> feeder;
  std::shared_ptr<test::ScriptedWebView> host;
  std::vector<std::string> opened;
};

TEST_F(WebViewScriptTest, TheStartUpSceneShowsTheStartPageOverTheWholeWindow) {
  Boot();
  engine::GameObject* holder = e.Find("Canvas/WebView");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->GetComponent<ui::Image>()->color(), engine::Color::White());
  ASSERT_NE(holder->GetComponent<engine::WebViewObject>(), nullptr);
  EXPECT_TRUE(host->visible());
  EXPECT_FALSE(host->transparent());
  EXPECT_EQ(host->userAgent(), "");
  EXPECT_EQ(host->margins(), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(host->shownURL(), kStartURL);
  const std::vector<std::string> lines = log.lines();
  const std::vector<std::string> expected = {"started [" + kStartURL + "]", kStartURL, "ld [" + kStartURL + "]"};
  // Only the last three lines are compared, so anything logged earlier while the scene loads does
  // not matter. The middle one is the bare address.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()), expected);
  EXPECT_FALSE(MainLoaded());
}

TEST_F(WebViewScriptTest, TheShippedStartPageHasAnAddressOfItsOwnWithTheQuery) {
  // Undoes the address set by the fixture's constructor, after which URL falls back to the shipped
  // page.
  start_page::SetAddress("");
  EXPECT_EQ(start_page::URL(), std::string(engine::kShippedPages) + "start.html?os=aos");
}

// The install folder never shows in the shipped page's address: a game under a folder
// whose path holds "close" still shows its start page, and its Start link still leads in.
TEST_F(WebViewScriptTest, AGameInstalledUnderAFolderNamedCloseStillShowsTheStartPage) {
  const std::filesystem::path install =
      std::filesystem::temp_directory_path() / ("closet-" + std::to_string(::getpid())) / "Twin Orbs close-up";
  std::filesystem::create_directories(install);
  struct Cleanup {
    std::filesystem::path root;
    ~Cleanup() { std::filesystem::remove_all(root); }
  } cleanup{install.parent_path()};
  std::filesystem::create_directory_symlink(std::filesystem::absolute(TWINORBS_ASSET_DIR), install / "assets");

  start_page::SetAddress("");
  engine::Engine run(engine::EngineConfig{install / "assets"});
  auto pages = std::make_shared<test::ScriptedWebView>();
  run.AddSystem(pages);
  run.AddSceneSource("main", R"({"objects": []})");
  run.LoadScene("startup");
  for (int i = 0; i < 6; ++i) run.Frame(1.0f / 60.0f);
  EXPECT_EQ(pages->shownURL(), start_page::URL());
  EXPECT_FALSE(run.GetScene("main")) << "the first load was taken for the page closing";
  EXPECT_FALSE(log.Contains("err ["));

  pages->FollowLink(std::string(engine::kShippedPages) + "close.html");
  for (int i = 0; i < 4; ++i) run.Frame(1.0f / 60.0f);
  EXPECT_TRUE(run.GetScene("main") && !run.GetScene("startup"));
}

// Shipped pages come from <assets>/web only: a missing one, or a name that would reach
// outside the folder, fails to load, and a failed load starts the game as any error does.
TEST_F(WebViewScriptTest, OnlyFilesOfTheWebFolderAreShippedPages) {
  const std::filesystem::path assets = TWINORBS_ASSET_DIR;
  const std::string root(engine::kShippedPages);
  struct Case {
    std::string url;
    std::filesystem::path file;
  };
  // An empty path means the address is refused. A query or fragment is cut off before the file is
  // looked up, so "start.html?os=aos" gives web/start.html. Parent folders, hidden names,
  // subfolders, the bare root and other schemes are all refused.
  for (const Case& c : {Case{root + "start.html?os=aos", assets / "web" / "start.html"},
                        Case{root + "close.html#top", assets / "web" / "close.html"},
                        Case{root + "../scenes/main.json", {}}, Case{root + "..", {}}, Case{root + ".hidden", {}},
                        Case{root + "sub/page.html", {}}, Case{root + "%2e%2e/x", {}}, Case{root, {}},
                        Case{"https://start.twinorbs.test/start.html", {}}, Case{"file:///etc/passwd", {}}}) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(engine::ShippedPageFile(c.url, assets), c.file);
  }
  start_page::SetAddress(std::string(engine::kShippedPages) + "missing.html");
  Boot();
  // The error names the full address, with the query that URL added to it.
  EXPECT_EQ(log.Count("err [no shipped page at " + root + "missing.html?os=aos]"), 1);
  EXPECT_TRUE(MainLoaded());
}

TEST_F(WebViewScriptTest, AnAddressWithItsOwnQueryIsRefused) {
  start_page::SetAddress("https://elsewhere.test/page?x=1");
  // The refused address leaves the earlier one in place. Adding the usual query to it would have
  // given "page?x=1?os=aos", with two question marks.
  EXPECT_EQ(start_page::URL(), kStartURL);
  EXPECT_TRUE(log.Contains("has a query or fragment of its own"));
}

TEST_F(WebViewScriptTest, APageLoadContainingCloseStartsTheGame) {
  struct Case {
    std::string url;
    bool starts;
  };
  for (const Case& c :
       {Case{"https://start.twinorbs.test/close", true}, Case{"https://start.twinorbs.test/go?next=close", true},
        Case{"https://close.twinorbs.test/", true}, Case{"https://start.twinorbs.test/closed.html", true},
        Case{"https://start.twinorbs.test/Close", false}, Case{"https://start.twinorbs.test/CLOSE", false},
        Case{"https://start.twinorbs.test/next", false}}) {
    SCOPED_TRACE(c.url);
    engine::Engine run(engine::EngineConfig{TWINORBS_ASSET_DIR});
    auto pages = std::make_shared<test::ScriptedWebView>();
    run.AddSystem(pages);
    run.AddSceneSource("main", R"({"objects": []})");
    run.LoadScene("startup");
    for (int i = 0; i < 4; ++i) run.Frame(1.0f / 60.0f);
    pages->FollowLink(c.url);
    for (int i = 0; i < 4; ++i) run.Frame(1.0f / 60.0f);
    const bool started = run.GetScene("main") && !run.GetScene("startup");
    EXPECT_EQ(started, c.starts);
    if (!c.starts) {
      EXPECT_EQ(pages->shownURL(), c.url);
    }
  }
}

// Store links open outside and the view stays on the page that held them; only the
// store's own scheme and host count, and lookalikes load in the web view as any page.
TEST_F(WebViewScriptTest, StoreLinksOpenOutsideAndTheViewStaysOnTheirPage) {
  struct Case {
    std::string link;
    bool store;
  };
  for (const Case& c :
       {Case{"https://play.google.com/store/apps/details?id=com.twinorbs", true},
        Case{"https://apps.apple.com/app/twin-orbs/id123456789", true},
        Case{"https://Play.Google.com/store/apps/details?id=com.twinorbs", true},
        Case{"https://apps.apple.com?app=twin-orbs", true}, Case{"https://play.google.com#details", true},
        Case{"https://play.google.com.evil.example/store", false},
        Case{"https://play.google.com@evil.example/store", false},
        Case{"https://start.twinorbs.test/out?to=https://play.google.com/x", false},
        Case{"https://evil.example/https://apps.apple.com/app", false}, Case{"http://play.google.com/store", false},
        Case{"https://play.google.com:8443/store", false}}) {
    SCOPED_TRACE(c.link);
    opened.clear();
    engine::Engine run(engine::EngineConfig{TWINORBS_ASSET_DIR});
    auto pages = std::make_shared<test::ScriptedWebView>();
    run.AddSystem(pages);
    run.LoadScene("startup");
    for (int i = 0; i < 4; ++i) run.Frame(1.0f / 60.0f);
    pages->FollowLink(c.link);
    for (int i = 0; i < 4; ++i) run.Frame(1.0f / 60.0f);
    EXPECT_TRUE(run.GetScene("startup"));
    if (c.store) {
      EXPECT_EQ(opened, std::vector<std::string>{c.link});
      EXPECT_EQ(pages->history(), std::vector<std::string>{kStartURL});
    } else {
      EXPECT_TRUE(opened.empty());
      EXPECT_EQ(pages->shownURL(), c.link);
    }
  }
}

TEST_F(WebViewScriptTest, APageOpensAtMostOneOutsidePageASecond) {
  engine::Engine run(engine::EngineConfig{TWINORBS_ASSET_DIR});
  auto pages = std::make_shared<test::ScriptedWebView>();
  run.AddSystem(pages);
  run.LoadScene("startup");
  for (int i = 0; i < 4; ++i) run.Frame(1.0f / 60.0f);
  opened.clear();
  log.Clear();
  const std::string link = "https://play.google.com/store/apps/details?id=com.twinorbs";
  for (int i = 0; i < 30; ++i) {
    pages->FollowLink(link);
    run.Frame(1.0f / 60.0f);
  }
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(log.Count("one a second at most"), 29);
  for (int i = 0; i < 40; ++i) run.Frame(1.0f / 60.0f);
  pages->FollowLink(link);
  run.Frame(1.0f / 60.0f);
  EXPECT_EQ(opened.size(), 2u) << "a second later the next one opens";
}

// However slowly a page asks, it sends the player outside a few times a run at most.
TEST_F(WebViewScriptTest, APageOpensAFewOutsidePagesARunAtMost) {
  Boot();
  opened.clear();
  const std::string link = "https://play.google.com/store/apps/details?id=com.twinorbs";
  for (int i = 0; i < 10; ++i) {
    host->FollowLink(link);
    Step(70);  // more than a second apart
  }
  EXPECT_EQ(opened.size(), 5u);
  EXPECT_EQ(log.Count("5 a run at most"), 1);
}

TEST_F(WebViewScriptTest, ErrorsStartTheGameAfterTheirLogLine) {
  struct Case {
    Answer answer;
    std::string line;
  };
  for (const Case& c : {Case{{Answer::Kind::LoadError, "host not found"}, "err [host not found]"},
                        Case{{Answer::Kind::HttpError, "404"}, "httpErr [404]"}}) {
    SCOPED_TRACE(c.line);
    engine::Engine run(engine::EngineConfig{TWINORBS_ASSET_DIR});
    auto pages = std::make_shared<test::ScriptedWebView>();
    pages->SetAnswer(kStartURL, c.answer);
    run.AddSystem(pages);
    run.AddSceneSource("main", R"({"objects": []})");
    log.Clear();
    run.LoadScene("startup");
    for (int i = 0; i < 6; ++i) run.Frame(1.0f / 60.0f);
    EXPECT_EQ(log.Count(c.line), 1);
    EXPECT_TRUE(run.GetScene("main") && !run.GetScene("startup"));
  }
}

TEST_F(WebViewScriptTest, AWebViewThatCannotStartGoesStraightToTheGame) {
  // Set before Boot, since the view is opened while the start-up scene comes up.
  host->FailOpen("WebKitGTK cannot start: no display to open a window on");
  Boot();
  EXPECT_EQ(log.Count("err [WebKitGTK cannot start: no display to open a window on]"), 1);
  EXPECT_TRUE(MainLoaded());
}

TEST_F(WebViewScriptTest, SeveralTriggersLoadTheGameOnce) {
  // Gives this one address two triggers: its load contains "close", and its page then fails with a
  // status error.
  host->SetAnswer("https://start.twinorbs.test/close", {Answer::Kind::HttpError, "500"});
  Boot();
  // In one frame: the back key with no history, and a page load of "close" whose page then
  // fails with an error status.
  host->FollowLink("https://start.twinorbs.test/close");
  feeder->backKey = true;
  Step();
  // These triggers come after the game has already been asked for: another "close" page, then the
  // back key once the frames have run. The wake count of 1 shows that none of them loads "main"
  // again.
  host->FollowLink("https://start.twinorbs.test/close");
  Step(6);
  Back();
  EXPECT_TRUE(log.Contains("started [https://start.twinorbs.test/close]"));
  EXPECT_TRUE(MainLoaded());
  EXPECT_EQ(MainMarker::wakes, 1);
}

TEST_F(WebViewScriptTest, TheBackKeyGoesBackWhileThereIsHistoryThenStartsTheGame) {
  Boot();
  // A second page gives the view one step of history, which the first back key uses up.
  host->FollowLink("https://start.twinorbs.test/news");
  Step(3);
  ASSERT_EQ(host->shownURL(), "https://start.twinorbs.test/news");
  Back();
  EXPECT_EQ(host->shownURL(), kStartURL);
  EXPECT_FALSE(MainLoaded());
  // Now there is no page to return to, so the same key starts the game.
  Back();
  EXPECT_TRUE(MainLoaded());
}

TEST_F(WebViewScriptTest, AStartPageThatIsItselfCloseOrAStorePageActsAtOnce) {
  struct Case {
    std::string address;
    bool starts;
    bool opensOutside;
  };
  for (const Case& c : {Case{"https://start.twinorbs.test/close", true, false},
                        Case{"https://play.google.com/store/apps/details", false, true}}) {
    SCOPED_TRACE(c.address);
    opened.clear();
    start_page::SetAddress(c.address);
    engine::Engine run(engine::EngineConfig{TWINORBS_ASSET_DIR});
    auto pages = std::make_shared<test::ScriptedWebView>();
    run.AddSystem(pages);
    run.AddSceneSource("main", R"({"objects": []})");
    run.LoadScene("startup");
    for (int i = 0; i < 6; ++i) run.Frame(1.0f / 60.0f);
    EXPECT_EQ(run.GetScene("main") != nullptr, c.starts);
    EXPECT_EQ(opened.size(), c.opensOutside ? 1u : 0u);
    if (c.opensOutside) {
      EXPECT_TRUE(pages->history().empty()) << "the first load was followed";
    }
  }
}

TEST_F(WebViewScriptTest, MessagesFromThePageAreLoggedSafely) {
  Boot();
  // The text carries a line break. Written out raw, it would put "fake line" on a line that looks
  // like the program's own output.
  host->PostMessage("ready\nfake line");
  Step();
  // The message itself must still be logged, and as one entry.
  EXPECT_EQ(log.Count("cb [ready"), 1);
  EXPECT_FALSE(log.Contains("\n")) << "a page's text must not make log lines of its own";
}

}  // namespace
