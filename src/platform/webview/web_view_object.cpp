#include "platform/webview.h"

#include <algorithm>

namespace engine {

void RegisterWebViewComponents() { RegisterComponent<WebViewObject>("WebViewObject"); }

void WebViewObject::Init(WebViewCallbacks callbacks, bool transparent, std::string_view userAgent) {
  if (page_) {
    Log("WebViewObject: " + EscapeForLog(gameObject().name()) + " is already initialised; the second Init is ignored");
    return;
  }
  callbacks_ = std::move(callbacks);
  std::string error = "no web view on this platform";
  if (auto* host = Current().GetSystem<WebViewHost>()) {
    error.clear();
    WebViewHost::PageOptions options;
    options.transparent = transparent;
    options.userAgent = std::string(userAgent);
    options.report = [this](Report r) { reports_.push_back(std::move(r)); };
    page_ = host->Open(std::move(options), error);
    if (!page_ && error.empty()) error = "the web view cannot start";
  }
  if (!page_) reports_.push_back({Report::Kind::Error, error});
}

void WebViewObject::LoadURL(std::string_view url) {
  if (page_) page_->LoadURL(std::string(url));
}

void WebViewObject::SetVisibility(bool visible) {
  if (page_) page_->SetVisible(visible);
}

void WebViewObject::SetMargins(int left, int top, int right, int bottom) {
  if (page_) page_->SetMargins(std::max(left, 0), std::max(top, 0), std::max(right, 0), std::max(bottom, 0));
}

bool WebViewObject::CanGoBack() const { return page_ && page_->CanGoBack(); }

void WebViewObject::GoBack() {
  if (page_) page_->GoBack();
}

void WebViewObject::Update() {
  if (reports_.empty()) return;
  // What the callbacks make the page report waits for the next Update.
  std::vector<Report> due;
  due.swap(reports_);
  for (const Report& r : due) {
    const std::function<void(const std::string&)>* callback = nullptr;
    switch (r.kind) {
      case Report::Kind::Message:
        callback = &callbacks_.message;
        break;
      case Report::Kind::Error:
        callback = &callbacks_.error;
        break;
      case Report::Kind::HttpError:
        callback = &callbacks_.httpError;
        break;
      case Report::Kind::Started:
        callback = &callbacks_.started;
        break;
      case Report::Kind::Loaded:
        callback = &callbacks_.loaded;
        break;
    }
    if (*callback) (*callback)(r.text);
    if (r.kind == Report::Kind::Started && page_) page_->StartedHandled();
  }
}

void WebViewObject::OnDestroy() { page_.reset(); }

}  // namespace engine
