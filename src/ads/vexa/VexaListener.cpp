#include "ads/vexa/VexaListener.h"

#include <tuple>
#include <utility>

#include "platform/engine.h"

namespace java = engine::java;

namespace {

// Anything other than bool and int32 is named String, so a further kind needs a branch of its own.
template <class T>
const char* JavaTypeName() {
  if constexpr (std::is_same_v<T, bool>)
    return "boolean";
  else if constexpr (std::is_same_v<T, std::int32_t>)
    return "int";
  else
    return "String";
}

template <class... A>
std::string JavaSignature() {
  // The separator is left out while s is empty: the kinds int32, bool, string give "(int, boolean,
  // String)".
  std::string s;
  ((s += (s.empty() ? "" : ", ") + std::string(JavaTypeName<A>())), ...);
  return "(" + s + ")";
}

// A Java String may be null, which the bridge delivers as no value: it is a legal report
// ("no medID", "no message") and reads as empty text.
template <class T>
bool Fits(const java::Value& v) {
  if constexpr (std::is_same_v<T, std::string>)
    return std::holds_alternative<std::string>(v) || std::holds_alternative<std::monostate>(v);
  else
    return std::holds_alternative<T>(v);
}

template <class T>
T Take(const java::Value& v) {
  if constexpr (std::is_same_v<T, std::string>) {
    const std::string* text = std::get_if<std::string>(&v);
    return text ? *text : std::string();
  } else {
    return std::get<T>(v);
  }
}

// Calls `report` with the arguments when they are of kinds A...; else one log line.
template <class... A, class Report>
void Forward(std::string_view method, std::span<const java::Value> args, Report report) {
  const bool fits = args.size() == sizeof...(A)&& [&]<std::size_t... I>(std::index_sequence<I...>) {
    return (Fits<A>(args[I]) && ...);
  }
  (std::index_sequence_for<A...>{});
  if (!fits) {
    engine::Log("VexaListener: " + engine::EscapeForLog(method) + " came with arguments that are not " +
                JavaSignature<A...>() + "; dropped");
    return;
  }
  [&]<std::size_t... I>(std::index_sequence<I...>) { report(Take<A>(args[I])...); }
  (std::index_sequence_for<A...>{});
}

}  // namespace

std::optional<java::Object> VexaListener::Create(std::weak_ptr<IVexa> iVexa) {
  return java::MakeProxy(kInterface, std::make_shared<VexaListener>(std::move(iVexa)));
}

java::Value VexaListener::Invoke(std::string_view method, std::span<const java::Value> args) {
  using S = std::string;
  using I = std::int32_t;
  // The lock keeps the target alive until Invoke returns. If its last other owner lets go
  // meanwhile, it is destroyed here, on the calling thread.
  const auto target = iVexa.lock();
  if (!target) return {};
  if (method == "onInit") {
    Forward<bool, S>(method, args, [&](bool ok, const S& m) { target->OnInit(ok, m); });
  } else if (method == "onSuccess") {
    Forward<I, S, S>(method, args, [&](I p, const S& m, const S& d) { target->OnSuccess(p, m, d); });
  } else if (method == "onError") {
    Forward<I, S, S>(method, args, [&](I p, const S& m, const S& d) { target->OnError(p, m, d); });
  } else if (method == "onReady") {
    Forward<I, bool, S>(method, args, [&](I p, bool ok, const S& m) { target->OnReady(p, ok, m); });
  } else if (method == "onCreate") {
    Forward<I, bool, S>(method, args, [&](I p, bool ok, const S& m) { target->OnCreate(p, ok, m); });
  } else if (method == "onReward") {
    Forward<I, S, I>(method, args, [&](I p, const S& r, I n) { target->OnReward(p, r, n); });
  } else if (method == "onClick") {
    Forward<I>(method, args, [&](I p) { target->OnClick(p); });
  } else if (method == "onClose") {
    Forward<I, S>(method, args, [&](I p, const S& id) { target->OnClose(p, id); });
  } else {
    engine::Log("VexaListener: unknown report " + engine::EscapeForLog(method) + "; dropped");
  }
  return {};
}
