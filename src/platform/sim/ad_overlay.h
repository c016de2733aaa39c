// The desktop's picture of an ad, shared by every simulated network: while one has a
// full-screen ad up, an overlay covers the game with the network's name, a countdown and a
// close button; while a banner is up, a strip lies along the bottom of the screen. Drawn
// with the UI widgets on a canvas above every other.
//
// The AdMob, Tapjoy and VideoNet simulations are asked each frame what they have up. The
// Vexa SDK draws through Present / PresentBanner, which may be called from its own thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace engine::sim {

class AdOverlay final : public engine::Behaviour {
 public:
  // The overlay of the current engine, made on a kept-alive object the first time. Main
  // thread.
  static AdOverlay& Install();

  // Any thread, with or without an overlay yet. Puts up a full-screen ad of a network that
  // draws through us, counting down `seconds` of real time; the close button then runs
  // `closed` on the main thread. A later call replaces an ad that is still up.
  static void Present(std::string network, int seconds, std::function<void()> closed);
  // Any thread. Shows or takes down that network's banner strip.
  static void PresentBanner(std::string network, bool up);

  // What the player sees, for tests: the title of the full-screen ad ("" when none), its
  // countdown line and the banner strip's text ("" when none).
  std::string title() const;
  std::string countdown() const;
  std::string banner() const;
  // The close button's action.
  void Close();

  void Awake() override;
  void Update() override;

 private:
  void Build();
  ui::Text& MakeText(engine::Transform& parent, std::string name, engine::Vector2 position, float size);

  engine::Ref<engine::GameObject> screen_;
  engine::Ref<ui::Text> title_;
  engine::Ref<ui::Text> countdown_;
  engine::Ref<engine::GameObject> bannerStrip_;
  engine::Ref<ui::Text> bannerText_;
};

}  // namespace engine::sim
