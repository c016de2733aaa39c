#include "platform/jni/vm.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/javabridge.h"
#include "platform/jni/known.h"

namespace engine::java {

namespace jni {
namespace {

constexpr int kSmallestHeapMegabytes = 8;

enum class State { NotTried, Running, Failed, Off };

struct Machine {
  std::mutex mutex;
  Settings settings;
  State state = State::NotTried;
  StartCost cost;
};

Machine& TheMachine() {
  // Never destroyed: Java threads may still ask for it while the process exits.
  static auto* machine = new Machine;
  return *machine;
}

std::atomic<JavaVM*> runningVm{nullptr};
std::atomic<bool> exiting{false};
std::atomic<int> attachedThreads{0};

// Detaches a thread of ours when it ends. The thread that creates the machine is attached
// by the creation itself and is detached the same way.
struct Attachment {
  JavaVM* vm = nullptr;
  ~Attachment() {
    if (vm && !exiting.load()) vm->DetachCurrentThread();
  }
};
thread_local Attachment attachment;

long ResidentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The machine's own messages (warnings of -Xcheck:jni, errors at start-up) go to the game
// log, a line at a time; a line may arrive in several pieces.
jint JNICALL PrintToLog(FILE*, const char* format, va_list args) {
  // The JVM's threads outlive the process's static objects, the log among them: once exit
  // has begun, what the machine still says goes straight to stderr.
  if (exiting.load()) return std::vfprintf(stderr, format, args);
  thread_local std::string pending;
  char buffer[2048];
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  if (n <= 0) return n;
  pending.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
  for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
    if (end > 0) Log("JVM: " + EscapeForLog(pending.substr(0, end)));
    pending.erase(0, end + 1);
  }
  return n;
}

void MarkExiting() { exiting.store(true); }

std::string JoinClassPath(const std::vector<std::string>& entries) {
  std::string joined;
  for (const auto& e : entries) joined += (joined.empty() ? "" : ":") + e;
  return joined;
}

// Runs with the machine's mutex held; leaves the state Running, Failed or Off.
void Start(Machine& m) {
  if (!m.settings.enabled) {
    m.state = State::Off;
    return;
  }
  m.state = State::Failed;
  std::vector<std::string> classPath = m.settings.classPath;
  if (classPath.empty()) classPath.push_back(TWINORBS_JAVA_CLASS_PATH);
  for (const auto& entry : classPath) {
    if (!std::filesystem::exists(entry)) {
      Log("Java: the JVM is not started: class path entry \"" + EscapeForLog(entry) + "\" does not exist");
      return;
    }
  }
  int heap = m.settings.maxHeapMegabytes;
  if (heap < kSmallestHeapMegabytes) {
    // The machine ends the whole process on a heap it cannot live with; never hand it one.
    Log("Java: a heap of " + std::to_string(heap) + " MB is too small; using " +
        std::to_string(Settings{}.maxHeapMegabytes) + " MB");
    heap = Settings{}.maxHeapMegabytes;
  }

  std::vector<std::string> texts = {
      "-Djava.class.path=" + JoinClassPath(classPath),
      "-Xrs",  // the game owns the signals (Ctrl-C, termination); the machine must not
      "-Xmx" + std::to_string(heap) + "m",
      "-XX:+UseSerialGC",         // one collector thread: the heap is small and CI has 2 cores
      "-XX:TieredStopAtLevel=1",  // the quick compiler only: the SDK code is not hot
      // No shared performance data: it leaves a file per run under /tmp, and tidying its
      // folder changes the process's working directory while other threads open files.
      "-XX:-UsePerfData",
  };
  texts.insert(texts.end(), m.settings.extraOptions.begin(), m.settings.extraOptions.end());
  std::vector<JavaVMOption> options;
  for (auto& t : texts) options.push_back(JavaVMOption{t.data(), nullptr});
  options.push_back(JavaVMOption{const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&PrintToLog)});

  JavaVMInitArgs init{};
  init.version = kJniVersion;
  init.nOptions = static_cast<jint>(options.size());
  init.options = options.data();
  init.ignoreUnrecognized = JNI_FALSE;

  const long residentBefore = ResidentKilobytes();
  const auto startedAt = std::chrono::steady_clock::now();
  // The machine's library is loaded only now: a run without Java never maps it.
  // Global, so the JDK's own libraries that it loads find its symbols.
  void* library = dlopen(TWINORBS_JVM_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
  using CreateVm = jint (*)(JavaVM**, void**, void*);
  auto create = library ? reinterpret_cast<CreateVm>(dlsym(library, "JNI_CreateJavaVM")) : nullptr;
  if (!create) {
    const char* why = dlerror();
    Log("Java: the JVM could not start: " + EscapeForLog(why ? why : "JNI_CreateJavaVM is missing"));
    return;
  }
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  const jint rc = create(&vm, reinterpret_cast<void**>(&env), &init);
  if (rc != JNI_OK) {
    Log("Java: the JVM could not start (JNI_CreateJavaVM returned " + std::to_string(rc) + ")");
    return;
  }
  attachment.vm = vm;
  std::atexit(MarkExiting);
  if (!Known::Load(env)) {
    // Known::Load has said what was missing. The machine cannot be taken down and started
    // again, so it stays unused.
    return;
  }
  m.cost = StartCost{std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - startedAt).count(),
                     ResidentKilobytes() - residentBefore};
  m.state = State::Running;
  runningVm.store(vm);
}

}  // namespace

JavaVM* RunningVm() { return runningVm.load(); }

bool Exiting() { return exiting.load(); }

JNIEnv* ThreadEnv() {
  if (!Available()) return nullptr;
  JavaVM* vm = runningVm.load();
  JNIEnv* env = nullptr;
  const jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion);
  if (rc == JNI_OK) return env;
  if (rc != JNI_EDETACHED) {
    Log("Java: no JNI environment for this thread (GetEnv returned " + std::to_string(rc) + ")");
    return nullptr;
  }
  std::string name = "twinorbs-native-" + std::to_string(++attachedThreads);
  JavaVMAttachArgs args{kJniVersion, name.data(), nullptr};
  // As a daemon: a thread of ours must never keep the machine from ending.
  if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), &args) != JNI_OK) {
    Log("Java: could not attach thread " + name);
    return nullptr;
  }
  attachment.vm = vm;
  return env;
}

}  // namespace jni

void Configure(Settings settings) {
  auto& m = jni::TheMachine();
  std::lock_guard lock(m.mutex);
  if (m.state != jni::State::NotTried) {
    Log("Java: the JVM settings can only change before its first use; ignored");
    return;
  }
  m.settings = std::move(settings);
}

bool Available() {
  if (jni::runningVm.load()) return true;
  auto& m = jni::TheMachine();
  std::lock_guard lock(m.mutex);
  if (m.state == jni::State::NotTried) jni::Start(m);
  return m.state == jni::State::Running;
}

StartCost LastStartCost() {
  auto& m = jni::TheMachine();
  std::lock_guard lock(m.mutex);
  return m.cost;
}

}  // namespace engine::java
