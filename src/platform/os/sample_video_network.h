#pragma once

#include <map>
#include <string>

#include "platform/os/ad_network.h"

class SampleVideoOverlay;

// The desktop's own rewarded-video network, one per provider name: a request answers after
// `loadDelay` seconds (loaded, no fill or failed, as configured), a shown video is the sample
// overlay. Time runs with the frame loop, so headless tests step it exactly.
class SampleVideoNetwork : public AdNetwork {
public:
    explicit SampleVideoNetwork(std::string provider);
    ~SampleVideoNetwork() override;

    void Start(const std::string& appId, const std::vector<std::string>& zones) override;
    void SetAutoPrefetch(bool on) override { autoPrefetch = on; }
    void Load(const std::string& zone) override;
    bool IsReady(const std::string& zone) const override;
    bool Show(const std::string& zone) override;
    void RequestBanner(const std::string& zone) override;
    void SetBannerVisible(const std::string& zone, bool visible) override;
    void Configure(const SampleBehaviour& b) override { behaviour = b; }

    const std::string& provider() const { return name; }
    const SampleBehaviour& settings() const { return behaviour; }
    bool started() const { return isStarted; }
    bool BannerVisible(const std::string& zone) const;
    SampleVideoOverlay* playing() const { return overlay; }
    // Requests made so far (a second start of the ad service must not add any).
    int requestCount() const { return requests; }

    // Advances every sample network by one frame (called by their clock object).
    static void TickAll(double deltaTime);

private:
    enum class State { Idle, Loading, Ready };
    struct Slot {
        State state = State::Idle;
        double wait = 0;
        bool banner = false;
    };
    void Tick(double deltaTime);
    void Answer(const std::string& zone, Slot& slot);

    std::string name;
    SampleBehaviour behaviour;
    bool autoPrefetch = false;
    bool isStarted = false;
    int requests = 0;
    std::map<std::string, Slot> videos;
    std::map<std::string, Slot> banners;
    std::map<std::string, bool> bannerVisible;
    SampleVideoOverlay* overlay = nullptr;
    std::string playingZone;
};
