// The web view component over the scripted host: the order of the callbacks, navigations
// that wait for the started callback, the history, and a view that cannot start.
#include <gtest/gtest.h>

#include "app/log_capture.h"
#include "platform/webview.h"
#include "support/scripted_web_view.h"

namespace {

using Answer = test::ScriptedWebView::Answer;

class WebViewTest : public ::testing::Test {
 protected:
  WebViewTest() : host(std::make_shared<test::ScriptedWebView>()) {
    engine::RegisterWebViewComponents();
    e.AddSystem(host);
    holder = &e.CreateObject("View");
  }

  // Opens a view whose callbacks write "kind text" into `seen`; `onStarted` runs inside
  // the started callback.
  engine::WebViewObject& Open(std::function<void(engine::WebViewObject&, const std::string&)> onStarted = {}) {
    auto& view = holder->AddComponent<engine::WebViewObject>();
    engine::WebViewCallbacks c;
    c.message = [this](const std::string& t) { seen.push_back("message " + t); };
    c.error = [this](const std::string& t) { seen.push_back("error " + t); };
    c.httpError = [this](const std::string& t) { seen.push_back("httpError " + t); };
    c.started = [this, &view, onStarted](const std::string& t) {
      seen.push_back("started " + t);
      if (onStarted) onStarted(view, t);
    };
    c.loaded = [this](const std::string& t) { seen.push_back("loaded " + t); };
    view.Init(std::move(c), false, "");
    return view;
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) e.Frame(1.0f / 60.0f);
  }

  app::LogCapture log;
  engine::Engine e;
  std::shared_ptr<test::ScriptedWebView> host;
  engine::GameObject* holder;
  std::vector<std::string> seen;
};

TEST_F(WebViewTest, ANavigationEndsAsTheScriptAnswers) {
  struct Case {
    const char* name;
    Answer answer;
    std::vector<std::string> reports;
    std::string shownAfter;
  };
  const std::string a = "https://a.test/";
  const std::string b = "https://b.test/";
  const std::vector<Case> cases = {
      {"page", {}, {"started " + b, "loaded " + b}, b},
      {"load error", {Answer::Kind::LoadError, "host not found"}, {"started " + b, "error host not found"}, a},
      {"http error", {Answer::Kind::HttpError, "404"}, {"started " + b, "httpError 404", "loaded " + b}, b},
      {"redirect",
       {Answer::Kind::Redirect, "https://c.test/"},
       {"started " + b, "started https://c.test/", "loaded https://c.test/"},
       "https://c.test/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->SetAnswer(b, c.answer);
    engine::WebViewObject& view = Open();
    view.LoadURL(a);
    Step(2);
    ASSERT_EQ(host->shownURL(), a);
    seen.clear();
    host->FollowLink(b);
    Step(3);
    EXPECT_EQ(seen, c.reports);
    EXPECT_EQ(host->shownURL(), c.shownAfter);
    engine::Destroy(view);
    Step();
    EXPECT_FALSE(host->pageOpen());
    seen.clear();
  }
}

TEST_F(WebViewTest, CallbacksNeverRunInsideTheGamesCalls) {
  engine::WebViewObject& view = Open();
  view.LoadURL("https://a.test/");
  EXPECT_TRUE(seen.empty());
  Step();
  EXPECT_EQ(seen, (std::vector<std::string>{"started https://a.test/"}));
  Step();
  EXPECT_EQ(seen, (std::vector<std::string>{"started https://a.test/", "loaded https://a.test/"}));
}

TEST_F(WebViewTest, GoingBackInsideTheStartedCallbackDropsTheNavigation) {
  const std::string a = "https://a.test/", store = "https://store.test/app";
  Open([&](engine::WebViewObject& view, const std::string& url) {
    if (url == store) view.GoBack();
  }).LoadURL(a);
  Step(2);
  host->FollowLink(store);
  Step(3);
  EXPECT_EQ(host->shownURL(), a);
  EXPECT_EQ(host->history(), std::vector<std::string>{a});
  EXPECT_EQ(seen.back(), "started " + store);
}

TEST_F(WebViewTest, ALoadInsideTheStartedCallbackReplacesTheNavigationAndWaitsInTurn) {
  // The new navigation must wait for its own started callback, which here drops it.
  Open([](engine::WebViewObject& view, const std::string& url) {
    if (url == "https://old.test/") view.LoadURL("https://new.test/");
    if (url == "https://new.test/") view.GoBack();
  }).LoadURL("https://old.test/");
  Step(4);
  EXPECT_TRUE(host->history().empty());
  EXPECT_EQ(seen, (std::vector<std::string>{"started https://old.test/", "started https://new.test/"}));
}

TEST_F(WebViewTest, GoingBackWalksTheHistoryAndANewPageCutsItsForwardPart) {
  engine::WebViewObject& view = Open();
  view.LoadURL("https://1.test/");
  Step(2);
  EXPECT_FALSE(view.CanGoBack());
  host->FollowLink("https://2.test/");
  Step(2);
  host->FollowLink("https://3.test/");
  Step(2);
  ASSERT_TRUE(view.CanGoBack());
  view.GoBack();
  Step(2);
  EXPECT_EQ(host->shownURL(), "https://2.test/");
  host->FollowLink("https://4.test/");
  Step(2);
  EXPECT_EQ(host->history(), (std::vector<std::string>{"https://1.test/", "https://2.test/", "https://4.test/"}));
  EXPECT_EQ(seen[seen.size() - 4], "started https://2.test/");
}

TEST_F(WebViewTest, ReportsWaitWhileTheViewsObjectIsInactive) {
  engine::WebViewObject& view = Open();
  view.LoadURL("https://a.test/");
  host->PostMessage("hello");
  holder->SetActive(false);
  Step(3);
  EXPECT_TRUE(seen.empty());
  holder->SetActive(true);
  Step(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"started https://a.test/", "message hello", "loaded https://a.test/"}));
}

TEST_F(WebViewTest, SettingsReachThePage) {
  auto& view = holder->AddComponent<engine::WebViewObject>();
  view.Init({}, true, "TwinOrbsTest/1");
  EXPECT_FALSE(host->visible());
  view.SetVisibility(true);
  view.SetMargins(10, -5, 0, 30);
  EXPECT_TRUE(host->visible());
  EXPECT_TRUE(host->transparent());
  EXPECT_EQ(host->userAgent(), "TwinOrbsTest/1");
  EXPECT_EQ(host->margins(), (std::array<int, 4>{10, 0, 0, 30}));
}

TEST_F(WebViewTest, AViewThatCannotStartReportsWhy) {
  struct Case {
    const char* name;
    bool withHost;
    std::string expected;
  };
  for (const Case& c :
       {Case{"host refuses", true, "error no display"}, Case{"no host", false, "error no web view on this platform"}}) {
    SCOPED_TRACE(c.name);
    engine::Engine bare;
    auto refusing = std::make_shared<test::ScriptedWebView>();
    refusing->FailOpen("no display");
    if (c.withHost) bare.AddSystem(refusing);
    auto& view = bare.CreateObject("View").AddComponent<engine::WebViewObject>();
    std::vector<std::string> errors;
    engine::WebViewCallbacks callbacks;
    callbacks.error = [&](const std::string& t) { errors.push_back("error " + t); };
    view.Init(std::move(callbacks), false, "");
    view.LoadURL("https://a.test/");
    view.GoBack();
    EXPECT_FALSE(view.CanGoBack());
    bare.Frame(1.0f / 60.0f);
    EXPECT_EQ(errors, std::vector<std::string>{c.expected});
  }
}

}  // namespace
