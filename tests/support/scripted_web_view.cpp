#include "support/scripted_web_view.h"

#include <filesystem>
#include <map>
#include <optional>

namespace test {

using Report = engine::WebViewObject::Report;

struct ScriptedWebView::Site {
  std::map<std::string, Answer> answers;
  std::string openFailure;
  Page* latest = nullptr;  // cleared by the page when it closes
};

class ScriptedWebView::Page final : public engine::WebViewObject::Page {
 public:
  Page(std::shared_ptr<Site> site, PageOptions options) : site_(std::move(site)), options_(std::move(options)) {
    site_->latest = this;
  }
  ~Page() override {
    if (site_->latest == this) site_->latest = nullptr;
  }

  void LoadURL(const std::string& url) override { Start(Navigation{url, false}); }
  void SetVisible(bool visible) override { visible_ = visible; }
  void SetMargins(int left, int top, int right, int bottom) override { margins_ = {left, top, right, bottom}; }
  bool CanGoBack() const override { return shown_ > 0; }
  void GoBack() override {
    if (pending_) {
      pending_.reset();
    } else if (CanGoBack()) {
      Start(Navigation{history_[shown_ - 1], true});
    }
  }
  void StartedHandled() override {
    ++startedHandled_;
    if (startedHandled_ == startedReported_ && pending_) {
      Navigation going = *pending_;
      pending_.reset();
      GoAhead(going);
    }
  }

  void Message(const std::string& text) { options_.report({Report::Kind::Message, text}); }

  std::vector<std::string> history() const { return {history_.begin(), history_.begin() + (shown_ + 1)}; }
  std::string shownURL() const { return shown_ >= 0 ? history_[shown_] : std::string(); }
  bool visible() const { return visible_; }
  const std::array<int, 4>& margins() const { return margins_; }
  const PageOptions& options() const { return options_; }

  void Follow(const std::string& url) { Start(Navigation{url, false}); }

 private:
  struct Navigation {
    std::string url;
    bool back;
  };

  void Start(Navigation n) {
    pending_ = n;
    ++startedReported_;
    options_.report({Report::Kind::Started, n.url});
  }

  void GoAhead(const Navigation& n) {
    auto it = site_->answers.find(n.url);
    const Answer answer = it == site_->answers.end() ? ShippedOrPage(n.url) : it->second;
    switch (answer.kind) {
      case Answer::Kind::Page:
        Show(n);
        options_.report({Report::Kind::Loaded, n.url});
        break;
      case Answer::Kind::HttpError:
        Show(n);
        options_.report({Report::Kind::HttpError, answer.text});
        options_.report({Report::Kind::Loaded, n.url});
        break;
      case Answer::Kind::LoadError:
        options_.report({Report::Kind::Error, answer.text});
        break;
      case Answer::Kind::Redirect:
        Start(Navigation{answer.text, n.back});
        break;
    }
  }

  // A shipped page shows when its file is there, as on the desktop host; any other URL
  // without an answer is a page.
  static Answer ShippedOrPage(const std::string& url) {
    if (!url.starts_with(engine::kShippedPages)) return {};
    std::error_code ec;
    const std::filesystem::path file = engine::ShippedPageFile(url, engine::Current().config().assetDir);
    if (!file.empty() && std::filesystem::is_regular_file(file, ec)) return {};
    return {Answer::Kind::LoadError, "no shipped page at " + url};
  }

  void Show(const Navigation& n) {
    if (n.back) {
      --shown_;
      return;
    }
    history_.resize(static_cast<std::size_t>(shown_ + 1));
    history_.push_back(n.url);
    shown_ = static_cast<int>(history_.size()) - 1;
  }

  std::shared_ptr<Site> site_;
  PageOptions options_;
  std::vector<std::string> history_;
  int shown_ = -1;  // index into history_
  std::optional<Navigation> pending_;
  int startedReported_ = 0;
  int startedHandled_ = 0;
  bool visible_ = false;
  std::array<int, 4> margins_{};
};

ScriptedWebView::ScriptedWebView() : site_(std::make_shared<Site>()) {}
ScriptedWebView::~ScriptedWebView() = default;

void ScriptedWebView::SetAnswer(std::string url, Answer answer) { site_->answers[std::move(url)] = std::move(answer); }

void ScriptedWebView::FailOpen(std::string reason) { site_->openFailure = std::move(reason); }

void ScriptedWebView::FollowLink(const std::string& url) {
  if (site_->latest) site_->latest->Follow(url);
}

void ScriptedWebView::PostMessage(const std::string& text) {
  if (site_->latest) site_->latest->Message(text);
}

bool ScriptedWebView::pageOpen() const { return site_->latest != nullptr; }
std::string ScriptedWebView::shownURL() const { return site_->latest ? site_->latest->shownURL() : std::string(); }
std::vector<std::string> ScriptedWebView::history() const {
  return site_->latest ? site_->latest->history() : std::vector<std::string>{};
}
bool ScriptedWebView::visible() const { return site_->latest && site_->latest->visible(); }
std::array<int, 4> ScriptedWebView::margins() const {
  return site_->latest ? site_->latest->margins() : std::array<int, 4>{};
}
bool ScriptedWebView::transparent() const { return site_->latest && site_->latest->options().transparent; }
std::string ScriptedWebView::userAgent() const {
  return site_->latest ? site_->latest->options().userAgent : std::string();
}

std::unique_ptr<engine::WebViewObject::Page> ScriptedWebView::Open(PageOptions options, std::string& error) {
  if (!site_->openFailure.empty()) {
    error = site_->openFailure;
    return nullptr;
  }
  return std::make_unique<Page>(site_, std::move(options));
}

}  // namespace test
