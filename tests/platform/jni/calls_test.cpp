// Calls and field reads by name through the bridge, against the probe classes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "platform/javabridge.h"
#include "platform/jni/jvm_test_env.h"

namespace {

using engine::java::Class;
using engine::java::Object;
using engine::java::StringArray;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class BridgeCalls : public testjvm::JvmTest {
 protected:
  void SetUp() override {
    JvmTest::SetUp();
    auto found = Class::Find("com.twinorbs.probe.Probe");
    ASSERT_TRUE(found);
    probe.emplace(*found);
  }
  // Empty until SetUp has found the class, which needs a running JVM.
  std::optional<Class> probe;
};

// The template argument names the Java result type and is part of the method lookup; without one
// the call is for a void method and tells only whether it worked. Results come back in an optional
// that is empty when the call failed.
TEST_F(BridgeCalls, EveryResultKind) {
  // The count lives in the Java class and the JVM is shared by the whole program, so only the
  // difference is checked.
  const int before = probe->CallStatic<std::int32_t>("touches").value();
  EXPECT_TRUE(probe->CallStatic("touch"));
  EXPECT_EQ(probe->CallStatic<std::int32_t>("touches"), before + 1);

  EXPECT_EQ(probe->CallStatic<bool>("isEven", 4), true);
  EXPECT_EQ(probe->CallStatic<bool>("isEven", -3), false);
  // The sum is just below the largest 32-bit value, 2147483647, so a result squeezed through a
  // float would not match.
  EXPECT_EQ(probe->CallStatic<std::int32_t>("add", 2147483600, -600), 2147483000);
  EXPECT_EQ(probe->CallStatic<std::string>("echo", "plain"), "plain");
  EXPECT_EQ(probe->CallStatic<StringArray>("split", "a,,초록"), (StringArray{"a", "", "초록"}));
  // Empty text gives an array with no elements, not one holding an empty string.
  EXPECT_EQ(probe->CallStatic<StringArray>("split", ""), StringArray{});
  EXPECT_EQ(probe->CallStatic<std::string>("join", StringArray{"x", "한", "y"}), "x|한|y");

  auto counter = probe->CallStatic<Object>("counter", "점수");
  // Two questions: the optional says the call went through, the Object inside says the result was
  // not null.
  ASSERT_TRUE(counter && *counter);
  EXPECT_EQ(counter->ClassName(), "com.twinorbs.probe.Counter");
  EXPECT_TRUE(counter->Call("add", 5));
  EXPECT_TRUE(counter->Call("add", 3));
  // 5 + 3: the calls reached the same Java object, which kept its state between them.
  EXPECT_EQ(counter->Call<std::int32_t>("value"), 8);
  EXPECT_EQ(counter->Call<std::string>("label"), "점수");
  EXPECT_EQ(probe->CallStatic<std::string>("labelOf", *counter), "점수");
  EXPECT_TRUE(counter->Is(*counter));
  EXPECT_FALSE(counter->Is(*probe->CallStatic<Object>("counter", "other")));
}

TEST_F(BridgeCalls, NullBothWays) {
  EXPECT_EQ(probe->CallStatic<bool>("isNull", nullptr), true);
  EXPECT_EQ(probe->CallStatic<bool>("isNull", Object{}), true);
  EXPECT_EQ(probe->CallStatic<bool>("isNull", "x"), false);
  // Asked as text, a null String reads as empty; asked as an object it is the null Object.
  EXPECT_EQ(probe->CallStatic<std::string>("nullString"), "");
  auto asObject = probe->CallStatic<Object>("nullString");
  // The optional is filled although the result is null, since a null result is not a failed call.
  ASSERT_TRUE(asObject);
  EXPECT_TRUE(asObject->IsNull());
}

struct OverloadCase {
  const char* name;
  // A std::function and not a plain function pointer, because the object case captures counter.
  std::function<std::optional<std::string>(const Class&)> call;
  const char* chosen;
};

// The argument's C++ type alone has to select the Java overload. The text case matters most: a
// string literal is a pointer, which C++ would readily convert to bool.
TEST_F(BridgeCalls, OverloadsAreChosenByArgumentKind) {
  // Captured by reference in the table below, so it has to outlive the calls in the loop.
  const Object counter = *probe->CallStatic<Object>("counter", "c");
  const OverloadCase cases[] = {
      {"int", [](const Class& c) { return c.CallStatic<std::string>("pick", 3); }, "int"},
      {"bool", [](const Class& c) { return c.CallStatic<std::string>("pick", false); }, "boolean"},
      {"text", [](const Class& c) { return c.CallStatic<std::string>("pick", "s"); }, "String"},
      {"object", [&](const Class& c) { return c.CallStatic<std::string>("pick", counter); }, "Object"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.call(*probe), c.chosen) << c.name;
}

TEST_F(BridgeCalls, StaticFields) {
  EXPECT_EQ(probe->GetStatic<bool>("flag"), true);
  EXPECT_EQ(probe->GetStatic<std::int32_t>("answer"), 42);
  EXPECT_EQ(probe->GetStatic<std::string>("greeting"), "안녕하세요, café");
  EXPECT_EQ(probe->GetStatic<StringArray>("colours"), (StringArray{"red", "초록"}));
  auto nothing = probe->GetStatic<Object>("nothing");
  ASSERT_TRUE(nothing);
  EXPECT_TRUE(nothing->IsNull());

  auto player = Class::Find(engine::java::kPlayerClass);
  ASSERT_TRUE(player);
  auto activity = player->GetStatic<Object>("currentActivity");
  ASSERT_TRUE(activity && *activity);
  EXPECT_EQ(activity->ClassName(), "com.twinorbs.player.GameActivity");
}

struct TextCase {
  const char* name;
  // A std::string, so that a zero byte inside counts as text and does not end it.
  std::string utf8;
  const char* codePoints;  // as Java counts them
  // Counted in 16-bit units, as Java's length does. A character above FFFF takes two, so 1F48E is
  // one code point of length 2.
  int utf16Length;
};

// Text must arrive in Java as the characters it is, and come back byte for byte.
TEST_F(BridgeCalls, TextIsRealUtf8BothWays) {
  // The last two cases are where JNI's modified UTF-8 differs from the real one: it writes a zero
  // as two bytes and a character beyond FFFF as two three-byte halves. The explicit length 3 keeps
  // the text from ending at its zero byte.
  const TextCase cases[] = {
      {"korean", "광고 없음", "AD11 ACE0 20 C5C6 C74C", 5},
      {"accents", "Crème brûlée", "43 72 E8 6D 65 20 62 72 FB 6C E9 65", 12},
      {"beyond_bmp", "💎", "1F48E", 2},
      {"nul_inside", std::string("a\0b", 3), "61 0 62", 3},
  };
  // Each direction is checked apart. codePoints and utf16Length show what arrived in Java, and
  // fromCodePoints builds the text there from plain ASCII, so only the way back is tested. echo
  // alone could pass with two mistakes that cancel out.
  for (const auto& c : cases) {
    EXPECT_EQ(probe->CallStatic<std::string>("codePoints", c.utf8), c.codePoints) << c.name;
    EXPECT_EQ(probe->CallStatic<std::int32_t>("utf16Length", c.utf8), c.utf16Length) << c.name;
    EXPECT_EQ(probe->CallStatic<std::string>("echo", c.utf8), c.utf8) << c.name;
    EXPECT_EQ(probe->CallStatic<std::string>("fromCodePoints", c.codePoints), c.utf8) << c.name;
  }
  EXPECT_TRUE(log.Matching("not valid UTF-8").empty());
}

TEST_F(BridgeCalls, MalformedTextIsRepairedWithOneLogLine) {
  // The byte FF cannot occur in UTF-8. It is replaced by U+FFFD, the bytes EF BF BD, and the text
  // after it is kept.
  EXPECT_EQ(probe->CallStatic<std::string>("echo",
                                           "\xFF"
                                           "ok"),
            "\xEF\xBF\xBDok");
  EXPECT_EQ(log.Matching("is not valid UTF-8").size(), 1u);
}

struct FailureCase {
  const char* name;
  std::function<bool(const Class& probe)> fails;  // true when the call reported failure
  const char* logged;
};

TEST_F(BridgeCalls, FailuresAreOneLogLineAndLeaveTheBridgeWorking) {
  // The expected signatures are put together from the C++ call: the requested result type and the
  // kinds of the arguments. That is why asking echo for an int reads as a missing method and not
  // as a bad conversion. An instance method or field is likewise not found when asked for as a
  // static one.
  const FailureCase cases[] = {
      {"missing_class", [](const Class&) { return !Class::Find("com.twinorbs.probe.Missing"); },
       "finding class com.twinorbs.probe.Missing threw java.lang.NoClassDefFoundError"},
      {"missing_method", [](const Class& p) { return !p.CallStatic<std::int32_t>("nope"); },
       "no public method static int com.twinorbs.probe.Probe.nope()"},
      {"wrong_arity", [](const Class& p) { return !p.CallStatic<std::int32_t>("add", 1); },
       "no public method static int com.twinorbs.probe.Probe.add(int)"},
      {"wrong_argument_kind", [](const Class& p) { return !p.CallStatic<bool>("isEven", "4"); },
       "no public method static boolean com.twinorbs.probe.Probe.isEven(String)"},
      {"wrong_result_kind", [](const Class& p) { return !p.CallStatic<std::int32_t>("echo", "x"); },
       "no public method static int com.twinorbs.probe.Probe.echo(String)"},
      {"instance_method_as_static",
       [](const Class&) { return !Class::Find("com.twinorbs.probe.Counter")->CallStatic<std::int32_t>("value"); },
       "no public method static int com.twinorbs.probe.Counter.value()"},
      {"java_exception", [](const Class& p) { return !p.CallStatic("fail", "boom"); },
       "calling com.twinorbs.probe.Probe.fail threw java.lang.IllegalStateException: boom"},
      {"missing_field", [](const Class& p) { return !p.GetStatic<std::int32_t>("missing"); },
       "threw java.lang.NoSuchFieldException: missing"},
      {"field_of_other_kind", [](const Class& p) { return !p.GetStatic<std::int32_t>("greeting"); },
       "no public static field int com.twinorbs.probe.Probe.greeting"},
      {"instance_field", [](const Class& p) { return !p.GetStatic<std::int32_t>("instanceField"); },
       "no public static field int com.twinorbs.probe.Probe.instanceField"},
      {"null_object", [](const Class&) { return !Object{}.Call<std::int32_t>("value"); },
       "calling value on a null object"},
  };
  for (const auto& c : cases) {
    // SetUp and the earlier cases may have logged; the check below wants exactly one line, from
    // this case.
    log.Clear();
    EXPECT_TRUE(c.fails(*probe)) << c.name;
    EXPECT_THAT(log.lines(), ElementsAre(HasSubstr(c.logged))) << c.name;
    // No exception was left pending: the next call works.
    EXPECT_EQ(probe->CallStatic<std::int32_t>("add", 1, 2), 3) << c.name;
  }
}

TEST_F(BridgeCalls, OwnThreadsAreAttachedForTheirLifeOnly) {
  std::vector<std::string> namesInside;
  // The worker calls into Java without any setup of its own, so the bridge has to attach it.
  std::thread worker([&] {
    EXPECT_EQ(probe->CallStatic<std::int32_t>("add", 20, 22), 42);
    // Taken while the worker is still running, as its name should be gone from the list once it
    // has ended.
    namesInside = probe->CallStatic<StringArray>("threadNames").value_or(StringArray{});
  });
  // Join first: it makes namesInside safe to read here and guarantees that the worker has ended
  // before the list is taken again.
  worker.join();
  std::string ours;
  for (const auto& n : namesInside)
    if (n.rfind("twinorbs-native-", 0) == 0) ours = n;
  ASSERT_FALSE(ours.empty()) << "the worker was not attached under our name";
  EXPECT_THAT(probe->CallStatic<StringArray>("threadNames").value(), Not(Contains(ours)));
}

TEST_F(BridgeCalls, SettingsCannotChangeOnceRunning) {
  // The JVM already runs, since SetUp needed it, so the new settings are turned down with one log
  // line and the bridge carries on.
  engine::java::Configure(engine::java::Settings{});
  EXPECT_EQ(log.Matching("can only change before its first use").size(), 1u);
  EXPECT_TRUE(engine::java::Available());
}

}  // namespace
