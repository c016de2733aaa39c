/*
 * Sets up the JVM that the tests of a program share. A global environment, registered before main,
 * hands the bridge its settings ahead of the first test, because they cannot change once the JVM
 * runs. The first JvmTest then starts it by asking whether Java is available, and TearDown
 * searches the captured log for complaints.
 */
#include "platform/jni/jvm_test_env.h"

namespace testjvm {

engine::java::Settings CheckedSettings() {
  engine::java::Settings s;
  s.classPath = {TWINORBS_JAR, TWINORBS_PROBE_JAR};
  s.extraOptions = {"-Xcheck:jni"};
  return s;
}

struct LogCapture::Sink : engine::LogSink {
  // Lines may arrive from any thread, so readers take the lock too and get a copy.
  mutable std::mutex mutex;
  std::vector<std::string> lines;
  void Write(std::string_view line) override {
    std::lock_guard lock(mutex);
    lines.emplace_back(line);
  }
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()), token_(engine::AddLogSink(sink_)) {}

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard lock(sink_->mutex);
  return sink_->lines;
}

std::vector<std::string> LogCapture::Matching(const std::string& part) const {
  std::vector<std::string> out;
  for (auto& l : lines())
    if (l.find(part) != std::string::npos) out.push_back(l);
  return out;
}

void LogCapture::Clear() {
  std::lock_guard lock(sink_->mutex);
  sink_->lines.clear();
}

void JvmTest::SetUp() { ASSERT_TRUE(engine::java::Available()) << "the JVM did not start"; }

void JvmTest::TearDown() {
  // -Xcheck:jni reports through the JVM's output, which the bridge sends to the log.
  EXPECT_TRUE(log.Matching("JVM: ").empty()) << "the JVM complained: " << log.Matching("JVM: ").front();
}

namespace {

class Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    engine::SetLogToStderr(false);
    engine::java::Configure(CheckedSettings());
  }
};

// GoogleTest takes ownership of the environment and deletes it.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace

}  // namespace testjvm
