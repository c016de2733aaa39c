// A web view host for tests and tools: pages that follow a script instead of the network.
// A navigation goes ahead as platform/webview.h says and then ends as the script answers
// for its URL (by default a page, and for a shipped page the file under <assets>/web or a
// load error without it); the test plays the player and the page's script by
// following links and posting messages on the page of the latest view. Main thread only.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/webview.h"

namespace test {

class ScriptedWebView final : public engine::WebViewHost {
 public:
  struct Answer {
    enum class Kind { Page, LoadError, HttpError, Redirect } kind = Kind::Page;
    std::string text;  // the error reason, the HTTP status, or the redirect's target URL
  };

  ScriptedWebView();
  ~ScriptedWebView() override;

  // How a navigation to exactly `url` ends once it goes ahead.
  void SetAnswer(std::string url, Answer answer);
  // Makes every later Open fail with `reason`; "" lets them succeed again.
  void FailOpen(std::string reason);

  // The player taps a link to `url` on the shown page; the page's script sends `text`.
  // Nothing happens while no view is open.
  void FollowLink(const std::string& url);
  void PostMessage(const std::string& text);

  // The page of the latest view. shownURL is "" until a page has shown; history runs from
  // the first page to the one shown.
  bool pageOpen() const;
  std::string shownURL() const;
  std::vector<std::string> history() const;
  bool visible() const;
  std::array<int, 4> margins() const;  // left, top, right, bottom
  bool transparent() const;
  std::string userAgent() const;

  std::unique_ptr<engine::WebViewObject::Page> Open(PageOptions options, std::string& error) override;

 private:
  class Page;
  struct Site;
  std::shared_ptr<Site> site_;
};

}  // namespace test
