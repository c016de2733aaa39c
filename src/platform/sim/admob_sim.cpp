#include "platform/sim/admob_sim.h"

#include <algorithm>
#include <atomic>

namespace engine::admob {

// What the simulation keeps inside an ad: whether it is loaded, shown and destroyed.
struct SdkAccess {
  static std::atomic<bool>& Loaded(Ad& ad) { return ad.loaded_; }
  static std::atomic<bool>& Visible(Ad& ad) { return ad.visible_; }
  static std::atomic<bool>& Destroyed(Ad& ad) { return ad.destroyed_; }
};

}  // namespace engine::admob

namespace engine::sim {

namespace {

std::mutex gCurrentMutex;
AdMobSim* gCurrent = nullptr;
std::atomic<std::uint64_t> gAdNumber = 0;

// Runs `fn` on the installed simulation, if any.
template <class Fn>
bool WithSim(Fn fn) {
  // Holding the lock while `fn` runs keeps the simulation alive, since its destructor needs the
  // same lock before it can go on. For that reason `fn` must not come back into WithSim: the mutex
  // is not recursive.
  std::lock_guard lock(gCurrentMutex);
  if (!gCurrent) return false;
  fn(*gCurrent);
  return true;
}

const char* KindName(engine::admob::Ad::Kind kind) {
  switch (kind) {
    case engine::admob::Ad::Kind::Banner:
      return "BannerView";
    case engine::admob::Ad::Kind::Interstitial:
      return "InterstitialAd";
    case engine::admob::Ad::Kind::RewardedVideo:
      return "RewardBasedVideoAd";
  }
  return "Ad";
}

}  // namespace

std::shared_ptr<AdMobSim> AdMobSim::Install(engine::Engine& engine, AdProfile profile) {
  std::shared_ptr<AdMobSim> sim(new AdMobSim(std::move(profile)));
  engine.AddSystem(sim);
  std::lock_guard lock(gCurrentMutex);
  // A plain pointer that owns nothing; the engine and the caller share ownership, and the
  // destructor clears it.
  gCurrent = sim.get();
  return sim;
}

// The dice are made from the member, as the parameter has been moved from by then; this relies on
// profile_ being declared before dice_.
AdMobSim::AdMobSim(AdProfile profile) : profile_(std::move(profile)), dice_(profile_) {
  if (profile_.ownThread) thread_.emplace(profile_.seed);
}

AdMobSim::~AdMobSim() {
  {
    // A later install may have taken over, and its pointer must stay. The lock is released before
    // the thread is drained, because a handler run during the drain may call LoadAd, which needs
    // this lock; such a call finds no simulation.
    std::lock_guard lock(gCurrentMutex);
    if (gCurrent == this) gCurrent = nullptr;
  }
  thread_.reset();  // delivers what was posted before the simulation goes
}

void AdMobSim::WaitIdle() {
  // Without a thread, Input delivers events itself, so nothing can be outstanding. Entries whose
  // time has not come are not waited for in either case.
  if (thread_) thread_->WaitIdle();
}

bool AdMobSim::fullScreenUp() const {
  std::lock_guard lock(mutex_);
  return !fullScreen_.expired();
}

std::shared_ptr<engine::admob::BannerView> AdMobSim::visibleBanner() const {
  std::lock_guard lock(mutex_);
  for (auto it = ads_.rbegin(); it != ads_.rend(); ++it) {
    auto ad = it->lock();
    if (ad && ad->kind() == engine::admob::Ad::Kind::Banner && admob::SdkAccess::Loaded(*ad) &&
        admob::SdkAccess::Visible(*ad) && !admob::SdkAccess::Destroyed(*ad))
      return std::static_pointer_cast<engine::admob::BannerView>(ad);
  }
  return nullptr;
}

std::vector<std::shared_ptr<engine::admob::Ad>> AdMobSim::ads() const {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<engine::admob::Ad>> out;
  for (auto& weak : ads_)
    if (auto ad = weak.lock()) out.push_back(ad);
  return out;
}

void AdMobSim::Adopt(const std::shared_ptr<engine::admob::Ad>& ad) {
  std::lock_guard lock(mutex_);
  // The list holds weak references and so keeps no ad alive; dead entries are swept out whenever
  // one is added.
  std::erase_if(ads_, [](const auto& weak) { return weak.expired(); });
  ads_.push_back(ad);
}

// The caller holds mutex_. The list is searched because the queue needs a weak pointer and the
// caller has only a reference; an ad that was not adopted gets no event. Stopping at the first
// match queues one event even if the ad is listed twice.
void AdMobSim::Schedule(engine::admob::Ad& ad, double delay, What what, std::string message) {
  for (auto& weak : ads_) {
    if (auto known = weak.lock(); known.get() == &ad) {
      pending_.push_back({clock_ + delay, ++order_, known, what, std::move(message), {}});
      return;
    }
  }
}

void AdMobSim::Load(engine::admob::Ad& ad) {
  if (admob::SdkAccess::Destroyed(ad)) return;
  std::lock_guard lock(mutex_);
  admob::SdkAccess::Loaded(ad) = false;
  if (dice_.Fills())
    Schedule(ad, profile_.loadSeconds, What::Loaded);
  else
    Schedule(ad, profile_.loadSeconds, What::Failed, profile_.failureMessage);
}

void AdMobSim::Show(engine::admob::Ad& ad) {
  if (admob::SdkAccess::Destroyed(ad) || !admob::SdkAccess::Loaded(ad)) return;
  std::lock_guard lock(mutex_);
  if (!fullScreen_.expired()) return;  // one full-screen ad at a time
  for (auto& weak : ads_)
    if (weak.lock().get() == &ad) fullScreen_ = weak;
  admob::SdkAccess::Loaded(ad) = false;
  const bool skipped = dice_.Skips();
  const double runs = skipped ? profile_.adSeconds / 2 : profile_.adSeconds;
  Schedule(ad, 0, What::Opening);
  if (ad.kind() == engine::admob::Ad::Kind::RewardedVideo) {
    Schedule(ad, 0, What::Started);
    if (!skipped) {
      Schedule(ad, runs, What::Completed);
      Schedule(ad, runs, What::Rewarded);
    }
  }
  Schedule(ad, runs, What::Closed);
  fullScreenEnds_ = clock_ + runs;
}

std::optional<ScreenAd> AdMobSim::screenAd() const {
  std::lock_guard lock(mutex_);
  if (fullScreen_.expired()) return std::nullopt;
  // Closed may be delivered by the event thread some time after it fell due, with the clock
  // already past the end, hence the floor at 0.
  return ScreenAd{"AdMob", static_cast<float>(std::max(0.0, fullScreenEnds_ - clock_))};
}

void AdMobSim::CloseEarly() {
  std::lock_guard lock(mutex_);
  auto ad = fullScreen_.lock();
  if (!ad) return;
  // Withdraws a payout that is still queued and makes Closed due at the current clock, so the next
  // Input delivers it. Events that Input has already taken out are not called back.
  std::erase_if(pending_, [&](const Pending& p) {
    return p.ad.lock() == ad && (p.what == What::Completed || p.what == What::Rewarded);
  });
  for (Pending& p : pending_)
    if (p.ad.lock() == ad && p.what == What::Closed) p.due = clock_;
  fullScreenEnds_ = clock_;
}

void AdMobSim::SetVisible(engine::admob::Ad& ad, bool visible) {
  if (!admob::SdkAccess::Destroyed(ad)) admob::SdkAccess::Visible(ad) = visible;
}

void AdMobSim::Destroy(engine::admob::Ad& ad) {
  admob::SdkAccess::Destroyed(ad) = true;
  admob::SdkAccess::Visible(ad) = false;
  admob::SdkAccess::Loaded(ad) = false;
}

void AdMobSim::Initialize(std::function<void()> done) {
  std::lock_guard lock(mutex_);
  // Due at once, yet `done` runs from the next Input at the earliest, not inside this call. The
  // entry has no ad, which is why Deliver handles Done before it looks for one.
  pending_.push_back({clock_, ++order_, {}, What::Done, {}, std::move(done)});
}

void AdMobSim::Input(engine::Engine& engine) {
  std::vector<Pending> due;
  {
    std::lock_guard lock(mutex_);
    clock_ += engine.unscaledDeltaTime();
    // Moves the due events out under the lock and delivers them after it is released, since a
    // handler may load or show an ad and so lock mutex_ again.
    auto split =
        std::stable_partition(pending_.begin(), pending_.end(), [this](const Pending& p) { return p.due > clock_; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(pending_.end()));
    pending_.erase(split, pending_.end());
  }
  // One long frame can bring several events due: with the clock jumping from 1 to 3, an event due
  // at 1.5 goes before one due at 2 whichever was queued first. Equal times fall back to the order
  // of queueing.
  std::sort(due.begin(), due.end(),
            [](const Pending& a, const Pending& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
  for (Pending& p : due) {
    if (thread_)
      thread_->Post([this, p = std::move(p)]() mutable { Deliver(std::move(p)); });
    else
      Deliver(std::move(p));
  }
}

void AdMobSim::Deliver(Pending p) {
  if (p.what == What::Done) {
    if (p.done) p.done();
    return;
  }
  auto ad = p.ad.lock();
  if (!ad || admob::SdkAccess::Destroyed(*ad)) return;
  engine::admob::AdEventArgs args;
  auto* video = ad->kind() == engine::admob::Ad::Kind::RewardedVideo
                    ? static_cast<engine::admob::RewardBasedVideoAd*>(ad.get())
                    : nullptr;
  switch (p.what) {
    case What::Loaded:
      admob::SdkAccess::Loaded(*ad) = true;
      ad->OnAdLoaded.Raise(*ad, args);
      break;
    case What::Failed:
      args.message = p.message;
      ad->OnAdFailedToLoad.Raise(*ad, args);
      break;
    case What::Opening:
      ad->OnAdOpening.Raise(*ad, args);
      break;
    case What::Started:
      if (video) video->OnAdStarted.Raise(*ad, args);
      break;
    case What::Completed:
      if (video) video->OnAdCompleted.Raise(*ad, args);
      break;
    case What::Rewarded:
      args.rewardType = "coins";
      args.rewardAmount = 1;
      if (video) video->OnAdRewarded.Raise(*ad, args);
      break;
    case What::Closed: {
      {
        std::lock_guard lock(mutex_);
        fullScreen_.reset();
      }
      ad->OnAdClosed.Raise(*ad, args);
      break;
    }
    case What::Done:
      break;
  }
}

}  // namespace engine::sim

namespace engine::admob {

std::uint64_t AdEvent::Subscribe(Handler handler) {
  std::lock_guard lock(mutex_);
  handlers_.emplace_back(++lastToken_, std::move(handler));
  return lastToken_;
}

// Raise holds the same lock over its handlers, so a call from another thread returns only when a
// running event is through.
void AdEvent::Unsubscribe(std::uint64_t token) {
  std::lock_guard lock(mutex_);
  std::erase_if(handlers_, [token](const auto& h) { return h.first == token; });
}

void AdEvent::Raise(Ad& sender, const AdEventArgs& args) {
  std::lock_guard lock(mutex_);
  auto handlers = handlers_;  // a handler may unsubscribe while the event runs
  for (auto& [token, handler] : handlers) {
    // The loop runs over a copy, so each handler is looked up again in the live list: if the first
    // unsubscribes the second, the second is not called.
    const bool still =
        std::any_of(handlers_.begin(), handlers_.end(), [t = token](const auto& h) { return h.first == t; });
    if (still) handler(sender, args);
  }
}

// text_ is built from the member adUnitId_ because the parameter has been moved from; adUnitId_
// has to be declared before text_ for that. The first ad of a run, a banner for unit "u", reads
// "BannerView#1 u".
Ad::Ad(Kind kind, std::string adUnitId)
    : kind_(kind),
      adUnitId_(std::move(adUnitId)),
      text_(std::string(engine::sim::KindName(kind)) + "#" + std::to_string(++engine::sim::gAdNumber) + " " +
            adUnitId_) {}

namespace {
// Returns the ad with or without a simulation. One made before the install is not in the
// simulation's list and gets no answers, so the install has to come first.
template <class T>
std::shared_ptr<T> Adopted(std::shared_ptr<T> ad) {
  engine::sim::WithSim([&](engine::sim::AdMobSim& s) { s.Adopt(ad); });
  return ad;
}
void NoSdk(Ad& ad) { engine::Log(ad.ToString() + ": No AdMob SDK in this run"); }
}  // namespace

std::shared_ptr<BannerView> BannerView::Create(const std::string& adUnitId, AdSize size, AdPosition position) {
  return Adopted(std::shared_ptr<BannerView>(new BannerView(adUnitId, size, position)));
}
BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : Ad(Kind::Banner, std::move(adUnitId)), size_(size), position_(position) {}
void BannerView::LoadAd(const AdRequest&) {
  if (!engine::sim::WithSim([this](engine::sim::AdMobSim& s) { s.Load(*this); })) NoSdk(*this);
}
void BannerView::Show() {
  engine::sim::WithSim([this](engine::sim::AdMobSim& s) { s.SetVisible(*this, true); });
}
void BannerView::Hide() {
  engine::sim::WithSim([this](engine::sim::AdMobSim& s) { s.SetVisible(*this, false); });
}
void BannerView::Destroy() {
  engine::sim::WithSim([this](engine::sim::AdMobSim& s) { s.Destroy(*this); });
}

std::shared_ptr<InterstitialAd> InterstitialAd::Create(const std::string& adUnitId) {
  return Adopted(std::shared_ptr<InterstitialAd>(new InterstitialAd(adUnitId)));
}
InterstitialAd::InterstitialAd(std::string adUnitId) : Ad(Kind::Interstitial, std::move(adUnitId)) {}
void InterstitialAd::LoadAd(const AdRequest&) {
  if (!engine::sim::WithSim([this](engine::sim::AdMobSim& s) { s.Load(*this); })) NoSdk(*this);
}
bool InterstitialAd::IsLoaded() const { return loaded_ && !destroyed_; }
void InterstitialAd::Show() {
  engine::sim::WithSim([this](engine::sim::AdMobSim& s) { s.Show(*this); });
}
void InterstitialAd::Destroy() {
  engine::sim::WithSim([this](engine::sim::AdMobSim& s) { s.Destroy(*this); });
}

std::shared_ptr<RewardBasedVideoAd> RewardBasedVideoAd::Instance() {
  static std::shared_ptr<RewardBasedVideoAd> instance(new RewardBasedVideoAd());
  return instance;
}
RewardBasedVideoAd::RewardBasedVideoAd() : Ad(Kind::RewardedVideo, "") {}
void RewardBasedVideoAd::LoadAd(const AdRequest&, const std::string&) {
  // The single instance outlives any one simulation, so each load adopts it into the current one,
  // in the same locked call, before Load looks it up.
  auto self = Instance();
  if (!engine::sim::WithSim([&](engine::sim::AdMobSim& s) {
        s.Adopt(self);
        s.Load(*this);
      }))
    NoSdk(*this);
}
bool RewardBasedVideoAd::IsLoaded() const { return loaded_; }
void RewardBasedVideoAd::Show() {
  engine::sim::WithSim([this](engine::sim::AdMobSim& s) { s.Show(*this); });
}

void MobileAds::Initialize(std::function<void()> done) {
  if (!engine::sim::WithSim([&](engine::sim::AdMobSim& s) { s.Initialize(std::move(done)); }))
    engine::Log("No AdMob SDK in this run");
}

}  // namespace engine::admob
