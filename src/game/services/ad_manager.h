#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/records.h"
#include "platform/scene/scene.h"

class AdNetwork;

// The app's one ad service: starts the three networks from the placements of the ad
// configuration feed, answers whether a rewarded video is ready, and plays one.
//
// Every shown video ends in exactly one call of its callback: true once when the reward was
// earned, false when it was not (closed early, skipped) or the video could not play. The game
// screen waits for that call before its help and skip buttons work again.
class AdManager : public AppWideComponent<AdManager> {
public:
    static constexpr int ADKIND_BANNER = 1001;
    static constexpr int ADKIND_INTERSTITIAL = 1002;
    static constexpr int ADKIND_REWARD = 1003;
    static constexpr const char* PROVIDER_ADMOB = "admob";
    static constexpr const char* PROVIDER_CHARTBOOST = "chartboost";
    static constexpr const char* PROVIDER_COLONY = "colony";
    // The second network's only location.
    static constexpr const char* CHARTBOOST_LOCATION = "Default";

    std::vector<AdConfig> listAdConfig;
    bool alreadyLoad = false;
    bool firstColonyLoadBanner = true;
    std::string andAppID;
    std::string andRewardBasedVideoID;
    std::string andColonyAppID;
    AdNetwork* rewardBasedVideo = nullptr;
    // The third network's ads, by the zone they were received for.
    std::optional<std::string> colonyBannerAd;
    std::optional<std::string> colonyInterstitialAd;
    std::optional<std::string> colonyRewardAd;
    std::function<void(bool)> savedCallback;

    // Reads the ad configuration feed into `listAdConfig` and hands each sample network its
    // behaviour. Text that is not the feed leaves no placements (logged), so AdAvailable answers
    // none; placements of unknown providers are logged and never ready.
    bool LoadConfiguration(const std::string& feedText);
    ~AdManager() override;
    void InitializeAd();
    std::optional<AdConfig> AdAvailable(int adKind) const;
    void ShowRewardAd(const AdConfig& config, std::function<void(bool)> callback);
    void HideBanner();

private:
    std::string ColonyZone(int adKind) const;
    // Hands the stored callback its one answer.
    void Finish(bool rewarded);
    void StartChartboost();
    void StartAdmob();
    void StartColony();
};
