// How VexaListener turns the Java listener's calls into IVexa reports: the arguments as the
// bridge delivers them, and calls made on the listener's proxy in the real JVM.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ads/vexa/VexaListener.h"
#include "platform/jni/jvm_test_env.h"

namespace {

namespace java = engine::java;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Writes down each report with its arguments.
class RecordingVexa : public IVexa {
 public:
  void OnInit(bool ok, const std::string& m) override { Add("OnInit", ok, m); }
  void OnSuccess(int p, const std::string& m, const std::string& d) override { Add("OnSuccess", p, m, d); }
  void OnError(int p, const std::string& m, const std::string& d) override { Add("OnError", p, m, d); }
  void OnReady(int p, bool ok, const std::string& m) override { Add("OnReady", p, ok, m); }
  void OnCreate(int p, bool ok, const std::string& m) override { Add("OnCreate", p, ok, m); }
  void OnReward(int p, const std::string& r, int n) override { Add("OnReward", p, r, n); }
  void OnClick(int p) override { Add("OnClick", p); }
  void OnClose(int p, const std::string& id) override { Add("OnClose", p, id); }
  std::vector<std::string> heard;

 private:
  // These overloads let the text show an argument's kind as well as its value: a bool comes out as
  // true or false, not as 1.
  static std::string Text(bool b) { return b ? "true" : "false"; }
  static std::string Text(int i) { return std::to_string(i); }
  // The quotes keep an empty text visible, as in OnCreate 2 false "", and set the text "7" apart
  // from the number 7.
  static std::string Text(const std::string& s) { return '"' + s + '"'; }
  // Folds over the comma operator, which works from left to right, so the texts stand in parameter
  // order: OnReward with 2, r and 7 gives OnReward 2 "r" 7.
  template <class... A>
  void Add(const char* name, const A&... args) {
    std::string line = name;
    ((line += " " + Text(args)), ...);
    heard.push_back(line);
  }
};

struct ReportCase {
  const char* method;
  std::vector<java::Value> args;
  const char* heard;
};

TEST(VexaListener, ForwardsEachReportWithItsArguments) {
  const ReportCase cases[] = {
      {"onInit", {true, std::string("ok")}, "OnInit true \"ok\""},
      {"onSuccess", {0, std::string("m"), std::string("d")}, "OnSuccess 0 \"m\" \"d\""},
      {"onError", {1, std::string("readyAd"), std::string("No fill")}, "OnError 1 \"readyAd\" \"No fill\""},
      {"onReady", {0, true, std::string("준비")}, "OnReady 0 true \"준비\""},
      {"onCreate", {2, false, std::string("")}, "OnCreate 2 false \"\""},
      {"onReward", {2, std::string("보상 💎"), 7}, "OnReward 2 \"보상 💎\" 7"},
      {"onClick", {3}, "OnClick 3"},
      {"onClose", {1, std::string("vexa-1-4")}, "OnClose 1 \"vexa-1-4\""},
      // The product stays a plain int, known or not.
      {"onClick", {-5}, "OnClick -5"},
      // A null String is a legal value: it arrives as empty text.
      {"onInit", {false, java::Value{}}, "OnInit false \"\""},
      {"onSuccess", {0, java::Value{}, java::Value{}}, "OnSuccess 0 \"\" \"\""},
      {"onError", {1, java::Value{}, std::string("No fill")}, "OnError 1 \"\" \"No fill\""},
      {"onReady", {2, true, java::Value{}}, "OnReady 2 true \"\""},
      {"onCreate", {1, true, java::Value{}}, "OnCreate 1 true \"\""},
      {"onReward", {2, java::Value{}, 10}, "OnReward 2 \"\" 10"},
      {"onClose", {1, java::Value{}}, "OnClose 1 \"\""},
  };
  for (const auto& c : cases) {
    auto target = std::make_shared<RecordingVexa>();
    VexaListener listener(target);
    const java::Value answer = listener.Invoke(c.method, c.args);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(answer)) << c.method;
    EXPECT_THAT(target->heard, ElementsAre(c.heard)) << c.method;
  }
}

struct BadCallCase {
  const char* name;
  const char* method;
  std::vector<java::Value> args;
  const char* logged;
};

TEST(VexaListener, DropsCallsThatDoNotMatchTheInterface) {
  const BadCallCase cases[] = {
      {"unknown_method", "onExplode", {1}, "VexaListener: unknown report onExplode; dropped"},
      {"too_few", "onReward", {2, std::string("r")}, "onReward came with arguments that are not (int, String, int)"},
      {"too_many", "onClick", {2, 3}, "onClick came with arguments that are not (int)"},
      {"wrong_kind",
       "onReady",
       {0, 1, std::string("m")},
       "onReady came with arguments that are not (int, boolean, String)"},
      {"null_bool",
       "onInit",
       {java::Value{}, std::string("m")},
       "onInit came with arguments that are not (boolean, String)"},
  };
  for (const auto& c : cases) {
    testjvm::LogCapture log;
    auto target = std::make_shared<RecordingVexa>();
    VexaListener listener(target);
    listener.Invoke(c.method, c.args);
    EXPECT_THAT(target->heard, IsEmpty()) << c.name;
    EXPECT_THAT(log.lines(), ElementsAre(HasSubstr(c.logged))) << c.name;
  }
}

TEST(VexaListener, ReportsForAGoneClientAreDropped) {
  auto target = std::make_shared<RecordingVexa>();
  VexaListener listener(target);
  // The test gives up its own hold on the target before the report comes. Unlike a call with bad
  // arguments, such a late report leaves no log line.
  target.reset();
  testjvm::LogCapture log;
  listener.Invoke("onClick", std::vector<java::Value>{1});
  EXPECT_THAT(log.lines(), IsEmpty());
}

// The SDK may pass null for any String (a banner closed with no medID, a report with no
// message): through the real JVM each report still arrives, its text empty.
class VexaListenerInTheJvm : public testjvm::JvmTest {};

TEST_F(VexaListenerInTheJvm, ReportsWithNullStringsArriveWithEmptyText) {
  const ReportCase cases[] = {
      {"onInit", {true, java::Value{}}, "OnInit true \"\""},
      {"onSuccess", {0, java::Value{}, java::Value{}}, "OnSuccess 0 \"\" \"\""},
      {"onError", {1, java::Value{}, java::Value{}}, "OnError 1 \"\" \"\""},
      {"onReady", {2, true, java::Value{}}, "OnReady 2 true \"\""},
      {"onCreate", {1, false, java::Value{}}, "OnCreate 1 false \"\""},
      {"onReward", {2, java::Value{}, 10}, "OnReward 2 \"\" 10"},
      {"onClose", {1, java::Value{}}, "OnClose 1 \"\""},
      {"onClose", {0, std::string("vexa-0-1")}, "OnClose 0 \"vexa-0-1\""},
  };
  for (const auto& c : cases) {
    auto target = std::make_shared<RecordingVexa>();
    std::optional<java::Object> proxy = VexaListener::Create(target);
    ASSERT_TRUE(proxy) << c.method;
    ASSERT_TRUE(proxy->Invoke(c.method, java::Kind::Void, c.args)) << c.method;
    EXPECT_THAT(target->heard, ElementsAre(c.heard)) << c.method;
  }
  EXPECT_THAT(log.lines(), IsEmpty());
}

}  // namespace
