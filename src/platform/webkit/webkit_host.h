// The desktop's web view host: WebKitGTK pages, each in a GTK window of its own, sized like
// the game's window and opened centred over it (SetGameWindowPlace).
//
// GTK runs on the main thread: the host handles its events in the engine's input phase, so
// pages report, and WebKit answers, between frames. A page's script sends the game a
// message with window.webkit.messageHandlers.game.postMessage(text). Escape pressed in a
// page's window, or closing that window, reaches the game as the back key; the window
// itself stays until the game closes the page. Shipped pages (platform/webview.h) are read
// from the asset folder of the engine that opened the latest page.
//
// Without a display (no X11 or Wayland session), Open fails with the reason; GTK is tried
// once per process.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/webview.h"

namespace engine::webkit {

class WebKitHost final : public engine::WebViewHost {
 public:
  WebKitHost();
  ~WebKitHost() override;

  std::unique_ptr<engine::WebViewObject::Page> Open(PageOptions options, std::string& error) override;
  void Input(engine::Engine& engine) override;

  // Runs JavaScript in the page opened last, as if the page ran it itself; the result is
  // dropped. Tools and tests drive pages with it. Nothing happens while no page is open.
  void RunScript(const std::string& script);
  // Where the window of the page opened last stands, as GTK has it (what the game asked,
  // until a window manager moves it); nothing while no page is open.
  std::optional<engine::DesktopBox> LatestWindowPlace() const;

 private:
  class Page;
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace engine::webkit
