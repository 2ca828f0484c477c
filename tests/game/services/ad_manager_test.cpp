/*
 * Drives the ad service through whole video lives: a JSON configuration names the placements and
 * how each sample network behaves, fixed frames let requests and videos run their course, and the
 * overlay's own buttons are clicked. Callbacks append to one list, so a missing, wrong or repeated
 * answer shows up as a different vector. The networks and the log sink are global, which is why
 * setup and teardown must stay paired, also where a test calls them itself between cases.
 */
#include "game/services/ad_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backends/headless/headless_backend.h"
#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/os/ad_network.h"
#include "platform/os/sample_video_network.h"
#include "platform/os/sample_video_overlay.h"
#include "platform/ui/controls.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/text.h"
#include "temp_folder.h"

namespace {

constexpr const char* ADMOB = AdManager::PROVIDER_ADMOB;
constexpr const char* CHARTBOOST = AdManager::PROVIDER_CHARTBOOST;
constexpr const char* COLONY = AdManager::PROVIDER_COLONY;
constexpr double STEP = 0.05;

// The real ad service over the desktop's sample networks, on the headless engine: requests answer
// after their delay and videos play as the overlay, all in fixed frames.
class AdManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileSystem::SetFolders((folder.path / "data").string(), (folder.path / "cache").string());
        FileSystem::SetAssetsFolder(SHARDLUME_ASSETS);
        Engine::Instance().Reset();
        Screen::width = 1080;
        Screen::height = 1920;
        // The networks go in before the service is created and under all three names, which Net
        // and Playing rely on.
        for (const char* p : {ADMOB, CHARTBOOST, COLONY})
            AdNetworks::Install(p, std::make_unique<SampleVideoNetwork>(p));
        ads = Scene::Current().CreateObject("Ads")->AddComponent<AdManager>();
        ads->andRewardBasedVideoID = "unit";
        // The sink captures the fixture, so it must be taken out again before the fixture is
        // destroyed. Lines are stored as strings because a string_view does not own its text.
        previousSink = Log::SetSink([this](Log::Severity, std::string_view line) { logged.emplace_back(line); });
    }
    void TearDown() override {
        // The scene, and the service in it, goes before the networks it uses; the sink is restored
        // last, so messages logged during the teardown still reach it.
        Engine::Instance().Reset();
        AdNetworks::RemoveAll();
        Log::SetSink(previousSink);
    }

    // Placements as "provider/kind[/zone]", and every network's behaviour.
    void Start(const std::string& placements, const std::string& networks = "") {
        // A failed ASSERT leaves only this helper: InitializeAd is skipped, but the calling test
        // carries on.
        ASSERT_TRUE(
            ads->LoadConfiguration("{\"listAdConfig\":[" + placements + "],\"sampleNetworks\":[" + networks + "]}"));
        ads->InitializeAd();
    }
    // The cast drops any fraction of a frame, and the extra frame makes up for it, so at least the
    // time asked for passes: Run(1.0) is 21 frames, or 1.05 s.
    static void Run(double seconds) { HeadlessBackend::RunFrames(static_cast<int>(seconds / STEP) + 1, STEP); }
    // The cast is unchecked; it holds because SetUp installs a SampleVideoNetwork under each name
    // used here. AdNetworks keeps ownership, so the pointer is not to be used after TearDown.
    static SampleVideoNetwork* Net(const char* p) { return static_cast<SampleVideoNetwork*>(AdNetworks::Get(p)); }
    static SampleVideoOverlay* Playing() {
        for (const char* p : {ADMOB, CHARTBOOST, COLONY})
            if (Net(p)->playing()) return Net(p)->playing();
        return nullptr;
    }
    std::function<void(bool)> Record() {
        return [this](bool rewarded) { answers.push_back(rewarded); };
    }
    // Asks for a video as the game screen does; false when none was available.
    bool ShowReady() {
        const auto placement = ads->AdAvailable(AdManager::ADKIND_REWARD);
        if (!placement) return false;
        ads->ShowRewardAd(*placement, Record());
        return true;
    }

    TempFolder folder;
    AdManager* ads = nullptr;
    std::vector<bool> answers;
    std::vector<std::string> logged;
    Log::Sink previousSink;
};

std::string Place(const std::string& provider, int kind, const std::string& zone = "") {
    return "{\"adProvider\":\"" + provider + "\",\"adKind\":" + std::to_string(kind) + ",\"adID\":\"" + zone + "\"}";
}
// The extra fields are pasted in behind a number, so a non-empty string must begin with its own
// comma, as in ",\"fill\":false".
std::string Behave(const std::string& provider, const std::string& fields) {
    return "{\"adProvider\":\"" + provider + "\",\"loadDelayMs\":500,\"videoMs\":2000" + fields + "}";
}
// The order matters to the tests of priority: Chartboost first, then Admob, then Colony, the only
// one with a zone.
const std::string ALL_REWARD = Place(CHARTBOOST, 1003) + "," + Place(ADMOB, 1003) + "," + Place(COLONY, 1003, "z");

// Watching a video of each network to its end: one true, nothing more when it is closed.
TEST_F(AdManagerTest, AVideoWatchedToItsEndGrantsTheRewardOnce) {
    for (const char* provider : {CHARTBOOST, ADMOB, COLONY}) {
        SCOPED_TRACE(provider);
        // Closes the SetUp that ran last, whether gtest's or the previous pass's; gtest's own
        // TearDown then matches the final one. Neither clears answers, so that is done by hand.
        TearDown();  // a fresh service and networks for each
        SetUp();
        answers.clear();
        Start(Place(provider, 1003, "z"), Behave(provider, ""));
        EXPECT_FALSE(ads->AdAvailable(1003)) << "not before the request's delay";
        Run(0.6);
        ASSERT_TRUE(ShowReady());
        SampleVideoOverlay* overlay = Playing();
        ASSERT_TRUE(overlay);
        auto* close = UiLayout::Find<Button>(overlay->gameObject, "Close");
        EXPECT_FALSE(close->IsInteractable()) << "Close waits for the end";
        Run(1.0);
        // About 1.05 s of the 2 s video have played; the 0.95 s left is shown as a whole second.
        EXPECT_EQ(UiLayout::Find<Text>(overlay->gameObject, "Countdown")->text, "Reward in 1 s");
        EXPECT_TRUE(answers.empty());
        Run(1.1);
        EXPECT_EQ(answers, std::vector<bool>{true});
        EXPECT_TRUE(close->IsInteractable());
        close->Click();
        Run(STEP * 2);
        EXPECT_EQ(answers, std::vector<bool>{true}) << "closing after the reward calls nothing more";
        EXPECT_FALSE(Playing());
        // Longer than the 500 ms load delay, so even a request sent only at closing would be
        // answered by now.
        Run(0.6);
        EXPECT_TRUE(ads->AdAvailable(1003)) << "the network fetched the next video";
    }
}

// The mend: a video that ends without its reward, or cannot play, still answers once.
TEST_F(AdManagerTest, EveryShownVideoEndsInExactlyOneCallback) {
    struct Case {
        const char* caption;
        std::string placements, networks;
        bool skip;  // skip the video once it plays
    };
    const Case cases[] = {
        {"chartboost skipped", Place(CHARTBOOST, 1003), Behave(CHARTBOOST, ""), true},
        {"admob skipped", Place(ADMOB, 1003), Behave(ADMOB, ""), true},
        {"colony skipped", Place(COLONY, 1003, "z"), Behave(COLONY, ""), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        TearDown();
        SetUp();
        answers.clear();
        Start(c.placements, c.networks);
        Run(0.6);
        ASSERT_TRUE(ShowReady());
        Run(0.5);
        ASSERT_TRUE(Playing());
        UiLayout::Find<Button>(Playing()->gameObject, "Skip")->Click();
        // Runs well past the 2 s the video would have lasted, so a reward still granted at its
        // natural end would appear as a second answer.
        Run(3);
        EXPECT_EQ(answers, std::vector<bool>{false});
        EXPECT_FALSE(Playing());
    }
}

TEST_F(AdManagerTest, AFailedColonyRequestOffersNothingAndShowingItAnswersFalse) {
    Start(Place(COLONY, 1003, "z"), Behave(COLONY, ",\"failRequest\":true"));
    Run(1);
    EXPECT_FALSE(ads->AdAvailable(1003));
    // No placement is on offer, so one is built from JSON to reach ShowRewardAd anyway. No frame
    // runs before the check: the false must come within the call itself.
    ads->ShowRewardAd(FromJson<AdConfig>(Place(COLONY, 1003, "z")), Record());
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(Playing());
}

TEST_F(AdManagerTest, NoFillAnywhereAnswersNone) {
    Start(ALL_REWARD, Behave(CHARTBOOST, ",\"fill\":false") + "," + Behave(ADMOB, ",\"fill\":false") + "," +
                          Behave(COLONY, ",\"fill\":false"));
    Run(2);
    EXPECT_FALSE(ads->AdAvailable(1003));
}

TEST_F(AdManagerTest, TheSecondNetworkFailingToPrefetchWhileACallbackIsStoredAnswersFalse) {
    Start(Place(CHARTBOOST, 1003), Behave(CHARTBOOST, ""));
    Run(0.6);
    ASSERT_TRUE(ShowReady());
    // Its next video (fetched by itself once this one plays) fails.
    Net(CHARTBOOST)->Configure({true, true, 0.5, 2.0});
    Run(0.6);
    EXPECT_EQ(answers, std::vector<bool>{false});
    // The failure was answered about 0.6 s into the 2 s video; this goes on past its end, where
    // the reward would have come.
    Run(2);
    EXPECT_EQ(answers, std::vector<bool>{false}) << "the video's end no longer grants it";
}

TEST_F(AdManagerTest, PlacementsOfAnotherProviderAreSkipped) {
    Start(Place("unity", 1003) + "," + Place("Admob", 1003) + "," + Place(ADMOB, 1003), Behave(ADMOB, ""));
    Run(0.6);
    const auto placement = ads->AdAvailable(1003);
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->adProvider, ADMOB);
    ads->ShowRewardAd(FromJson<AdConfig>(Place("unity", 1003)), Record());
    EXPECT_EQ(answers, std::vector<bool>{false}) << "no network plays it";
    EXPECT_FALSE(Playing());
}

TEST_F(AdManagerTest, TheFirstReadyPlacementOfTheKindWins) {
    // Chartboost comes first but has no fill, so Admob must win; Colony is ready too and loses
    // only by its place in the list.
    Start(Place(ADMOB, 1002) + "," + ALL_REWARD,
          Behave(CHARTBOOST, ",\"fill\":false") + "," + Behave(ADMOB, "") + "," + Behave(COLONY, ""));
    Run(0.6);
    EXPECT_EQ(ads->AdAvailable(1003)->adProvider, ADMOB);
    EXPECT_FALSE(ads->AdAvailable(1002)) << "only rewarded videos are ever ready";
}

TEST_F(AdManagerTest, BadConfigurationsLeaveNoAdAndNoCrash) {
    const std::pair<const char*, std::string> cases[] = {
        {"not JSON", "{\"listAdConfig\": ["},
        {"wrong types", "{\"listAdConfig\": [{\"adKind\": \"many\"}]}"},
        {"unknown provider", "{\"listAdConfig\": [" + Place("rewardly", 1003) + "]}"},
        {"no placement of the kind", "{\"listAdConfig\": [" + Place(ADMOB, 1001) + "]}"},
    };
    for (const auto& [caption, feed] : cases) {
        SCOPED_TRACE(caption);
        // All cases share one service, so the flag left by the previous feed is cleared first.
        // Start is not used because it asserts that the feed loads.
        ads->alreadyLoad = false;
        ads->LoadConfiguration(feed);
        ads->InitializeAd();
        Run(2);
        EXPECT_FALSE(ads->AdAvailable(1003));
    }
    EXPECT_NE(std::find_if(logged.begin(), logged.end(),
                           [](const std::string& l) { return l.find("unknown provider \"rewardly\"") != l.npos; }),
              logged.end());
}

// Two requests in a row: the first is answered when replaced, and only the second can earn.
TEST_F(AdManagerTest, AUsedAdmobVideoAnswersFalseAtOnceAndASecondStartRequestsNothing) {
    Start(Place(ADMOB, 1003), Behave(ADMOB, ""));
    // Taken after Start, so the requests of the first InitializeAd are already counted and the
    // second call must add none.
    const int requests = Net(ADMOB)->requestCount();
    ads->InitializeAd();
    EXPECT_EQ(Net(ADMOB)->requestCount(), requests);
    Run(0.6);
    const AdConfig placement = *ads->AdAvailable(1003);
    ads->ShowRewardAd(placement, Record());
    ads->ShowRewardAd(placement, Record());  // the same video, already playing
    EXPECT_EQ(answers, (std::vector<bool>{false, false})) << "the first replaced, the second cannot play";
    // Outlasts the 2 s video, so a late reward would show as a third answer.
    Run(2.5);
    EXPECT_EQ(answers, (std::vector<bool>{false, false})) << "the video that played has no request left";
}

TEST_F(AdManagerTest, TheFirstColonyBannerIsHiddenAtOnce) {
    ads->HideBanner();  // none yet: nothing happens
    Start(Place(COLONY, 1001, "banner"), Behave(COLONY, ""));
    Run(0.6);
    EXPECT_EQ(ads->colonyBannerAd, "banner");
    EXPECT_FALSE(Net(COLONY)->BannerVisible("banner"));
}

}  // namespace
