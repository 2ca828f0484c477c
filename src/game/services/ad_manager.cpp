/*
 * Offers rewarded videos from three ad networks behind one request and one answer. The
 * configuration is loaded first, because starting the networks reads the zones from it; then
 * AdAvailable picks an entry and ShowRewardAd plays it. The networks report back through event
 * handlers that capture this object, and those handlers end a request through Finish. The single
 * saved callback is the state they share, so one request at most is pending at a time.
 */
#include "game/services/ad_manager.h"

#include "platform/core/log.h"
#include "platform/os/ad_network.h"

namespace {

// Names from the feed pass through here before LoadConfiguration looks up a network.
bool KnownProvider(const std::string& p) {
    return p == AdManager::PROVIDER_ADMOB || p == AdManager::PROVIDER_CHARTBOOST || p == AdManager::PROVIDER_COLONY;
}

}  // namespace

// The networks outlive the service in tests: they must not call into a freed one.
AdManager::~AdManager() {
    // Handlers are cleared only by the current instance; another one being destroyed must not wipe
    // those the current one has installed.
    if (instance != this) return;
    for (const char* p : {PROVIDER_ADMOB, PROVIDER_CHARTBOOST, PROVIDER_COLONY}) {
        if (AdNetwork* network = AdNetworks::Get(p)) network->events = {};
    }
}

// Call it before InitializeAd, which takes the colony zones from the list once. A feed that cannot
// be parsed empties the list, so AdAvailable then finds nothing.
bool AdManager::LoadConfiguration(const std::string& feedText) {
    AdConfigs configs;
    try {
        configs = FromJson<AdConfigs>(feedText);
    } catch (const RecordFormatError& e) {
        Log::Warning(std::string("Ad configuration ignored: ") + e.what());
        listAdConfig.clear();
        return false;
    }
    for (const AdConfig& c : configs.listAdConfig) {
        // Only a warning: the entry stays in the list, but AdAvailable never finds it ready.
        if (!KnownProvider(c.adProvider)) Log::Warning("Ad configuration: unknown provider \"" + c.adProvider + "\"");
    }
    for (const SampleAdNetwork& s : configs.sampleNetworks) {
        AdNetwork* network = KnownProvider(s.adProvider) ? AdNetworks::Get(s.adProvider) : nullptr;
        if (!network) continue;
        // The feed gives milliseconds, the network takes seconds: 1500 becomes 1.5.
        network->Configure({s.fill, s.failRequest, s.loadDelayMs / 1000.0, s.videoMs / 1000.0});
    }
    listAdConfig = std::move(configs.listAdConfig);
    return true;
}

// Runs once, even if some network was absent; a list loaded later does not change the zones
// already started.
void AdManager::InitializeAd() {
    if (alreadyLoad) return;
    StartChartboost();
    StartAdmob();
    StartColony();
    alreadyLoad = true;
}

void AdManager::StartChartboost() {
    AdNetwork* chartboost = AdNetworks::Get(PROVIDER_CHARTBOOST);
    if (!chartboost) return;
    chartboost->SetAutoPrefetch(true);
    // A reward followed by a close gives one answer, true: Finish has emptied the callback by the
    // time the close arrives.
    chartboost->events.rewarded = [this](const std::string&, bool) { Finish(true); };
    chartboost->events.failedToLoad = [this](const std::string&, const std::string& message) {
        Log::Info("chartboost: rewarded video failed to load: " + message);
        Finish(false);
    };
    chartboost->events.closed = [this](const std::string&) { Finish(false); };
    chartboost->Start("", {});
    chartboost->Load(CHARTBOOST_LOCATION);
}

void AdManager::StartAdmob() {
    AdNetwork* admob = AdNetworks::Get(PROVIDER_ADMOB);
    if (!admob) return;
    admob->Start(andAppID, {});
    // Already set means the handlers below are installed and a video was requested.
    if (rewardBasedVideo) return;
    rewardBasedVideo = admob;
    auto& e = admob->events;
    e.loaded = [](const std::string&) { Log::Info("HandleRewardBasedVideoLoaded event received"); };
    e.failedToLoad = [](const std::string&, const std::string& message) {
        Log::Info("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
    };
    e.opening = [](const std::string&) { Log::Info("HandleRewardBasedVideoOpened event received"); };
    e.started = [](const std::string&) { Log::Info("HandleRewardBasedVideoStarted event received"); };
    e.rewarded = [this](const std::string&, bool) { Finish(true); };
    e.closed = [this](const std::string&) {
        Finish(false);
        // The next video is requested as soon as one closes, so that a later AdAvailable can find
        // it ready.
        rewardBasedVideo->Load(andRewardBasedVideoID);
    };
    e.leftApplication = [this] {
        rewardBasedVideo->Load(andRewardBasedVideoID);
        Log::Info("HandleRewardBasedVideoLeftApplication event received");
    };
    admob->Load(andRewardBasedVideoID);
}

// The first matching entry wins and later duplicates are ignored; empty when there is none.
std::string AdManager::ColonyZone(int adKind) const {
    for (const AdConfig& c : listAdConfig) {
        if (c.adProvider == PROVIDER_COLONY && c.adKind == adKind) return c.adID;
    }
    return "";
}

void AdManager::StartColony() {
    AdNetwork* colony = AdNetworks::Get(PROVIDER_COLONY);
    if (!colony) return;
    std::vector<std::string> zones;
    for (const AdConfig& c : listAdConfig) {
        if (c.adProvider == PROVIDER_COLONY) zones.push_back(c.adID);
    }
    // Every colony entry's zone is passed, whatever its kind, though only the ones picked by
    // ColonyZone are loaded below.
    colony->Start(andColonyAppID, zones);
    auto& e = colony->events;
    if (const std::string banner = ColonyZone(ADKIND_BANNER); !banner.empty()) {
        e.bannerLoaded = [this, colony](const std::string& zone) {
            colonyBannerAd = zone;
            // Only the first banner to load is hidden here; later loads leave the visibility
            // alone.
            if (firstColonyLoadBanner) {
                firstColonyLoadBanner = false;
                colony->SetBannerVisible(zone, false);
            }
        };
        e.bannerFailed = [](const std::string&, const std::string&) { Log::Info("Banner ad failed to load"); };
        colony->RequestBanner(banner);
    }
    const std::string full = ColonyZone(ADKIND_INTERSTITIAL), reward = ColonyZone(ADKIND_REWARD);
    if (full.empty() && reward.empty()) return;
    // The zone names are copied into the handler because it runs after these locals are gone. A
    // zone listed for both kinds counts as the interstitial.
    e.loaded = [this, full, reward](const std::string& zone) {
        if (zone == full)
            colonyInterstitialAd = zone;
        else if (zone == reward)
            colonyRewardAd = zone;
    };
    e.expiring = [colony](const std::string& zone) { colony->Load(zone); };
    e.closed = [this, colony](const std::string& zone) {
        Finish(false);
        colony->Load(zone);
    };
    // The network's success flag is not trusted either way: the event itself is the reward.
    e.rewarded = [this](const std::string&, bool) { Finish(true); };
    e.failedToLoad = [](const std::string& zone, const std::string& message) {
        Log::Info("colony: request for zone " + zone + " failed: " + message);
    };
    if (!full.empty()) colony->Load(full);
    if (!reward.empty()) colony->Load(reward);
}

// The feed's order is the priority: with admob listed before colony, colony is returned only while
// admob is not ready. Kinds other than reward are never ready here.
std::optional<AdConfig> AdManager::AdAvailable(int adKind) const {
    for (const AdConfig& c : listAdConfig) {
        if (c.adKind != adKind) continue;
        bool ready = false;
        if (adKind == ADKIND_REWARD) {
            if (c.adProvider == PROVIDER_ADMOB) {
                ready = rewardBasedVideo && rewardBasedVideo->IsReady(andRewardBasedVideoID);
            } else if (c.adProvider == PROVIDER_CHARTBOOST) {
                AdNetwork* chartboost = AdNetworks::Get(PROVIDER_CHARTBOOST);
                ready = chartboost && chartboost->IsReady(CHARTBOOST_LOCATION);
            } else if (c.adProvider == PROVIDER_COLONY) {
                // Colony is not asked: its loaded event has recorded the zone.
                ready = colonyRewardAd.has_value();
            }
        }
        if (ready) return c;
    }
    return std::nullopt;
}

void AdManager::ShowRewardAd(const AdConfig& config, std::function<void(bool)> callback) {
    // The earlier request gets its answer before it is replaced: it can no longer earn anything.
    Finish(false);
    // Saved before Show, so that an event raised during the call already finds it.
    savedCallback = std::move(callback);
    bool shown = false;
    if (config.adProvider == PROVIDER_ADMOB) {
        shown = rewardBasedVideo && rewardBasedVideo->Show(andRewardBasedVideoID);
    } else if (config.adProvider == PROVIDER_CHARTBOOST) {
        AdNetwork* chartboost = AdNetworks::Get(PROVIDER_CHARTBOOST);
        shown = chartboost && chartboost->Show(CHARTBOOST_LOCATION);
    } else if (config.adProvider == PROVIDER_COLONY) {
        AdNetwork* colony = AdNetworks::Get(PROVIDER_COLONY);
        if (colonyRewardAd && colony) {
            // Copied first, as the reset destroys the stored name that Show still needs.
            const std::string zone = *colonyRewardAd;
            colonyRewardAd.reset();  // an ad plays once
            shown = colony->Show(zone);
        }
    } else {
        Log::Warning("No ad network for provider \"" + config.adProvider + "\"");
    }
    // Answers at once when nothing could be shown, so the caller is not left waiting.
    if (!shown) Finish(false);
}

void AdManager::HideBanner() {
    // Until a banner has loaded there is no zone to hide.
    if (!colonyBannerAd) return;
    if (AdNetwork* colony = AdNetworks::Get(PROVIDER_COLONY)) colony->SetBannerVisible(*colonyBannerAd, false);
}

// Answers the pending request once; further calls do nothing until a new one is saved.
void AdManager::Finish(bool rewarded) {
    if (!savedCallback) return;
    // Moved out before the call, so the callback may itself call ShowRewardAd without its new
    // request being overwritten. The explicit null is needed because a moved-from function is not
    // guaranteed to be empty.
    auto callback = std::move(savedCallback);
    savedCallback = nullptr;
    callback(rewarded);
}
