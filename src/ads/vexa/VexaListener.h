// The Java listener that the Vexa SDK reports to: a proxy implementing
// "com.tolvic.aos_vexa_sdk.listener.IListenerVexa" whose every call goes to the IVexa method
// of the same name, with the same arguments, on the SDK's thread.
#pragma once

#include <memory>
#include <optional>

#include "ads/vexa/IVexa.h"
#include "platform/javabridge.h"

class VexaListener : public engine::java::ProxyHandler {
 public:
  static constexpr const char* kInterface = "com.tolvic.aos_vexa_sdk.listener.IListenerVexa";

  // The Java object to hand to the SDK; nothing when the bridge could not make it (logged).
  // Reports are dropped once `iVexa` is gone.
  static std::optional<engine::java::Object> Create(std::weak_ptr<IVexa> iVexa);

  explicit VexaListener(std::weak_ptr<IVexa> iVexa) : iVexa(std::move(iVexa)) {}

  // A report: "onInit" ... "onClose". An unknown name or arguments that do not match the
  // interface give one log line and are dropped.
  engine::java::Value Invoke(std::string_view method, std::span<const engine::java::Value> args) override;

 private:
  std::weak_ptr<IVexa> iVexa;
};
