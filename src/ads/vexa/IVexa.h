// What the Vexa SDK reports, as the client receives it. Reports come on the SDK's own
// thread; products are the plain integers of Product.
#pragma once

#include <string>

class IVexa {
 public:
  virtual ~IVexa() = default;
  virtual void OnInit(bool isInit, const std::string& message) = 0;
  virtual void OnSuccess(int product, const std::string& message, const std::string& detail) = 0;
  virtual void OnError(int product, const std::string& message, const std::string& detail) = 0;
  virtual void OnReady(int product, bool success, const std::string& message) = 0;
  virtual void OnCreate(int product, bool success, const std::string& message) = 0;
  virtual void OnReward(int product, const std::string& reward, int count) = 0;
  virtual void OnClick(int product) = 0;
  virtual void OnClose(int product, const std::string& medID) = 0;
};
