/*
 * Writes down each operation the controller or the test screen sends and plays the SDK's part in
 * reporting back. One mutex guards both the call list and the thread list, since calls can arrive
 * from report threads while the test reads.
 */
#include "fake_vexa.h"

#include <algorithm>
#include <chrono>

FakeVexa::~FakeVexa() { Join(); }

std::vector<std::string> FakeVexa::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

bool FakeVexa::Called(const std::string& call) const {
  std::lock_guard lock(mutex_);
  return std::find(calls_.begin(), calls_.end(), call) != calls_.end();
}

void FakeVexa::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

void FakeVexa::Record(std::string call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
}

void FakeVexa::ReportFromThread(std::function<void(Client&)> report) {
  // The sequence starts from 1 in each fake, so the pauses repeat from run to run: the first is
  // 4310654 % 3000 = 2654 microseconds.
  jitter_ = jitter_ * 1103515245u + 12345u;
  const auto pause = std::chrono::microseconds((jitter_ >> 8) % 3000);
  std::lock_guard lock(mutex_);
  threads_.emplace_back([this, report = std::move(report), pause] {
    std::this_thread::sleep_for(pause);
    report(*this);
  });
}

void FakeVexa::Join() {
  // The threads are taken out under the lock but joined without it: a close report makes the
  // controller call ReadyAd, which needs the same mutex, so joining while holding it could
  // deadlock. A second Join finds an empty list.
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    threads.swap(threads_);
  }
  for (auto& t : threads) t.join();
}

void FakeVexa::Init(const std::string& banner_id, const std::string& interstitial_id, const std::string& video_id) {
  Record("init " + banner_id + " " + interstitial_id + " " + video_id);
}
void FakeVexa::ReadyAd(Product type, const std::string& medID) {
  Record("readyAd " + std::to_string(static_cast<int>(type)) + " " + medID);
}
void FakeVexa::CreateAd(Product type) { Record("createAd " + std::to_string(static_cast<int>(type))); }
void FakeVexa::SetBannerGravity(BannerMode mode) {
  Record("setBannerGravity " + std::to_string(static_cast<int>(mode)));
}
void FakeVexa::RemoveBanner() { Record("removeBanner"); }
void FakeVexa::CreatePointWindow() { Record("createPointWindow"); }
void FakeVexa::SetServer(Server server, const std::vector<std::any>&) {
  Record("setServer " + std::to_string(static_cast<int>(server)));
}
