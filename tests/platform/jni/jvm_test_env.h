// The one JVM of a test program, started with -Xcheck:jni, and a fixture that fails a test
// when the JVM complained about the bridge's JNI use during it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/javabridge.h"

namespace testjvm {

// The settings every test program's JVM starts with: our library and the probe classes on
// the class path, JNI use checked.
engine::java::Settings CheckedSettings();

// Every log line from any thread, for the life of the object.
class LogCapture {
 public:
  LogCapture();
  std::vector<std::string> lines() const;
  // Lines that contain `part`.
  std::vector<std::string> Matching(const std::string& part) const;
  void Clear();

 private:
  struct Sink;
  std::shared_ptr<Sink> sink_;
  std::shared_ptr<void> token_;
};

// Starts the JVM if needed (failing the test when it does not run) and checks at the end
// that -Xcheck:jni reported nothing.
class JvmTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  LogCapture log;
};

}  // namespace testjvm
