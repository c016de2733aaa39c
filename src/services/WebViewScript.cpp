#include "services/WebViewScript.h"

#include <cctype>

#include "platform/input.h"
#include "platform/ui.h"
#include "services/start_page.h"

namespace {
// The page's texts are outside input: escaped so that they cannot forge log lines, and
// shortened so that a page cannot fill the log with one line.
constexpr std::size_t kMaxLoggedPageText = 500;
std::string Bracketed(std::string_view tag, const std::string& text) {
  return std::string(tag) + " [" + engine::ShortenForLog(text, kMaxLoggedPageText) + "]";
}

// A page can send the player out to a browser no more often than this, and no more than
// so many times in a run.
constexpr double kSecondsBetweenOutsidePages = 1.0;
constexpr int kMaxOutsidePages = 5;
// Lines a page may have logged in one second; the rest are counted and said in one line.
constexpr int kMaxPageLinesPerSecond = 20;

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// True when the URL's own scheme and host are those of a store prefix ("https://" and the
// host): a host that only begins with the store's, user info before an outside host, or a
// store address in the query or path is no store link.
bool IsStoreLink(std::string_view url) {
  const std::size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) return false;
  const std::string_view rest = url.substr(schemeEnd + 3);
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
  const std::string origin = Lower(url.substr(0, schemeEnd + 3)) + Lower(authority);
  return origin == start_page::kPlayStorePrefix || origin == start_page::kAppStorePrefix;
}

}  // namespace

void WebViewScript::Describe(engine::Fields& f) { f("b_end", b_end); }

void WebViewScript::Start() {
  if (auto* image = gameObject().GetComponent<ui::Image>()) {
    image->SetColor(engine::Color::White());
  } else {
    engine::Log("WebViewScript: " + engine::EscapeForLog(gameObject().name()) + " has no Image to whiten");
  }
  StartWebView();
}

void WebViewScript::StartWebView() {
  webViewObject = &gameObject().AddComponent<engine::WebViewObject>();
  engine::WebViewCallbacks callbacks;
  callbacks.message = [this](const std::string& msg) { PageLog(Bracketed("cb", msg)); };
  callbacks.error = [this](const std::string& msg) {
    PageLog(Bracketed("err", msg));
    GameStart();
  };
  callbacks.httpError = [this](const std::string& msg) {
    PageLog(Bracketed("httpErr", msg));
    GameStart();
  };
  callbacks.started = [this](const std::string& msg) {
    PageLog(Bracketed("started", msg));
    StartCheck(msg);
  };
  callbacks.loaded = [this](const std::string& msg) { PageLog(Bracketed("ld", msg)); };
  webViewObject->Init(std::move(callbacks), false, "");
  webViewObject->LoadURL(start_page::URL());
  webViewObject->SetVisibility(true);
  webViewObject->SetMargins(0, 0, 0, 0);
}

void WebViewScript::Update() {
  if (!webViewObject || !webViewObject->isActiveAndEnabled() || !engine::Input().backKeyDown()) return;
  if (webViewObject->CanGoBack()) {
    webViewObject->GoBack();
  } else {
    GameStart();
  }
}

void WebViewScript::GameStart() {
  if (b_end) return;
  b_end = true;
  engine::Current().LoadScene("main", engine::LoadSceneMode::Single);
}

void WebViewScript::PageLog(const std::string& line) {
  const double now = engine::Current().unscaledTime();
  if (now - pageLinesSince_ >= 1.0) {
    if (pageLinesDropped_ > 0)
      engine::Log("WebViewScript: " + std::to_string(pageLinesDropped_) + " lines of the page not logged (more than " +
                  std::to_string(kMaxPageLinesPerSecond) + " a second)");
    pageLinesSince_ = now;
    pageLines_ = 0;
    pageLinesDropped_ = 0;
  }
  if (++pageLines_ > kMaxPageLinesPerSecond) {
    ++pageLinesDropped_;
    return;
  }
  engine::Log(line);
}

void WebViewScript::StartCheck(const std::string& url) {
  PageLog(engine::ShortenForLog(url, kMaxLoggedPageText));
  if (url.find("close") != std::string::npos) {
    GameStart();
    return;
  }
  if (!IsStoreLink(url)) return;
  webViewObject->GoBack();
  const double now = engine::Current().unscaledTime();
  if (lastOutsidePage_ && now - *lastOutsidePage_ < kSecondsBetweenOutsidePages) {
    engine::Log("WebViewScript: store link not opened, one a second at most: " + engine::ShortenForLog(url));
    return;
  }
  if (outsidePages_ >= kMaxOutsidePages) {
    if (outsidePages_++ == kMaxOutsidePages)
      engine::Log("WebViewScript: store links not opened any more, " + std::to_string(kMaxOutsidePages) +
                  " a run at most");
    return;
  }
  ++outsidePages_;
  lastOutsidePage_ = now;
  engine::OpenURL(url);
}
