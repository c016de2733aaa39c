#include "services/WebViewScript.h"

#include "platform/input.h"
#include "platform/ui.h"
#include "services/StartPage.h"

namespace {
// The page's texts are outside input: escaped so that they cannot forge log lines.
std::string Bracketed(std::string_view tag, const std::string& text) {
  return std::string(tag) + " [" + engine::EscapeForLog(text) + "]";
}
}  // namespace

void WebViewScript::Describe(engine::Fields& f) { f("b_end", b_end); }

void WebViewScript::Start() {
  if (auto* image = gameObject().GetComponent<ui::Image>()) {
    image->SetColor(engine::Color::White());
  } else {
    engine::Log("WebViewScript: " + gameObject().name() + " has no Image to whiten");
  }
  StartWebView();
}

void WebViewScript::StartWebView() {
  webViewObject = &gameObject().AddComponent<engine::WebViewObject>();
  engine::WebViewCallbacks callbacks;
  callbacks.message = [](const std::string& msg) { engine::Log(Bracketed("cb", msg)); };
  callbacks.error = [this](const std::string& msg) {
    engine::Log(Bracketed("err", msg));
    GameStart();
  };
  callbacks.httpError = [this](const std::string& msg) {
    engine::Log(Bracketed("httpErr", msg));
    GameStart();
  };
  callbacks.started = [this](const std::string& msg) {
    engine::Log(Bracketed("started", msg));
    StartCheck(msg);
  };
  callbacks.loaded = [](const std::string& msg) { engine::Log(Bracketed("ld", msg)); };
  webViewObject->Init(std::move(callbacks), false, "");
  webViewObject->LoadURL(StartPage::URL());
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

void WebViewScript::StartCheck(const std::string& url) {
  engine::Log(engine::EscapeForLog(url));
  if (url.find("close") != std::string::npos) {
    GameStart();
    return;
  }
  if (url.find(StartPage::kPlayStorePrefix) != std::string::npos ||
      url.find(StartPage::kAppStorePrefix) != std::string::npos) {
    webViewObject->GoBack();
    engine::OpenURL(url);
  }
}
