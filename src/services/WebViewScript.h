// The start-up web page: shows the start page in a full-window web view before the game,
// and starts the game (the "main" scene, in place of the start-up scene) when the page
// navigates to an address containing "close", when a page fails to load, or when the back
// key finds no page to go back to. Store links are opened in the system browser instead of
// the view. Sits on a scene object with an Image in the start-up scene.
#pragma once

#include <optional>

#include <string>

#include "platform/engine.h"
#include "platform/webview.h"

class WebViewScript : public engine::Behaviour {
 public:
  // Adds the web view to this object, opens it with its callbacks and loads the start page
  // (start_page::URL()) over the whole window. Called on the first frame.
  void StartWebView();

  void Start() override;
  void Update() override;
  void Describe(engine::Fields& f) override;

 private:
  // Loads "main" the first time; later calls do nothing.
  void GameStart();
  // Every page load that starts, the first one included.
  void StartCheck(const std::string& url);

  engine::Ref<engine::WebViewObject> webViewObject;
  bool b_end = false;
  // A line for the page, within the page's share of the log.
  void PageLog(const std::string& line);

  // When a page last went to the system browser (unscaled seconds); none yet.
  std::optional<double> lastOutsidePage_;
  int outsidePages_ = 0;  // store links a page opened outside, this run
  // The page's lines in the second that began at pageLinesSince_ (unscaled seconds).
  double pageLinesSince_ = -1.0;
  int pageLines_ = 0;
  int pageLinesDropped_ = 0;
};
