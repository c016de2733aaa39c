/*
 * Builds one widget tree, hidden at first, and refreshes it every frame from state it polls. Two
 * sources feed it: simulations registered as engine systems, asked through SimulatedScreenAd, and
 * the mutex-guarded globals that Present and PresentBanner fill. Update merges them, a
 * simulation's full-screen ad going before a presented one, and Close follows the same precedence,
 * so the button acts on the ad on show. What is presented before Install waits in the globals
 * until the first Update picks it up.
 */
#include "platform/sim/ad_overlay.h"

#include <cmath>
#include <mutex>

#include "platform/sim/admob_sim.h"
#include "platform/sim/tapjoy_placement_sim.h"
#include "platform/sim/videonet_sim.h"

namespace engine::sim {

namespace {

ui::RectTransform& Rect(engine::GameObject& go) { return go.AddComponent<ui::RectTransform>(); }

engine::GameObject& Child(engine::Transform& parent, std::string name) {
  engine::GameObject& go = engine::Current().CreateObject(std::move(name));
  go.transform().SetParent(&parent, false);
  return go;
}

// The full-screen ad of the simulated networks, if one is up.
std::optional<ScreenAd> SimulatedScreenAd() {
  // The order of the questions is the precedence: with AdMob and Tapjoy ads up together, AdMob's
  // is returned, and Tapjoy's shows once AdMob reports none.
  engine::Engine& e = engine::Current();
  if (auto* admob = e.GetSystem<AdMobSim>())
    if (auto ad = admob->screenAd()) return ad;
  if (auto* videoNet = e.GetSystem<VideoNetSim>())
    if (auto ad = videoNet->screenAd()) return ad;
  if (auto* tapjoy = e.GetSystem<TapjoyPlacementSim>())
    if (auto ad = tapjoy->screenAd()) return ad;
  return std::nullopt;
}

// What networks that draw through the overlay have up. Process-wide, since an SDK thread
// may present before the overlay exists or while it is being replaced.
struct Presented {
  std::string network;
  float secondsLeft = 0;
  std::function<void()> closed;
};
std::mutex gPresentedMutex;
std::optional<Presented> gPresented;
std::string gPresentedBanner;

}  // namespace

AdOverlay& AdOverlay::Install() {
  if (auto* overlay = engine::FindObjectOfType<AdOverlay>()) return *overlay;
  engine::RegisterComponent<AdOverlay>("AdOverlay");
  engine::GameObject& go = engine::Current().CreateObject("AdOverlay");
  engine::Current().DontDestroyOnLoad(go);
  Rect(go);
  go.AddComponent<ui::Canvas>().SetSortingOrder(1000);
  return go.AddComponent<AdOverlay>();
}

// Update uses the widget references without checking them, so the tree has to exist before the
// first frame.
void AdOverlay::Awake() { Build(); }

// The box is one and a half times the font size high, so size 96 gets a height of 144. Texts are
// no raycast targets, or the "X" mark would take the touches meant for the close button under it.
ui::Text& AdOverlay::MakeText(engine::Transform& parent, std::string name, engine::Vector2 position, float size) {
  engine::GameObject& go = Child(parent, std::move(name));
  ui::RectTransform& rt = Rect(go);
  rt.SetSizeDelta({1400, size * 1.5f});
  rt.SetAnchoredPosition(position);
  ui::Text& text = go.AddComponent<ui::Text>();
  text.SetFontSize(size);
  text.SetAlignment(engine::draw::Align::Center);
  text.SetRaycastTarget(false);
  return text;
}

void AdOverlay::Build() {
  engine::Transform& root = transform();

  // The banner first: a full-screen ad lies over it, as it does on a phone.
  engine::GameObject& strip = Child(root, "Banner");
  ui::RectTransform& stripRect = Rect(strip);
  // The anchors span the parent's whole width, so the zero in the size delta means no extra width,
  // while 120 is the actual height.
  stripRect.SetAnchorMin({0, 0});
  stripRect.SetAnchorMax({1, 0});
  stripRect.SetPivot({0.5f, 0});
  stripRect.SetSizeDelta({0, 120});
  stripRect.SetAnchoredPosition({0, 0});  // along the bottom edge
  strip.AddComponent<ui::Image>().SetColor({0.95f, 0.8f, 0.2f, 1});
  bannerText_ = &MakeText(strip.transform(), "Text", {0, 0}, 48);
  bannerText_->SetColor({0.1f, 0.1f, 0.1f, 1});
  bannerStrip_ = &strip;
  strip.SetActive(false);

  engine::GameObject& screen = Child(root, "Screen");
  ui::RectTransform& screenRect = Rect(screen);
  screenRect.SetAnchorMin({0, 0});
  screenRect.SetAnchorMax({1, 1});
  screenRect.SetSizeDelta({0, 0});
  screenRect.SetAnchoredPosition({0, 0});
  // The ad is a screen of its own, as on a phone: its opaque shade hides the game (menus
  // left half-way in a frozen slide would otherwise show through its texts) and takes
  // every touch, so the balls and the back key do not reach the game.
  screen.AddComponent<ui::Image>().SetColor({0.05f, 0.05f, 0.08f, 1});
  screen.AddComponent<ui::ModalScreen>().onBack = [this] { Close(); };
  title_ = &MakeText(screen.transform(), "Network", {0, 120}, 96);
  countdown_ = &MakeText(screen.transform(), "Countdown", {0, -40}, 56);

  engine::GameObject& close = Child(screen.transform(), "Close");
  ui::RectTransform& closeRect = Rect(close);
  closeRect.SetAnchorMin({1, 1});
  closeRect.SetAnchorMax({1, 1});
  closeRect.SetSizeDelta({140, 140});
  closeRect.SetAnchoredPosition({-110, -110});
  ui::Image& closeImage = close.AddComponent<ui::Image>();
  closeImage.SetColor({0.85f, 0.85f, 0.85f, 1});
  ui::Button& button = close.AddComponent<ui::Button>();
  button.SetTargetGraphic(&closeImage);
  button.onClick.AddListener(*this, [this] { Close(); });
  ui::Text& mark = MakeText(close.transform(), "Mark", {0, 0}, 80);
  mark.SetText("X");
  mark.SetColor({0.1f, 0.1f, 0.1f, 1});
  screen_ = &screen;
  screen.SetActive(false);
}

// Replaces the whole entry under the lock; the `closed` of an ad that was still up is dropped
// without being run.
void AdOverlay::Present(std::string network, int seconds, std::function<void()> closed) {
  std::lock_guard lock(gPresentedMutex);
  gPresented = Presented{std::move(network), static_cast<float>(seconds), std::move(closed)};
}

void AdOverlay::PresentBanner(std::string network, bool up) {
  std::lock_guard lock(gPresentedMutex);
  if (up)
    gPresentedBanner = std::move(network);
  else if (gPresentedBanner == network)
    gPresentedBanner.clear();
}

void AdOverlay::Close() {
  // A simulation is only told to end its ad; the overlay hides when the simulation stops reporting
  // it. Returning here leaves a presented ad beneath it untouched, to be closed by a further
  // press.
  if (auto ad = SimulatedScreenAd()) {
    engine::Engine& e = engine::Current();
    if (ad->network == "AdMob") e.GetSystem<AdMobSim>()->CloseEarly();
    if (ad->network == "VideoNet") e.GetSystem<VideoNetSim>()->CloseEarly();
    if (ad->network == "Tapjoy") e.GetSystem<TapjoyPlacementSim>()->CloseEarly();
    return;
  }
  std::function<void()> closed;
  {
    // Takes the callback out and clears the entry under the lock, then runs it unlocked: it may
    // call Present for a next ad, which locks the same non-recursive mutex.
    std::lock_guard lock(gPresentedMutex);
    if (!gPresented) return;
    closed = std::move(gPresented->closed);
    gPresented.reset();
  }
  if (closed) closed();
}

void AdOverlay::Update() {
  std::optional<ScreenAd> ad = SimulatedScreenAd();
  std::string bannerNetwork;
  {
    std::lock_guard lock(gPresentedMutex);
    if (gPresented) {
      // The countdown runs even while a simulation's ad covers this one, and stops at 0. Reaching
      // 0 does not take the ad down; only Close clears the entry.
      gPresented->secondsLeft = std::max(0.0f, gPresented->secondsLeft - engine::Current().unscaledDeltaTime());
      if (!ad) ad = ScreenAd{gPresented->network, gPresented->secondsLeft};
    }
    bannerNetwork = gPresentedBanner;
  }
  // A presented banner goes before AdMob's, as there is a single strip for both.
  if (bannerNetwork.empty())
    if (auto* admob = engine::Current().GetSystem<AdMobSim>(); admob && admob->visibleBanner()) bannerNetwork = "AdMob";

  screen_->SetActive(ad.has_value());
  if (ad) {
    title_->SetText(ad->network + " ad");
    // Rounds up, so 4.2 s left reads "Ends in 5 s" and the thanks appear only at 0.
    const int left = static_cast<int>(std::ceil(ad->secondsLeft));
    countdown_->SetText(left > 0 ? "Ends in " + std::to_string(left) + " s" : "Thanks for watching");
  }
  bannerStrip_->SetActive(!bannerNetwork.empty());
  bannerText_->SetText(bannerNetwork.empty() ? "" : bannerNetwork + " banner");
}

// The texts keep the last ad's words after the screen is hidden, so the active flag decides
// whether there is anything to report.
std::string AdOverlay::title() const { return screen_ && screen_->activeSelf() ? title_->text() : ""; }
std::string AdOverlay::countdown() const { return screen_ && screen_->activeSelf() ? countdown_->text() : ""; }
std::string AdOverlay::banner() const { return bannerStrip_ && bannerStrip_->activeSelf() ? bannerText_->text() : ""; }

}  // namespace engine::sim
