/*
 * Saves and loads the ad ids through real files in a temporary folder and checks both the ids and
 * the log. The fixture names the folder after the test and captures the log for the test's whole
 * life, so a test that expects silence covers saving as well as loading. Bad input has to give
 * empty ids and one log line.
 */
#include "ads/vexa/VexaObject.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/jni/jvm_test_env.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class VexaObjectFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    base = std::filesystem::temp_directory_path() /
           ("vexa-object-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run that never reached TearDown may have left. The folder is not created here,
    // so a test starts without one.
    std::filesystem::remove_all(base);
  }
  void TearDown() override { std::filesystem::remove_all(base); }
  void Write(const std::string& text) {
    std::filesystem::create_directories((base / VexaObject::DATA_PATH).parent_path());
    std::ofstream(base / VexaObject::DATA_PATH) << text;
  }
  std::filesystem::path base;
  testjvm::LogCapture log;
};

TEST_F(VexaObjectFiles, SavesAtTheAssetPathAndLoadsBack) {
  VexaObject ids;
  ids.aos_banner_id = "2f1c7a5e-0000-4000-8000-000000000001";
  ids.aos_interstitial_id = "2f1c7a5e-0000-4000-8000-000000000002";
  ids.aos_video_id = "2f1c7a5e-0000-4000-8000-000000000003";
  ids.ios_banner_id = "배너";
  ids.ios_interstitial_id = "";
  ids.ios_video_id = "vidéo";
  ASSERT_TRUE(ids.Save(base));

  // Spelled out instead of taken from DATA_PATH, so a change of that constant fails here.
  std::ifstream file(base / "Assets" / "Resources" / "VexaData.asset");
  ASSERT_TRUE(file);
  // ordered_json keeps the keys in file order; plain json would sort them, and the check below
  // would pass for any order.
  const auto json = nlohmann::ordered_json::parse(file);
  std::vector<std::string> keys;
  for (auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_THAT(keys, ElementsAre("aos_banner_id", "aos_interstitial_id", "aos_video_id", "ios_banner_id",
                                "ios_interstitial_id", "ios_video_id"));
  EXPECT_EQ(VexaObject::Load(base), ids);
  EXPECT_THAT(log.lines(), IsEmpty());
}

struct BadFile {
  const char* name;
  const char* text;  // nullptr: no file at all
  const char* logged;
  const char* banner;  // aos_banner_id after loading
};

TEST_F(VexaObjectFiles, BadFilesGiveOneLineAndEmptyIds) {
  const BadFile cases[] = {
      {"missing", nullptr, "cannot read", ""},
      {"not_json", "aos_banner_id = x", "is not a JSON object", ""},
      {"array", "[\"a\", \"b\"]", "is not a JSON object", ""},
      {"field_not_text", R"({"aos_banner_id": "b", "aos_video_id": 12})", "aos_video_id is not text; left empty", "b"},
  };
  for (const auto& c : cases) {
    // Each case starts without a file, and a null text leaves it that way.
    std::filesystem::remove_all(base);
    log.Clear();
    if (c.text) Write(c.text);
    const VexaObject loaded = VexaObject::Load(base);
    EXPECT_EQ(loaded.aos_banner_id, c.banner) << c.name;
    // In field_not_text the number 12 costs only its own field: the banner id "b" is still loaded.
    EXPECT_EQ(loaded.aos_video_id, "") << c.name;
    EXPECT_THAT(log.lines(), ElementsAre(HasSubstr(c.logged))) << c.name;
  }
}

TEST_F(VexaObjectFiles, UnknownFieldsAreIgnored) {
  Write(R"({"aos_video_id": "v", "comment": 3})");
  EXPECT_EQ(VexaObject::Load(base).aos_video_id, "v");
  EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(VexaObjectFiles, SaveThatCannotWriteSaysSo) {
  std::filesystem::create_directories(base);
  // A plain file named Assets keeps the folders below it from being created, whatever rights the
  // user has.
  std::ofstream(base / "Assets") << "a file where the folder should be";
  EXPECT_FALSE(VexaObject{}.Save(base));
  EXPECT_THAT(log.lines(), ElementsAre(HasSubstr("VexaObject: cannot write")));
}

}  // namespace
