// Java interfaces implemented in C++: calls from Java on the calling thread and on Java's
// own threads, typed arguments and answers, identity methods and release.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/javabridge.h"
#include "platform/jni/jvm_test_env.h"

namespace {

using engine::java::Class;
using engine::java::MakeProxy;
using engine::java::Object;
using engine::java::ProxyHandler;
using engine::java::StringArray;
using engine::java::Value;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Every proxy in these tests but the refused ones implements this interface. The identity text and
// the expected log lines spell the name out again, so a rename has to reach them too.
constexpr const char* kSink = "com.twinorbs.probe.Sink";

// Answers the probe's Sink the way a well-behaved implementation would, and writes down
// what it was asked and on which thread.
class RecordingSink : public ProxyHandler {
 public:
  // Each call is written down first and answered after, so a call whose arguments have the wrong
  // type still leaves its trace before std::get throws. The method name alone picks the answer:
  // "take" and names not listed here fall through to the empty Value at the end.
  Value Invoke(std::string_view method, std::span<const Value> args) override {
    std::lock_guard lock(mutex);
    methods.emplace_back(method);
    threads.push_back(std::this_thread::get_id());
    // Copied, because the span only views arguments that belong to the caller, and the tests read
    // them after the call has returned.
    if (method == "take") taken.assign(args.begin(), args.end());
    if (method == "twice") return std::get<std::int32_t>(args[0]) * 2;
    if (method == "accepts") return std::get<std::string>(args[0]) == "yes";
    if (method == "name") return std::string("싱크 é");
    if (method == "parts") return StringArray{"p", "큐"};
    return Value{};
  }
  // Guards the three lists below while Invoke runs, on whichever thread Java calls it. The tests
  // read them without the lock, once the Java call that led to Invoke is over.
  std::mutex mutex;
  std::vector<std::string> methods;
  std::vector<std::thread::id> threads;
  std::vector<Value> taken;
};

class Proxies : public testjvm::JvmTest {
 protected:
  void SetUp() override {
    JvmTest::SetUp();
    probe.emplace(*Class::Find("com.twinorbs.probe.Probe"));
  }
  // Optional because the fixture is constructed before SetUp() has run, and the class can only be
  // looked up there.
  std::optional<Class> probe;
};

// What the probe makes of RecordingSink's answers: 42 is "twice" of 21, true means "accepts" was
// asked with "yes", and the last two are "name" and the two "parts" joined by a comma.
const char* kAnswers = "42 / true / 싱크 é / p,큐";

// Checks the five arguments of "take" for both value and C++ type: std::get throws if Java's value
// arrived as another alternative. The empty string inside the array must survive as an element,
// and the last argument must arrive as the empty alternative.
void ExpectTakenArguments(const std::vector<Value>& taken) {
  ASSERT_EQ(taken.size(), 5u);
  EXPECT_EQ(std::get<bool>(taken[0]), true);
  EXPECT_EQ(std::get<std::int32_t>(taken[1]), -7);
  EXPECT_EQ(std::get<std::string>(taken[2]), "Crème 브륄레 💎");
  EXPECT_EQ(std::get<StringArray>(taken[3]), (StringArray{"a", "", "초록"}));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(taken[4]));
}

TEST_F(Proxies, CalledOnTheCallingThread) {
  auto handler = std::make_shared<RecordingSink>();
  auto sink = MakeProxy(kSink, handler);
  ASSERT_TRUE(sink);
  EXPECT_EQ(probe->CallStatic<std::string>("useSink", *sink), kAnswers);
  EXPECT_THAT(handler->methods, ElementsAre("take", "twice", "accepts", "name", "parts"));
  for (auto id : handler->threads) EXPECT_EQ(id, std::this_thread::get_id());
  ExpectTakenArguments(handler->taken);
}

// The same answers are expected as on the calling thread, so they must have come back from the
// worker before the probe returns.
TEST_F(Proxies, CalledOnAJavaWorkerThread) {
  auto handler = std::make_shared<RecordingSink>();
  auto sink = MakeProxy(kSink, handler);
  ASSERT_TRUE(sink);
  EXPECT_EQ(probe->CallStatic<std::string>("useSinkOnWorker", *sink), kAnswers);
  // The count is checked first: with no recorded call the loop below would pass without comparing
  // anything.
  ASSERT_EQ(handler->threads.size(), 5u);
  for (auto id : handler->threads) EXPECT_NE(id, std::this_thread::get_id());
  ExpectTakenArguments(handler->taken);
}

// Both proxies share one handler, so whatever tells them apart cannot rest on the handler. The
// text after "#" is left open, and the empty method list shows that none of these questions
// reached Invoke.
TEST_F(Proxies, ObjectMethodsAreAnsweredByIdentity) {
  auto handler = std::make_shared<RecordingSink>();
  auto sink = MakeProxy(kSink, handler);
  auto other = MakeProxy(kSink, handler);
  ASSERT_TRUE(sink && other);
  auto said = probe->CallStatic<std::string>("identity", *sink, *other);
  ASSERT_TRUE(said);
  EXPECT_THAT(*said, ::testing::StartsWith("true false false true NativeProxy[com.twinorbs.probe.Sink#"));
  EXPECT_TRUE(handler->methods.empty());
}

// Answers every call with one fixed value, whatever the method returns.
class FixedAnswer : public ProxyHandler {
 public:
  explicit FixedAnswer(Value v) : answer(std::move(v)) {}
  Value Invoke(std::string_view, std::span<const Value>) override { return answer; }
  Value answer;
};

struct WrongAnswerCase {
  const char* name;
  const char* probeMethod;  // asks the sink once and reports what Java received
  Value answer;
  Value javaSees;
};

// The answer has a type the Java method cannot return, so Java receives the default of its return
// type: 0, false, or null, which the probe reports as the text "null".
TEST_F(Proxies, AnswersOfTheWrongKindBecomeDefaultsWithALogLine) {
  const WrongAnswerCase cases[] = {
      {"int_wanted", "twiceOf", Value{std::string("x")}, Value{0}},
      {"bool_wanted", "acceptsOf", Value{5}, Value{false}},
      {"string_wanted", "nameOf", Value{3}, Value{std::string("null")}},
      {"array_wanted", "partsOf", Value{std::string("p")}, Value{std::string("null")}},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that the match below means exactly one line, logged by this case.
    log.Clear();
    auto sink = MakeProxy(kSink, std::make_shared<FixedAnswer>(c.answer));
    ASSERT_TRUE(sink) << c.name;
    std::optional<Value> seen;
    // Compared as string_view, since == on two const char* would compare addresses. The branches
    // differ in arguments and in the kind asked back; "nameOf" and "partsOf" share the last one.
    if (std::string_view(c.probeMethod) == "twiceOf")
      seen = probe->InvokeStatic(c.probeMethod, engine::java::Kind::Int, {*sink, 4});
    else if (std::string_view(c.probeMethod) == "acceptsOf")
      seen = probe->InvokeStatic(c.probeMethod, engine::java::Kind::Bool, {*sink, std::string("yes")});
    else
      seen = probe->InvokeStatic(c.probeMethod, engine::java::Kind::String, {*sink});
    ASSERT_TRUE(seen) << c.name;
    EXPECT_EQ(*seen, c.javaSees) << c.name;
    EXPECT_THAT(log.lines(), ElementsAre(HasSubstr("com.twinorbs.probe.Sink."))) << c.name;
  }
}

class ThrowingSink : public ProxyHandler {
 public:
  Value Invoke(std::string_view, std::span<const Value>) override { throw std::runtime_error("handler broke"); }
};

// The exception must end before it reaches Java, which sees the int default 0 where a working
// handler would have answered 8. The log line carries both the method name and the exception's
// what().
TEST_F(Proxies, AHandlerExceptionStaysOnTheCppSide) {
  auto sink = MakeProxy(kSink, std::make_shared<ThrowingSink>());
  ASSERT_TRUE(sink);
  EXPECT_EQ(probe->CallStatic<std::int32_t>("twiceOf", *sink, 4), 0);
  EXPECT_THAT(log.lines(),
              ElementsAre(HasSubstr("the C++ handler of com.twinorbs.probe.Sink.twice threw: handler broke")));
}

TEST_F(Proxies, HandlerIsReleasedAfterJavaCollectsTheProxy) {
  auto handler = std::make_shared<RecordingSink>();
  std::weak_ptr<RecordingSink> watch = handler;
  {
    // Moved in, so the test keeps no strong reference of its own, and the block ends the life of
    // the C++ side's proxy object. After that only the Java side can keep the handler alive.
    auto sink = MakeProxy(kSink, std::move(handler));
    ASSERT_TRUE(sink);
    EXPECT_EQ(probe->CallStatic<std::int32_t>("twiceOf", *sink, 5), 10);
  }
  // A collection is requested, not guaranteed, and release may lag behind it. The loop therefore
  // asks again every 20 ms, stops as soon as the handler is gone, and gives up after 20 seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!watch.expired() && std::chrono::steady_clock::now() < deadline) {
    probe->CallStatic("collectGarbage");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(watch.expired()) << "the handler outlived its collected proxy";
}

// One name cannot be found and the other is a class, not an interface. Both must give an empty
// result and a single log line with the reason.
TEST_F(Proxies, RefusedForWhatIsNoInterface) {
  const std::pair<const char*, const char*> cases[] = {
      {"com.twinorbs.probe.NoSuchSink", "java.lang.ClassNotFoundException"},
      {"java.lang.String", "java.lang.String is not an interface"},
  };
  for (const auto& [name, logged] : cases) {
    log.Clear();
    EXPECT_FALSE(MakeProxy(name, std::make_shared<RecordingSink>())) << name;
    EXPECT_THAT(log.lines(), ElementsAre(HasSubstr(logged))) << name;
  }
}

}  // namespace
