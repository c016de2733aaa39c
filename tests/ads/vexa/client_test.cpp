// The Vexa client against the SDK's Java side, over the real bridge.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "ads/vexa/ClientAOS.h"
#include "ads/vexa/ClientDummy.h"
#include "ads/vexa/VexaClient.h"
#include "ads/vexa/reports.h"
#include "platform/javabridge.h"
#include "platform/jni/jvm_test_env.h"

namespace {

namespace java = engine::java;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The SDK's own controls, which the game's client never uses.
struct Sdk {
  // This is looked up when the fixture object is constructed, which is before SetUp runs, so the
  // bridge has to be usable by then.
  java::Class cls = *java::Class::Find(ClientAOS::kSdkClass);
  // The tests use fill 100 with fail 0 where every load must succeed. Times are in milliseconds: a
  // showMs of 60000 reaches the presenter as 60 seconds.
  void Profile(int seed, int fill, int fail, int readyMs, int showMs) const {
    ASSERT_TRUE(cls.CallStatic("setProfile", seed, fill, fail, readyMs, showMs));
  }
  // The calls the SDK has received, as text in order of arrival, such as "readyAd 0 banner-1".
  java::StringArray Calls() const { return cls.CallStatic<java::StringArray>("calls").value(); }
  void Reward(const std::string& text, int count) const { cls.CallStatic("setReward", text, count); }
  void Presenter(const java::Object& p) const { cls.CallStatic("setPresenter", p); }
  // Plays the part of the player closing the ad. Unlike the other controls, this one is called on
  // the SDK's instance and not on the class.
  void CloseAd(int product) const { cls.CallStatic<java::Object>("getInstance")->Call("closeAd", product); }
};

// The client and the SDK's controls are both shared between tests, so SetUp puts them back to a
// known state before each one. Tests then drive the client and wait for reports, which arrive on
// another thread.
class VexaClientTest : public testjvm::JvmTest {
 protected:
  void SetUp() override {
    JvmTest::SetUp();
    // Drops a client left by an earlier test, so that BuildClient creates a new one.
    VexaClient::Release();
    sdk.Profile(7, 100, 0, 5, 30);
    // An empty object takes the presenter away. Ads then end by themselves instead of waiting for
    // someone to close them.
    sdk.Presenter(java::Object{});
    sdk.Reward("Vexa Point", 10);
    // Comes last, so that the record starts empty for the test.
    sdk.cls.CallStatic("clearCalls");
  }
  void TearDown() override {
    sdk.Profile(7, 100, 0, 5, 30);  // drops whatever the SDK still had queued
    // Released after the SDK's queue has been dropped, so no late report is still on its way to
    // this client, and before the base class tears down.
    VexaClient::Release();
    JvmTest::TearDown();
  }
  // A fresh client that has been initialised, with every report written down.
  Client& Initialised() {
    // The listener is attached before Init, because the answer comes from another thread and could
    // otherwise arrive before anyone is listening.
    Client& c = *VexaClient::BuildClient();
    reports->Listen(c);
    c.Init("banner-1", "interstitial-1", "video-1");
    EXPECT_TRUE(reports->WaitFor("OnInit : True : Vexa initialized"));
    return c;
  }
  Sdk sdk;
  std::shared_ptr<Reports> reports = std::make_shared<Reports>();
};

// The second BuildClient must return the existing object. A single "Client AOS" line in the log
// confirms that only one was constructed.
TEST_F(VexaClientTest, BuildClientTwiceGivesOneObject) {
  EXPECT_EQ(VexaClient::getClient(), nullptr);
  Client* first = VexaClient::BuildClient();
  // Checks that the real Android client was built and not the dummy.
  ASSERT_NE(dynamic_cast<ClientAOS*>(first), nullptr);
  EXPECT_EQ(VexaClient::BuildClient(), first);
  EXPECT_EQ(VexaClient::getClient(), first);
  EXPECT_THAT(log.lines(), ElementsAre("Client AOS"));
}

// A repeated Init must not reach the SDK at all: the call record holds one init with the first
// ids, and one report came back.
TEST_F(VexaClientTest, InitTwiceSendsTheFirstIdsOnly) {
  Client& c = Initialised();
  c.Init("banner-2", "interstitial-2", "video-2");
  c.ReadyAd(Product::BANNER, "banner-1");  // a later call, so the second init would be before it
  ASSERT_TRUE(reports->WaitFor("OnReady : 0 : True : Ad ready"));
  EXPECT_THAT(sdk.Calls(),
              ElementsAre("init GameActivity[Twin Orbs] [banner-1, interstitial-1, video-1]", "readyAd 0 banner-1"));
  const auto heard = reports->lines();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "OnInit : True : Vexa initialized"), 1);
}

struct ServerCase {
  // sent is the call as the SDK records it, and reported is what GetServer returns afterwards.
  // They differ for CHANGE, which sends -1 and ends on a real server.
  Server server;
  const char* sent;
  int reported;
};

// The rows share one client and their order matters: CHANGE moves on from the current server, so
// its expected 1 depends on the TEST row just before it.
TEST_F(VexaClientTest, SetServerSendsTheServerAsOneInt) {
  Client& c = *VexaClient::BuildClient();
  const ServerCase cases[] = {
      {Server::TEST, "setServer 3", 3}, {Server::STAGE, "setServer 1", 1},   {Server::PRODUCT, "setServer 2", 2},
      {Server::TEST, "setServer 3", 3}, {Server::CHANGE, "setServer -1", 1},  // the SDK moves on from TEST to STAGE
  };
  // The record is cleared for every row, so exactly one call may follow.
  for (const auto& s : cases) {
    sdk.cls.CallStatic("clearCalls");
    // The extra arguments have mixed types on purpose. None of them may show up in the recorded
    // call.
    c.SetServer(s.server, {std::any(std::string("ignored")), std::any(5), std::any(2.5)});
    EXPECT_THAT(sdk.Calls(), ElementsAre(s.sent));
    EXPECT_EQ(c.GetServer(), s.reported) << s.sent;
  }
}

// Follows a video from ready to shown, rewarded, closed and ready again, with the close callback
// calling back into the client from the SDK's thread.
TEST_F(VexaClientTest, RewardReachesTheCallbackUnchangedOnTheSdkThread) {
  // The text mixes characters of two, three and four bytes in UTF-8. The gem also needs a
  // surrogate pair in a Java string, so a careless conversion anywhere on the bridge would change
  // it.
  sdk.Reward("보상 💎 crème", 7);
  Client& c = Initialised();
  // The mediation answers a close by preparing the same product again, from inside the report.
  c.callbackClose = [&c](int p, const std::string& medID) { c.ReadyAd(static_cast<Product>(p), medID); };
  c.ReadyAd(Product::VIDEO, "video-1");
  ASSERT_TRUE(reports->WaitFor("OnReady : 2 : True : Ad ready"));
  ASSERT_TRUE(c.IsReadyAd(Product::VIDEO));
  // Without this, the later wait for the same OnReady line would be met at once by the first
  // preparation.
  reports->Clear();
  c.CreateAd(Product::VIDEO);
  // Showing uses up the prepared ad, so the product has to be made ready again before the next
  // show.
  EXPECT_FALSE(c.IsReadyAd(Product::VIDEO));
  ASSERT_TRUE(reports->WaitFor("OnReward : 2 : 보상 💎 crème : 7"));
  // Prepared again with the medID of the close report.
  ASSERT_TRUE(reports->WaitFor("OnReady : 2 : True : Ad ready"));
  // There is no OnClose line because the callback set above took the place of the recorder's.
  EXPECT_THAT(reports->lines(), ElementsAre("OnCreate : 2 : True : Ad shown", "OnSuccess : 2 : createAd : Vexa",
                                            "OnReward : 2 : 보상 💎 crème : 7", "OnReady : 2 : True : Ad ready"));
  // The id is the one from the close report and not the "video-1" of the first request, which
  // proves that this call came from the callback.
  EXPECT_THAT(sdk.Calls(), Contains("readyAd 2 vexa-2-1"));
  // No report may run on the test's own thread, so code in a callback must expect to run beside
  // the game's.
  for (auto id : reports->threads()) EXPECT_NE(id, std::this_thread::get_id());
}

// Works in two halves: first a show without a success callback, which must leave neither a report
// nor a log line, then the same show with one, to prove that the SDK does send it.
TEST_F(VexaClientTest, SuccessWithNoCallbackHasNoEffect) {
  Client& c = *VexaClient::BuildClient();
  reports->Listen(c, /*withSuccess=*/false);
  c.Init("banner-1", "interstitial-1", "video-1");
  c.ReadyAd(Product::BANNER, "banner-1");
  ASSERT_TRUE(reports->WaitFor("OnReady : 0 : True : Ad ready"));
  c.CreateAd(Product::BANNER);  // the SDK reports create, then success
  c.RemoveBanner();             // and then close
  ASSERT_TRUE(reports->WaitFor("OnClose : 0 : vexa-0-1"));
  EXPECT_THAT(reports->lines(), ElementsAre("OnInit : True : Vexa initialized", "OnReady : 0 : True : Ad ready",
                                            "OnCreate : 0 : True : Banner shown", "OnClose : 0 : vexa-0-1"));
  // Still just the line from construction: the report without a listener was dropped silently.
  EXPECT_THAT(log.lines(), ElementsAre("Client AOS"));

  // The success report was really sent: with a callback, it is heard.
  reports->Listen(c);
  c.ReadyAd(Product::BANNER, "vexa-0-1");
  // The list was not cleared, so one such line is already in it. The 2 makes the wait hold out for
  // the second.
  ASSERT_TRUE(reports->WaitFor("OnReady : 0 : True : Ad ready", 2));
  c.CreateAd(Product::BANNER);
  EXPECT_TRUE(reports->WaitFor("OnSuccess : 0 : createAd : Vexa"));
}

// Runs the same twelve requests twice with one seed and compares the whole lists of reports, which
// only works if the requests never overlap.
TEST_F(VexaClientTest, SameSeedGivesTheSameReports) {
  Client& c = Initialised();
  auto run = [&](int seed) {
    // Setting the profile again restarts the sequence from the seed, so both runs begin from the
    // same point.
    sdk.Profile(seed, 50, 20, 1, 30);
    reports->Clear();
    std::vector<std::string> outcomes;
    for (int i = 1; i <= 12; ++i) {
      c.ReadyAd(Product::INTERSTITIAL, "interstitial-1");
      // Each request gives exactly one report, so after request i the list must hold i lines.
      // Waiting for that before the next request keeps the order fixed.
      const auto heard = [&] { return reports->lines().size() == static_cast<std::size_t>(i); };
      // Up to 1000 waits of 5 ms, about five seconds per request, before the test reports a
      // missing answer.
      for (int wait = 0; wait < 1000 && !heard(); ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      EXPECT_TRUE(heard());
    }
    return reports->lines();
  };
  const auto first = run(11);
  EXPECT_EQ(run(11), first);
  // The profile's three outcomes all occur for this seed, so the sameness says something.
  EXPECT_THAT(first, Contains("OnReady : 1 : True : Ad ready"));
  EXPECT_THAT(first, Contains("OnReady : 1 : False : Network error"));
  EXPECT_THAT(first, Contains("OnError : 1 : readyAd : No fill"));
}

// Stands in for the game's ad overlay: writes down what the SDK asks it to draw.
class RecordingPresenter : public java::ProxyHandler {
 public:
  // Joins the method name and its arguments with spaces, so showAd with 2, "Vexa" and 60 becomes
  // "showAd 2 Vexa 60". Arguments other than ints and strings leave no trace in the line.
  java::Value Invoke(std::string_view method, std::span<const java::Value> args) override {
    std::string line(method);
    for (const auto& a : args) {
      if (auto* i = std::get_if<std::int32_t>(&a)) line += " " + std::to_string(*i);
      if (auto* s = std::get_if<std::string>(&a)) line += " " + *s;
    }
    // Locked for the append alone: the SDK may call in while the test is reading the list.
    std::lock_guard lock(mutex);
    calls.push_back(line);
    return {};
  }
  // Returns a copy made under the lock, so the caller can examine it while further calls arrive.
  std::vector<std::string> Calls() {
    std::lock_guard lock(mutex);
    return calls;
  }
  // Guards calls.
  std::mutex mutex;
  std::vector<std::string> calls;
};

// With a presenter set, the SDK hands over the drawing and leaves the closing to the player. The
// test covers a video closed too early and a banner moved while it is up.
TEST_F(VexaClientTest, APresenterDrawsTheAdsAndThePlayerClosesThem) {
  auto presenter = std::make_shared<RecordingPresenter>();
  sdk.Presenter(*java::MakeProxy("com.tolvic.aos_vexa_sdk.AdPresenter", presenter));
  // A minute is far longer than the test takes, so the video cannot finish before it is closed.
  sdk.Profile(3, 100, 0, 1, 60000);
  Client& c = Initialised();

  c.ReadyAd(Product::VIDEO, "video-1");
  ASSERT_TRUE(reports->WaitFor("OnReady : 2 : True : Ad ready"));
  c.CreateAd(Product::VIDEO);
  ASSERT_TRUE(reports->WaitFor("OnCreate : 2 : True : Ad shown"));
  EXPECT_THAT(presenter->Calls(), ElementsAre("showAd 2 Vexa 60"));
  sdk.CloseAd(2);  // before the countdown ran out: no reward
  ASSERT_TRUE(reports->WaitFor("OnClose : 2 : vexa-2-1"));
  // The reward is reported before the close, so once OnClose has been heard a reward would already
  // be in the list.
  EXPECT_THAT(reports->lines(), Not(Contains(HasSubstr("OnReward"))));

  // Set before any banner exists, so nothing is drawn yet; the value is used when the banner is
  // shown, as "showBanner 1".
  c.SetBannerGravity(BannerMode::TOP);
  c.ReadyAd(Product::BANNER, "banner-1");
  ASSERT_TRUE(reports->WaitFor("OnReady : 0 : True : Ad ready"));
  c.CreateAd(Product::BANNER);
  // Moving a visible banner sends showBanner again with the new place, with no hideBanner in
  // between.
  c.SetBannerGravity(BannerMode::SOFT_KEY);
  c.RemoveBanner();
  ASSERT_TRUE(reports->WaitFor("OnClose : 0 : vexa-0-1"));
  EXPECT_THAT(presenter->Calls(), ElementsAre("showAd 2 Vexa 60", "showBanner 1", "showBanner 2", "hideBanner"));
  sdk.Presenter(java::Object{});
}

// The counterpart of the early close: the same steps, but with the countdown already over when the
// player closes.
TEST_F(VexaClientTest, AWatchedVideoPaysOutWhenThePlayerCloses) {
  auto presenter = std::make_shared<RecordingPresenter>();
  sdk.Presenter(*java::MakeProxy("com.tolvic.aos_vexa_sdk.AdPresenter", presenter));
  // A show time of 0 makes the ad count as watched from the start, so the test has no countdown to
  // wait for.
  sdk.Profile(3, 100, 0, 1, 0);
  Client& c = Initialised();
  c.ReadyAd(Product::VIDEO, "video-1");
  ASSERT_TRUE(reports->WaitFor("OnReady : 2 : True : Ad ready"));
  c.CreateAd(Product::VIDEO);
  ASSERT_TRUE(reports->WaitFor("OnCreate : 2 : True : Ad shown"));
  sdk.CloseAd(2);
  ASSERT_TRUE(reports->WaitFor("OnClose : 2 : vexa-2-1"));
  // The name and amount are the ones given to setReward in SetUp.
  EXPECT_THAT(reports->lines(), Contains("OnReward : 2 : Vexa Point : 10"));
  sdk.Presenter(java::Object{});
}

// Showing an ad that was never prepared must come back as an error report. The point window needs
// no ReadyAd and opens directly.
TEST_F(VexaClientTest, ShowingWhatIsNotReadyIsAnError) {
  Client& c = Initialised();
  EXPECT_FALSE(c.IsReadyAd(Product::INTERSTITIAL));
  c.CreateAd(Product::INTERSTITIAL);
  EXPECT_TRUE(reports->WaitFor("OnError : 1 : createAd : No ad ready"));
  c.CreatePointWindow();  // always there: opens, then closes by itself without a presenter
  EXPECT_TRUE(reports->WaitFor("OnCreate : 3 : True : Point window"));
  EXPECT_TRUE(reports->WaitFor("OnClose : 3 : vexa-3-1"));
}

// Calls the whole client interface on the dummy and checks both ends: nothing recorded by the SDK
// and nothing heard by the listener.
TEST_F(VexaClientTest, ClientDummyNeverReachesTheSdk) {
  ClientDummy dummy;
  // All callbacks are set, so silence at the end means that the dummy sent nothing, not that
  // nobody was listening.
  reports->Listen(dummy);
  dummy.Init("b", "i", "v");
  for (Product p : {Product::BANNER, Product::INTERSTITIAL, Product::VIDEO, Product::POINT}) {
    dummy.ReadyAd(p, "id");
    EXPECT_FALSE(dummy.IsReadyAd(p));
    dummy.CreateAd(p);
  }
  dummy.SetBannerGravity(BannerMode::TOP);
  dummy.RemoveBanner();
  dummy.CreatePointWindow();
  dummy.SetServer(Server::TEST, {});
  // The dummy has no server to name and answers -1, even right after SetServer.
  EXPECT_EQ(dummy.GetServer(), -1);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // what the SDK would need to answer
  EXPECT_THAT(sdk.Calls(), IsEmpty());
  EXPECT_THAT(reports->lines(), IsEmpty());
}

}  // namespace
