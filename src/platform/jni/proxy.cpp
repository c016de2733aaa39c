// Proxies: Java interfaces answered by C++ handlers, through the one native invocation
// handler class of our Java library.
#include <exception>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/engine.h"
#include "platform/javabridge.h"
#include "platform/jni/known.h"
#include "platform/jni/proxy_natives.h"
#include "platform/jni/support.h"
#include "platform/jni/vm.h"

namespace engine::java {

namespace {

using jni::K;
using jni::Known;
using jni::LocalFrame;
using jni::TookException;

// The shared pointer lets a running call keep its handler alive although the entry is removed
// meanwhile.
struct ProxyEntry {
  std::shared_ptr<ProxyHandler> handler;
  std::string interfaceName;
};

// Handlers by the number their Java proxy carries.
class ProxyRegistry {
 public:
  jlong Add(ProxyEntry entry) {
    std::lock_guard lock(mutex_);
    // Numbers start at 1 and are not handed out again, so a late release cannot hit another
    // proxy's handler.
    const jlong id = next_++;
    entries_.emplace(id, std::move(entry));
    return id;
  }
  std::optional<ProxyEntry> Find(jlong id) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    if (it == entries_.end()) return std::nullopt;
    // Returns a copy, so the handler can be used after the lock is gone.
    return it->second;
  }
  void Remove(jlong id) {
    ProxyEntry gone;  // the handler is destroyed outside the lock: its destructor may call in
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(id); it != entries_.end()) {
      gone = std::move(it->second);
      entries_.erase(it);
    }
  }

 private:
  std::mutex mutex_;
  std::unordered_map<jlong, ProxyEntry> entries_;
  jlong next_ = 1;
};

ProxyRegistry& Registry() {
  static auto* registry = new ProxyRegistry;  // Java's cleaner thread outlives static destruction
  return *registry;
}

bool Same(JNIEnv* env, jobject a, jobject b) { return env->IsSameObject(a, b) == JNI_TRUE; }

// hashCode, equals and toString of java.lang.Object, answered by the proxy's identity.
jobject AnswerObjectMethod(JNIEnv* env, const std::string& name, jobject proxy, jlong id,
                           const std::optional<ProxyEntry>& entry, jobjectArray args) {
  if (name == "hashCode") {
    // Folds the upper half of the number into the lower: 5 gives 5, and 4294967301, which is 2^32
    // + 5, gives 4 once cut to 32 bits.
    return jni::ToJavaObject(env, Value{static_cast<std::int32_t>(id ^ (id >> 32))});
  }
  if (name == "equals") {
    // A proxy equals only itself, which agrees with the hash taken from its own number.
    jobject other = env->GetObjectArrayElement(args, 0);
    return jni::ToJavaObject(env, Value{Same(env, proxy, other)});
  }
  // toString is what remains, as java.lang.reflect.Proxy forwards just these three methods of
  // Object. None of them needs the handler, so a proxy whose handler is gone still answers.
  const std::string iface = entry ? entry->interfaceName : "a released handler";
  return jni::ToJava(env, "NativeProxy[" + iface + "#" + std::to_string(id) + "]");
}

// The handler's answer as the method's return type; a wrong kind gives false, 0 or null,
// with a log line unless the call has already been logged as failed.
jobject ToReturn(JNIEnv* env, jclass returns, const Value& answer, const std::string& what, bool failed) {
  const Known& k = K();
  // Whatever the handler answered is dropped without a log line when the method returns void.
  if (Same(env, returns, k.voidType)) return nullptr;
  const bool wantsBool = Same(env, returns, k.booleanType);
  const bool wantsInt = Same(env, returns, k.intType);
  if (wantsBool || wantsInt) {
    const bool fits = wantsBool ? std::holds_alternative<bool>(answer) : std::holds_alternative<std::int32_t>(answer);
    if (fits) return jni::ToJavaObject(env, answer);
    if (!failed)
      Log("Java: " + what + " answered " + jni::Describe(env, answer) + " where " + (wantsBool ? "boolean" : "int") +
          " was due; gave " + (wantsBool ? "false" : "0"));
    // Not null: Proxy unboxes the result for a primitive return type and would throw a
    // NullPointerException in the Java caller.
    return jni::ToJavaObject(env, wantsBool ? Value{false} : Value{0});
  }
  if (!env->IsAssignableFrom(returns, k.object)) {
    Log("Java: " + what + " returns a primitive type the bridge does not carry");
    return nullptr;
  }
  jobject out = jni::ToJavaObject(env, answer);
  if (TookException(env, "returning from " + what)) return nullptr;
  // An object of the wrong class would raise a ClassCastException in the Java caller, so it is
  // replaced by null here.
  if (out && !env->IsInstanceOf(out, returns)) {
    if (!failed)
      Log("Java: " + what + " answered " + jni::Describe(env, answer) +
          ", which its return type does not take; gave null");
    return nullptr;
  }
  return out;
}

// Reads what was called, finds the handler by the number stored in the Java object, converts the
// arguments, runs the handler and converts its answer. The registry lock is not held while the
// handler runs, so it may itself make or release proxies.
jobject Dispatch(JNIEnv* env, jobject self, jobject proxy, jobject method, jobjectArray args) {
  const Known& k = K();
  auto jname = static_cast<jstring>(env->CallObjectMethod(method, k.methodGetName));
  if (TookException(env, "reading a proxy call's method")) return nullptr;
  const std::string name = jni::ToUtf8(env, jname);
  auto declaring = static_cast<jclass>(env->CallObjectMethod(method, k.methodGetDeclaringClass));
  if (TookException(env, "reading a proxy call's class")) return nullptr;
  auto returns = static_cast<jclass>(env->CallObjectMethod(method, k.methodGetReturnType));
  if (TookException(env, "reading a proxy call's return type")) return nullptr;

  const jlong id = env->GetLongField(self, k.handlerHandle);
  const std::optional<ProxyEntry> entry = Registry().Find(id);
  // Comes before the check for a missing entry, so these methods never reach the C++ handler nor
  // log that it is gone.
  if (Same(env, declaring, k.object)) return AnswerObjectMethod(env, name, proxy, id, entry, args);

  const std::string what = (entry ? entry->interfaceName : std::string("a proxy")) + "." + name;
  Value answer;
  // Stays true unless the handler returns normally. ToReturn then supplies false, 0 or null
  // without complaining about the answer's kind.
  bool failed = true;
  if (!entry) {
    Log("Java: a call of " + what + " reached a proxy whose handler is gone");
  } else {
    std::vector<Value> values;
    // Proxy passes null instead of an empty array for a method without parameters.
    const jsize count = args ? env->GetArrayLength(args) : 0;
    bool readable = true;
    for (jsize i = 0; i < count && readable; ++i) {
      jobject arg = env->GetObjectArrayElement(args, i);
      auto v = jni::FromJavaObject(env, arg);
      // Freed one by one, so a long argument list does not fill the frame.
      env->DeleteLocalRef(arg);
      readable = v.has_value();
      if (v) values.push_back(std::move(*v));
    }
    try {
      // If an argument could not be read the handler is not called at all, rather than being given
      // a shortened list.
      if (readable) {
        answer = entry->handler->Invoke(name, values);
        failed = false;
      }
    } catch (const std::exception& e) {
      Log("Java: the C++ handler of " + what + " threw: " + EscapeForLog(e.what()));
    } catch (...) {
      Log("Java: the C++ handler of " + what + " threw");
    }
  }
  return ToReturn(env, returns, answer, what, failed);
}

}  // namespace

namespace jni {

jobject JNICALL ProxyInvoke(JNIEnv* env, jobject self, jobject proxy, jobject method, jobjectArray args) {
  // Nothing may unwind into the Java frames below this one.
  try {
    LocalFrame frame(env);
    // Pop carries the result out of the frame; a plain return would hand Java a reference that had
    // just been freed.
    return frame.Pop(Dispatch(env, self, proxy, method, args));
  } catch (...) {
    Log("Java: a proxy call failed inside the bridge");
    return nullptr;
  }
}

void JNICALL ProxyRelease(JNIEnv*, jclass, jlong handle) {
  try {
    // An unknown number is ignored. The handler dies here unless a call still holds its copy of
    // the entry, in which case it dies when that call ends.
    Registry().Remove(handle);
  } catch (...) {
    Log("Java: releasing a proxy handler failed");
  }
}

}  // namespace jni

std::optional<Object> MakeProxy(std::string_view interfaceName, std::shared_ptr<ProxyHandler> handler) {
  const std::string name(interfaceName);
  JNIEnv* env = jni::ThreadEnv();
  if (!env) {
    Log("Java: no proxy for " + name + ": the JVM is not running");
    return std::nullopt;
  }
  if (!handler) {
    Log("Java: no proxy for " + name + ": no handler given");
    return std::nullopt;
  }
  const Known& k = K();
  // Registered before the Java object exists, because the object carries the number and could be
  // called as soon as it is made.
  const jlong id = Registry().Add({std::move(handler), name});
  LocalFrame frame(env);
  jstring jname = jni::ToJava(env, name);
  jobject proxy = nullptr;
  if (!TookException(env, "naming interface " + name)) {
    proxy = env->CallStaticObjectMethod(k.handler, k.handlerCreate, jname, id);
  }
  // If naming the interface failed, that exception has been dealt with already, and the null proxy
  // leads here instead. Either way the entry is taken out again, so a failed attempt does not keep
  // the handler alive.
  if (TookException(env, "making a proxy for " + name) || !proxy) {
    Registry().Remove(id);
    return std::nullopt;
  }
  return jni::Wrap(env, proxy);
}

}  // namespace engine::java
