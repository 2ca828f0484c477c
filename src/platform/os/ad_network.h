#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

// What a network reports to the ad service, for the zone (or unit, or location) that the request
// named. Events come on the main thread, during a frame.
struct AdNetworkEvents {
    std::function<void(const std::string& zone)> loaded;
    std::function<void(const std::string& zone, const std::string& message)> failedToLoad;
    std::function<void(const std::string& zone)> opening;
    std::function<void(const std::string& zone)> started;
    // A network that reports success apart from the event itself passes it along.
    std::function<void(const std::string& zone, bool success)> rewarded;
    std::function<void(const std::string& zone)> closed;
    std::function<void(const std::string& zone)> expiring;
    std::function<void()> leftApplication;
    std::function<void(const std::string& zone)> bannerLoaded;
    std::function<void(const std::string& zone, const std::string& message)> bannerFailed;
};

// How the desktop's sample network behaves; real networks ignore it.
struct SampleBehaviour {
    bool fill = true;          // false: requests end with no fill
    bool failRequest = false;  // true: requests fail
    double loadDelay = 1.5;    // seconds from a request to its answer
    double videoLength = 6.0;  // seconds of the clip
};

// One rewarded-video network behind the provider names "admob", "chartboost" and "colony". The
// ad service drives all three through this one shape; each adapter maps it onto its library.
class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    AdNetworkEvents events;

    virtual void Start(const std::string& appId, const std::vector<std::string>& zones) = 0;
    // A network that fetches its next video by itself after each one shown.
    virtual void SetAutoPrefetch(bool on) = 0;
    // Requests a video (or a full-screen ad) for the zone; answers with loaded or failedToLoad.
    virtual void Load(const std::string& zone) = 0;
    virtual bool IsReady(const std::string& zone) const = 0;
    // False when there is nothing to show; then no event follows.
    virtual bool Show(const std::string& zone) = 0;
    virtual void RequestBanner(const std::string& zone) = 0;
    virtual void SetBannerVisible(const std::string& zone, bool visible) = 0;
    virtual void Configure(const SampleBehaviour& /*behaviour*/) {}
};

// The installed network of each provider name; none for a name nobody installed.
class AdNetworks {
public:
    static void Install(const std::string& provider, std::unique_ptr<AdNetwork> network);
    static AdNetwork* Get(const std::string& provider);
    static void RemoveAll();
};
