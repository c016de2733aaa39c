// The menu banner: the source preference that flips and is stored, the guards of
// BannerLoad, and hiding.
#include <gtest/gtest.h>

#include <algorithm>

#include "ad_fixture.h"
#include "shell/UIMain.h"
#include "support/table_rows.h"

namespace {

// One step of a banner story and what should hold after it.
struct BannerStep {
  enum Call { Load, Hide } call;
  const char* source;  // after the call: "vexa", "admob" (requested) or "" (no new banner)
  int stored;          // "bannerRandom" after the call
};

struct BannerCase {
  const char* label;
  std::optional<int> storedBefore;
  bool vexaReady;
  std::vector<BannerStep> steps;
};

void PrintTo(const BannerCase& c, std::ostream* os) { *os << c.label; }

class BannerStory : public ::testing::TestWithParam<BannerCase> {};

TEST_P(BannerStory, AlternatesSourcesAcrossHides) {
  const BannerCase& c = GetParam();
  AdFixture f;
  if (c.storedBefore) f.game.store().SetInt("bannerRandom", *c.storedBefore);
  // The controller read the store when it was made: make a fresh one that reads it now.
  engine::Destroy(f.ads().gameObject());
  f.Frames();
  f.vexa->SetReady(Product::BANNER, c.vexaReady);
  f.ads();
  f.Frames();
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const BannerStep& step = c.steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    f.vexa->ClearCalls();
    auto viewBefore = f.ads().bannerView();
    if (step.call == BannerStep::Load)
      f.ads().BannerLoad();
    else
      f.ads().BannerHide();
    const std::string source = step.source;
    EXPECT_EQ(f.vexa->Called("createAd 0"), source == "vexa");
    EXPECT_EQ(f.ads().bannerView() != viewBefore, source == "admob");
    EXPECT_EQ(f.game.store().GetInt("bannerRandom", -1), step.stored);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BannerStory,
    ::testing::Values(
        BannerCase{"FreshInstallVexaReady",
                   std::nullopt,
                   true,
                   {{BannerStep::Load, "vexa", 1},
                    {BannerStep::Hide, "", 1},
                    {BannerStep::Load, "admob", 0},
                    {BannerStep::Hide, "", 0},
                    {BannerStep::Load, "vexa", 1}}},
        BannerCase{"FreshInstallVexaNotReady",
                   std::nullopt,
                   false,
                   {{BannerStep::Load, "admob", 1}, {BannerStep::Hide, "", 1}, {BannerStep::Load, "admob", 0}}},
        BannerCase{"StoredPreferenceCarriesOver",
                   1,
                   true,
                   {{BannerStep::Load, "admob", 0}, {BannerStep::Hide, "", 0}, {BannerStep::Load, "vexa", 1}}},
        // A second load without a hide: after AdMob it stops before flipping; after Vexa it
        // flips and stores, and stops at the Vexa banner.
        BannerCase{"TwiceAfterAdMob", 1, true, {{BannerStep::Load, "admob", 0}, {BannerStep::Load, "", 0}}},
        BannerCase{"TwiceAfterVexa", std::nullopt, true, {{BannerStep::Load, "vexa", 1}, {BannerStep::Load, "", 0}}}),
    test::ByLabel());

TEST(Banner, HideTakesDownTheVexaBannerAndPreparesTheNext) {
  AdFixture f;
  f.vexa->SetReady(Product::BANNER, true);
  f.ads().BannerLoad();
  f.vexa->ClearCalls();
  f.ads().BannerHide();
  EXPECT_EQ(f.vexa->calls(),
            (std::vector<std::string>{"readyAd 0 5d0c6f3e-2a41-4b8e-9c1f-6a7d2e4b9f01", "removeBanner"}));
  EXPECT_FALSE(f.ads().vexaBannerShowing());
  EXPECT_EQ(f.Logged("AmobBannerHide"), 0);
}

// The Vexa banner closed on the SDK's side (its close reported): back at the title, the
// next request puts a banner up rather than taking the closed one for still shown.
TEST(Banner, AfterTheVexaBannerClosedTheNextRequestPutsABannerUp) {
  AdFixture f;
  f.vexa->SetReady(Product::BANNER, true);
  f.ads().BannerLoad();
  ASSERT_TRUE(f.ads().vexaBannerShowing());
  f.vexa->ReportFromThread([](Client& client) { client.callbackClose(0, "vexa-0-1"); });
  f.vexa->Join();
  f.Frames();
  EXPECT_FALSE(f.ads().vexaBannerShowing());
  // The rotation turns to AdMob for this request; a banner that still counted as shown
  // would stop it before any banner.
  f.ads().BannerLoad();
  ASSERT_NE(f.ads().bannerView(), nullptr);
  f.LetAdsLoad();
  EXPECT_TRUE(f.ads().amobBannerShowing());
  EXPECT_EQ(f.admob->visibleBanner(), f.ads().bannerView());
}

struct LateLoadCase {
  const char* label;
  bool hiddenBeforeLoad;
  bool visible;
};

void PrintTo(const LateLoadCase& c, std::ostream* os) { *os << c.label; }

class AdMobBannerLoad : public ::testing::TestWithParam<LateLoadCase> {};

TEST_P(AdMobBannerLoad, ShowsOnlyWhenStillWanted) {
  const LateLoadCase& c = GetParam();
  AdFixture f;
  f.ads().BannerLoad();  // Vexa not ready: AdMob, at the bottom
  auto view = f.ads().bannerView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->position(), engine::admob::AdPosition::Bottom);
  if (c.hiddenBeforeLoad) f.ads().BannerHide();
  f.LetAdsLoad();
  EXPECT_TRUE(f.ads().amobBannerShowing());
  EXPECT_EQ(f.admob->visibleBanner() == view, c.visible);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdMobBannerLoad,
                         ::testing::Values(LateLoadCase{"Wanted", false, true},
                                           LateLoadCase{"HiddenFirst", true, false}),
                         test::ByLabel());

TEST(Banner, TitlePlayTitleReplacesTheAdMobView) {
  AdFixture f;
  f.game.store().SetInt("bannerRandom", 1);
  f.ads().BannerLoad();
  f.LetAdsLoad();
  auto first = f.ads().bannerView();
  f.ads().BannerHide();
  EXPECT_EQ(f.Logged("AmobBannerHide"), 1);
  EXPECT_EQ(f.admob->visibleBanner(), nullptr);
  f.ads().BannerLoad();
  f.LetAdsLoad();
  EXPECT_NE(f.ads().bannerView(), first);
  EXPECT_EQ(f.admob->visibleBanner(), f.ads().bannerView());
}

TEST(Banner, LoadDuringPlayDoesNothingAtAll) {
  AdFixture f(Networks{}, /*withMainScene=*/true);
  UIMain::Instance()->mSTATE(UIMain::_PLAY);
  f.Frames();
  f.game.log().Clear();
  const int stored = f.game.store().GetInt("bannerRandom", -1);
  f.ads().BannerLoad();
  EXPECT_EQ(f.Logged("BannerLoad"), 0);
  EXPECT_EQ(f.game.store().GetInt("bannerRandom", -1), stored);
}

}  // namespace

namespace {

// Set-up talks to the Vexa client in this order: the banner's place, init with the three
// ids, then a request for each full-screen product that is not ready yet.
TEST(SetUp, CallsTheVexaClientInOrder) {
  const std::string banner = "5d0c6f3e-2a41-4b8e-9c1f-6a7d2e4b9f01";
  const std::string interstitial = "8b3e1a72-4c9d-4f06-a2e5-3d7c9b1f4e02";
  const std::string video = "c41f7d95-6e2b-4a83-b0d4-9e5a2c7f1b03";
  AdFixture f;
  const std::vector<std::string> calls = f.vexa->calls();
  ASSERT_GE(calls.size(), 4u) << ::testing::PrintToString(calls);
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4),
            (std::vector<std::string>{"setBannerGravity 0", "init " + banner + " " + interstitial + " " + video,
                                      "readyAd 1 " + interstitial, "readyAd 2 " + video}));
}

// The SDK's init report asks for the banner, and only for it.
TEST(SetUp, TheInitReportAsksForTheBanner) {
  AdFixture f;
  f.vexa->ClearCalls();
  f.vexa->ReportFromThread([](Client& client) { client.callbackInit(true, "ok"); });
  f.Frames(2);
  f.vexa->Join();
  f.Frames();
  EXPECT_EQ(f.vexa->calls(), (std::vector<std::string>{"readyAd 0 5d0c6f3e-2a41-4b8e-9c1f-6a7d2e4b9f01"}));
  EXPECT_EQ(f.Logged("OnInit : True message ok"), 1);
}

// An AdMob banner that closes itself is destroyed and shows nothing any more: on the menus
// another banner is asked for at once (the preference flips as for any request); in play none
// is, and the title asks for one when play ends.
TEST(Banner, AnAdMobBannerThatClosesItselfIsReplacedOnTheMenusAndAfterPlay) {
  for (bool inPlay : {false, true}) {
    SCOPED_TRACE(inPlay ? "in play" : "on the menus");
    AdFixture f(Networks{}, /*withMainScene=*/true);
    f.Seconds(5.5f);  // the game asks for its first banner 5 s after start
    auto closed = f.ads().bannerView();
    ASSERT_NE(closed, nullptr);
    ASSERT_EQ(f.admob->visibleBanner(), closed);
    if (inPlay) UIMain::Instance()->mSTATE(UIMain::_PLAY);
    f.Frames();
    const int loads = f.Logged("BannerLoad");
    const int preference = f.game.store().GetInt("bannerRandom", -1);

    closed->OnAdClosed.Raise(*closed, {});
    f.LetAdsLoad();
    EXPECT_EQ(f.Logged("HandleAdClosed event received"), 1);
    EXPECT_TRUE(closed->destroyed());
    if (inPlay) {
      EXPECT_EQ(f.ads().bannerView().get(), closed.get()) << "no request in play";
      EXPECT_FALSE(f.ads().amobBannerShowing());
      EXPECT_EQ(f.admob->visibleBanner().get(), nullptr);
      EXPECT_EQ(f.Logged("BannerLoad"), loads) << "BannerLoad stops before its log line in play";
      UIMain::Instance()->mSTATE(UIMain::_INTRO);
      f.LetAdsLoad();
    } else {
      EXPECT_EQ(f.Logged("BannerLoad"), loads + 1);
      EXPECT_NE(f.game.store().GetInt("bannerRandom", -1), preference) << "the preference flipped";
    }
    EXPECT_NE(f.ads().bannerView().get(), closed.get()) << "a new banner was asked for";
    EXPECT_TRUE(f.ads().amobBannerShowing());
    EXPECT_EQ(f.admob->visibleBanner().get(), f.ads().bannerView().get());
  }
}

// A banner asked for between the close report and the next frame is the one kept.
TEST(Banner, ABannerAskedForBeforeTheClosedOneIsReplacedIsKept) {
  AdFixture f;
  f.ads().BannerLoad();
  f.LetAdsLoad();
  auto closed = f.ads().bannerView();
  ASSERT_NE(closed, nullptr);
  closed->OnAdClosed.Raise(*closed, {});  // the replacement waits for the next frame
  f.ads().BannerHide();
  f.ads().BannerLoad();
  auto asked = f.ads().bannerView();
  ASSERT_NE(asked.get(), closed.get());
  f.LetAdsLoad();
  EXPECT_EQ(f.ads().bannerView().get(), asked.get());
  EXPECT_EQ(f.admob->visibleBanner().get(), asked.get());
}

// A banner that opens (the player tapped it) stays up while it is wanted, and is hidden when
// it no longer is.
TEST(Banner, AnOpenedAdMobBannerIsHiddenOnlyWhenNoLongerWanted) {
  for (bool hiddenBefore : {false, true}) {
    SCOPED_TRACE(hiddenBefore ? "hidden before" : "wanted");
    AdFixture f;
    f.ads().BannerLoad();
    f.LetAdsLoad();
    auto view = f.ads().bannerView();
    ASSERT_NE(view, nullptr);
    if (hiddenBefore) f.ads().BannerHide();
    view->Show();  // the SDK brings it up as it opens
    ASSERT_EQ(f.admob->visibleBanner(), view);
    view->OnAdOpening.Raise(*view, {});
    f.Frames();
    EXPECT_EQ(f.Logged("HandleAdOpened event received"), 1);
    EXPECT_EQ(f.admob->visibleBanner() == view, !hiddenBefore);
  }
}

}  // namespace
