// The Vexa client when there is no Java: never calls anything, never reports anything, and
// is never ready, so a mediation built on it never picks Vexa.
#pragma once

#include "ads/vexa/Client.h"

class ClientDummy : public Client {
 public:
  void Init(const std::string&, const std::string&, const std::string&) override {}
  void ReadyAd(Product, const std::string&) override {}
  bool IsReadyAd(Product) override { return false; }
  void CreateAd(Product) override {}
  void SetBannerGravity(BannerMode) override {}
  void RemoveBanner() override {}
  void CreatePointWindow() override {}
  void SetServer(Server, const std::vector<std::any>&) override {}
  int GetServer() override { return -1; }
};
