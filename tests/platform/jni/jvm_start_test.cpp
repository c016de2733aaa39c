// Starts that go wrong, each in a process of its own: a process gets one JVM, and these
// must be the first try of theirs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/engine.h"
#include "platform/javabridge.h"
#include "platform/jni/jvm_test_env.h"
#include "support/table_rows.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct StartCase {
  const char* label;
  void (*change)(engine::java::Settings&);
  bool runs;
  const char* logged;  // nullptr: no line about Java at all
};

// Exits 0 when the start went as the case says; the log goes to stderr for the matcher.
[[noreturn]] void TryStart(const StartCase& c) {
  engine::SetLogToStderr(true);
  engine::java::Settings s = testjvm::CheckedSettings();
  c.change(s);
  engine::java::Configure(s);
  const bool runs = engine::java::Available();
  // Asked again: the answer holds, and a failure is not logged twice.
  std::_Exit(runs == c.runs && engine::java::Available() == c.runs ? 0 : 1);
}

class JvmStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(JvmStart, GoesAsSettingsSay) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const StartCase& c = GetParam();
  if (c.logged) {
    EXPECT_EXIT(TryStart(c), ::testing::ExitedWithCode(0), HasSubstr(c.logged));
  } else {
    EXPECT_EXIT(TryStart(c), ::testing::ExitedWithCode(0), Not(HasSubstr("Java:")));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JvmStart,
    ::testing::Values(
        StartCase{"turned_off", [](engine::java::Settings& s) { s.enabled = false; }, false, nullptr},
        StartCase{"missing_jar", [](engine::java::Settings& s) { s.classPath = {"/nonexistent/twinorbs.jar"}; }, false,
                  "class path entry \"/nonexistent/twinorbs.jar\" does not exist"},
        StartCase{"bad_option", [](engine::java::Settings& s) { s.extraOptions.push_back("-Xno-such-option"); }, false,
                  "the JVM could not start"},
        StartCase{"without_our_library", [](engine::java::Settings& s) { s.classPath = {TWINORBS_PROBE_JAR}; }, false,
                  "com/twinorbs/bridge/NativeInvocationHandler is missing"},
        StartCase{"tiny_heap", [](engine::java::Settings& s) { s.maxHeapMegabytes = 1; }, true,
                  "a heap of 1 MB is too small; using 64 MB"}),
    test::ByLabel());

}  // namespace
