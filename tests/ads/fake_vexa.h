// A Vexa client whose SDK side is the test: readiness per product is set by the test, every
// call is written down ("readyAd 2 <id>", "createAd 1"), and reports are sent by the test,
// on the calling thread or on a thread of their own as the real SDK does.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ads/vexa/Client.h"

class FakeVexa : public Client {
 public:
  ~FakeVexa() override;

  std::array<std::atomic<bool>, 4> ready{};
  void SetReady(Product p, bool on) { ready[static_cast<std::size_t>(p)] = on; }

  std::vector<std::string> calls() const;
  bool Called(const std::string& call) const;
  void ClearCalls();

  // Sends a report from a new thread after a short random pause; the test keeps stepping
  // frames meanwhile and calls Join() before it looks.
  void ReportFromThread(std::function<void(Client&)> report);
  void Join();

  void Init(const std::string& banner_id, const std::string& interstitial_id, const std::string& video_id) override;
  void ReadyAd(Product type, const std::string& medID) override;
  bool IsReadyAd(Product type) override { return ready[static_cast<std::size_t>(type)]; }
  void CreateAd(Product type) override;
  void SetBannerGravity(BannerMode mode) override;
  void RemoveBanner() override;
  void CreatePointWindow() override;
  void SetServer(Server server, const std::vector<std::any>& args) override;
  int GetServer() override { return 2; }

 private:
  void Record(std::string call);
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::vector<std::thread> threads_;
  unsigned jitter_ = 1;
};
