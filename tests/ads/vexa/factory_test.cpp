// Without a working JVM the game still gets a client: ClientDummy, with one log line; a
// client of the SDK whose bridge calls fail has no ad ready. Each
// case runs in a process of its own, whose first JVM start it decides.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ads/vexa/ClientAOS.h"
#include "ads/vexa/ClientDummy.h"
#include "ads/vexa/VexaClient.h"
#include "platform/engine.h"
#include "platform/jni/jvm_test_env.h"
#include "support/table_rows.h"

namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

struct NoJavaCase {
  const char* label;
  void (*change)(engine::java::Settings&);
};

[[noreturn]] void BuildWithout(const NoJavaCase& c) {
  engine::SetLogToStderr(true);
  engine::java::Settings s = testjvm::CheckedSettings();
  c.change(s);
  engine::java::Configure(s);
  Client* client = VexaClient::BuildClient();
  const bool dummy = dynamic_cast<ClientDummy*>(client) != nullptr;
  std::_Exit(dummy && VexaClient::BuildClient() == client && client->GetServer() == -1 ? 0 : 1);
}

class VexaFactory : public ::testing::TestWithParam<NoJavaCase> {};

TEST_P(VexaFactory, BuildsClientDummyWhenThereIsNoJava) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(BuildWithout(GetParam()), ::testing::ExitedWithCode(0),
              AllOf(HasSubstr("Vexa: no Java; using ClientDummy\n"), Not(HasSubstr("Client AOS"))));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VexaFactory,
    ::testing::Values(NoJavaCase{"no_java_option", [](engine::java::Settings& s) { s.enabled = false; }},
                      NoJavaCase{"jvm_does_not_start",
                                 [](engine::java::Settings& s) { s.extraOptions.push_back("-Xno-such-option"); }}),
    test::ByLabel());

// A client built while the bridge fails (its class path lacks our Java library, so the JVM
// does not come up): every call fails, and no ad counts as ready, so the rotation goes on
// to the other networks.
[[noreturn]] void AskWithoutTheSdk() {
  engine::SetLogToStderr(true);
  engine::java::Settings s = testjvm::CheckedSettings();
  s.classPath = {std::filesystem::temp_directory_path().string()};  // a folder with no classes
  engine::java::Configure(s);
  auto client = std::make_shared<ClientAOS>();
  bool anyReady = false;
  for (Product p : {Product::BANNER, Product::INTERSTITIAL, Product::VIDEO, Product::POINT})
    anyReady = anyReady || client->IsReadyAd(p);
  std::_Exit(!anyReady && client->GetServer() == -1 ? 0 : 1);
}

TEST(VexaClientWithoutItsSdk, NoAdIsReadyWhenTheBridgeCallsFail) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(AskWithoutTheSdk(), ::testing::ExitedWithCode(0), HasSubstr("calling isReadyAd failed"));
}

}  // namespace
