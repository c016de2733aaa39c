// An embedded web view: a web page shown over the game, which tells the game what it is
// doing through five callbacks.
//
// Game code adds a WebViewObject to a scene object, initialises it with its callbacks and
// loads a URL. The page itself comes from the web view host that the app installs as a
// system: WebKitGTK in a window of its own on the desktop (platform/webkit), a scripted
// host in tests (tests/support/scripted_web_view.h). Without a host, Init reports a load
// error and the view shows nothing.
//
// Navigation, the same with every host:
//   - LoadURL, a link followed inside the page, and going back in the history each start a
//     navigation. The view reports "started" with the URL first, and the navigation waits
//     until the game's started callback for it has run: it goes ahead then, unless GoBack
//     or another LoadURL came first, in which case it is dropped and the page shown so far
//     stays. So a started callback can keep the view from following a link.
//   - A navigation that goes ahead ends in "loaded" (the new page shows), or in "HTTP
//     error" with the status and then "loaded" (the server's error page shows), or in
//     "error" with a reason (nothing new shows).
//   - A redirect reports "started" again with the new URL.
//
// Shipped pages: every host serves kShippedPages + "<name>" from <assets>/web/<name>, so
// the address of a page that comes with the game never holds the folder the game is
// installed in (a folder named "closet" would otherwise read as the page asking to close).
//
// Threads: main thread only. Callbacks run in the view's Update, on the main thread, in the
// order the page reported; while the view's object is inactive or the view disabled they
// wait. A callback never runs inside a call of the game to the view.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"

namespace engine {

inline constexpr std::string_view kShippedPageScheme = "twinorbs";
inline constexpr std::string_view kShippedPages = "twinorbs://web/";

// The file behind a shipped page's URL (its query and fragment dropped), or an empty path
// when the URL is no shipped page or does not name a plain file name under <assets>/web:
// sub-folders, "..", escapes and hidden names are refused. Inline, because the desktop's
// web view module uses it without linking the engine.
inline std::filesystem::path ShippedPageFile(std::string_view url, const std::filesystem::path& assetDir) {
  if (!url.starts_with(kShippedPages)) return {};
  std::string_view name = url.substr(kShippedPages.size());
  name = name.substr(0, name.find_first_of("?#"));
  if (name.empty() || name.front() == '.') return {};
  for (char c : name) {
    const bool plain =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    if (!plain) return {};
  }
  return assetDir / "web" / std::filesystem::path(name);
}

// Registers WebViewObject for scene files and dumps. Idempotent.
void RegisterWebViewComponents();

// What a page reports, each with one text.
struct WebViewCallbacks {
  std::function<void(const std::string& message)> message;   // sent by the page's script
  std::function<void(const std::string& reason)> error;      // a navigation failed
  std::function<void(const std::string& status)> httpError;  // the server answered with an error status
  std::function<void(const std::string& url)> started;       // a navigation started
  std::function<void(const std::string& url)> loaded;        // a page has shown
};

class WebViewObject : public Behaviour {
 public:
  // Opens the view's page with the host of the current engine; call once, before the
  // other calls. `transparent`: the page's own background is see-through over the game.
  // `userAgent`: the text the view sends as its user agent; "" keeps the host's default.
  // When the view cannot start, `error` is reported with the reason.
  void Init(WebViewCallbacks callbacks, bool transparent, std::string_view userAgent);
  void LoadURL(std::string_view url);
  // A new view is hidden until made visible.
  void SetVisibility(bool visible);
  // Insets of the page from the edges of the window, in window pixels; all 0 covers the
  // whole window. Negative values count as 0.
  void SetMargins(int left, int top, int right, int bottom);
  // Whether the history holds a page before the one shown.
  bool CanGoBack() const;
  // Drops a navigation that has not gone ahead yet; otherwise goes back one page.
  void GoBack();

  void Update() override;
  void OnDestroy() override;

  // For hosts: what a page reports, in the order it happens.
  struct Report {
    enum class Kind { Message, Error, HttpError, Started, Loaded } kind;
    std::string text;
  };

  // For hosts: one page of one view.
  class Page {
   public:
    virtual ~Page() = default;
    virtual void LoadURL(const std::string& url) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetMargins(int left, int top, int right, int bottom) = 0;
    virtual bool CanGoBack() const = 0;
    virtual void GoBack() = 0;
    // The game's started callback has run for the oldest started report it had not yet
    // seen. The navigation that report announced may go ahead now, unless it was dropped.
    virtual void StartedHandled() = 0;
    // A page reports nothing from its destructor.
  };

 private:
  WebViewCallbacks callbacks_;
  std::vector<Report> reports_;  // waiting for the next Update
  std::unique_ptr<Page> page_;   // last, so it goes first, while reports_ still exists
};

// A window's place on the desktop: its top-left corner and size, in the desktop's pixels.
struct DesktopBox {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const DesktopBox&) const = default;
};

// The system that makes pages. A host reports on the main thread only.
class WebViewHost : public System {
 public:
  // Where the game's own window is, asked each time a page opens; a host that shows pages
  // in windows of their own opens them centred over it, so that with no window manager to
  // place them they do not land in the desktop's corner beside the game. Unset, or
  // answering nothing: the desktop places them.
  using GameWindowPlace = std::function<std::optional<DesktopBox>()>;
  void SetGameWindowPlace(GameWindowPlace place) { gameWindowPlace_ = std::move(place); }

  struct PageOptions {
    bool transparent = false;
    std::string userAgent;                              // "" for the default
    std::function<void(WebViewObject::Report)> report;  // stays valid for the page's life
  };
  // A new hidden page with nothing loaded, or null with the reason in `error` when the
  // host cannot show pages (for example without a display).
  virtual std::unique_ptr<WebViewObject::Page> Open(PageOptions options, std::string& error) = 0;

 protected:
  std::optional<DesktopBox> GameWindow() const { return gameWindowPlace_ ? gameWindowPlace_() : std::nullopt; }

 private:
  GameWindowPlace gameWindowPlace_;
};

// The top-left corner that centres a window of `width` x `height` over `over`.
constexpr DesktopBox CentredOver(const DesktopBox& over, int width, int height) {
  return {over.x + (over.width - width) / 2, over.y + (over.height - height) / 2, width, height};
}

}  // namespace engine
