/*
 * Imitates a video ad network: requests count down a delay, then report a result through the event
 * callbacks. Load and RequestBanner put a slot into Loading, a clock component ticks the live
 * networks once a frame, and Answer makes the slot Ready or Idle. Show uses up a Ready video and
 * opens an overlay, whose callbacks report the reward and the close. The networks share one static
 * list, which drives the ticking and keeps two videos from playing at once.
 */
#include "platform/os/sample_video_network.h"

#include <algorithm>
#include <vector>

#include "platform/core/log.h"
#include "platform/os/sample_video_overlay.h"
#include "platform/runtime/engine.h"
#include "platform/scene/scene.h"

namespace {

std::vector<SampleVideoNetwork*>& Live() {
    static std::vector<SampleVideoNetwork*> networks;
    return networks;
}

// Steps the sample networks once a frame; app-wide so that loads carry on across screens.
class SampleNetworkClock : public AppWideComponent<SampleNetworkClock> {
public:
    void Update() override { SampleVideoNetwork::TickAll(Engine::Instance().deltaTime()); }
};

void EnsureClock() {
    if (SampleNetworkClock::instance) return;
    Scene::Current().CreateObject("SampleAdNetworks")->AddComponent<SampleNetworkClock>();
}

}  // namespace

SampleVideoNetwork::SampleVideoNetwork(std::string provider) : name(std::move(provider)) { Live().push_back(this); }

SampleVideoNetwork::~SampleVideoNetwork() {
    Live().erase(std::remove(Live().begin(), Live().end(), this), Live().end());
    if (overlay) {
        // These callbacks hold this network's pointer, and the overlay can outlive the network.
        overlay->onRewarded = nullptr;
        overlay->onClosed = nullptr;
        overlay->onGone = nullptr;
    }
}

void SampleVideoNetwork::TickAll(double deltaTime) {
    const std::vector<SampleVideoNetwork*> networks = Live();  // an event may install another
    for (SampleVideoNetwork* n : networks) {
        // An event may also destroy a network, so each pointer is looked up in the live list
        // before it is used.
        if (std::find(Live().begin(), Live().end(), n) != Live().end()) n->Tick(deltaTime);
    }
}

void SampleVideoNetwork::Start(const std::string& appId, const std::vector<std::string>& zones) {
    isStarted = true;
    EnsureClock();
    Log::Info(name + " (sample network): started for app \"" + appId + "\" with " + std::to_string(zones.size()) +
              " zone(s)");
}

void SampleVideoNetwork::Load(const std::string& zone) {
    EnsureClock();
    Slot& slot = videos[zone];
    // A repeated request neither restarts the wait nor counts again.
    if (slot.state == State::Loading) return;
    slot.state = State::Loading;
    slot.wait = behaviour.loadDelay;
    ++requests;
}

bool SampleVideoNetwork::IsReady(const std::string& zone) const {
    const auto found = videos.find(zone);
    // One full-screen video at a time, whichever network plays it.
    const bool anyPlaying = std::any_of(Live().begin(), Live().end(), [](auto* n) { return n->overlay; });
    return found != videos.end() && found->second.state == State::Ready && !anyPlaying;
}

bool SampleVideoNetwork::Show(const std::string& zone) {
    if (!IsReady(zone)) return false;
    std::string error;
    overlay = SampleVideoOverlay::Open(behaviour.videoLength, error);
    if (!overlay) {
        Log::Error(name + " (sample network): " + error);
        return false;
    }
    // This must come before the prefetch, because Load below moves the slot to Loading and a later
    // reset would undo it.
    videos[zone].state = State::Idle;  // a video plays once
    playingZone = zone;
    overlay->onRewarded = [this] {
        if (events.rewarded) events.rewarded(playingZone, true);
    };
    // The engine may free it without a close (the app shutting down).
    overlay->onGone = [this] { overlay = nullptr; };
    overlay->onClosed = [this] {
        // Cleared first, so that a closed handler finds this video gone and may show the next one.
        overlay = nullptr;
        // A copy, since a Show from the handler overwrites playingZone.
        const std::string zone = playingZone;
        if (events.closed) events.closed(zone);
    };
    if (events.opening) events.opening(zone);
    if (events.started) events.started(zone);
    if (autoPrefetch) Load(zone);
    return true;
}

void SampleVideoNetwork::RequestBanner(const std::string& zone) {
    EnsureClock();
    Slot& slot = banners[zone];
    // Unlike Load, a repeated banner request restarts the wait and is counted again.
    slot.state = State::Loading;
    slot.wait = behaviour.loadDelay;
    slot.banner = true;
    ++requests;
}

// A sample banner is a view the service may show or hide; this game keeps banners hidden.
void SampleVideoNetwork::SetBannerVisible(const std::string& zone, bool visible) { bannerVisible[zone] = visible; }

bool SampleVideoNetwork::BannerVisible(const std::string& zone) const {
    const auto found = bannerVisible.find(zone);
    return found != bannerVisible.end() && found->second;
}

void SampleVideoNetwork::Tick(double deltaTime) {
    for (auto* slots : {&videos, &banners}) {
        // Zones are collected first because a handler called from Answer may request another zone
        // and so add to the map being walked.
        std::vector<std::string> due;
        for (auto& [zone, slot] : *slots) {
            if (slot.state != State::Loading) continue;
            // A wait of 0.5 with frames of 0.2 goes 0.3, 0.1, -0.1 and is due on the third.
            slot.wait -= deltaTime;
            if (slot.wait <= 0) due.push_back(zone);
        }
        for (const std::string& zone : due) Answer(zone, (*slots)[zone]);
    }
}

void SampleVideoNetwork::Answer(const std::string& zone, Slot& slot) {
    const char* problem = behaviour.failRequest ? "request failed (sample network set to fail)"
                          : !behaviour.fill     ? "no fill (sample network set to have none)"
                                                : nullptr;
    // The state is settled before the events, so a failure handler can call Load again at once
    // without the slot still counting as loading.
    slot.state = problem ? State::Idle : State::Ready;
    if (slot.banner) {
        if (problem) {
            if (events.bannerFailed) events.bannerFailed(zone, problem);
        } else {
            // Made visible before the event, so a bannerLoaded handler can hide it and have that
            // last.
            bannerVisible[zone] = true;
            if (events.bannerLoaded) events.bannerLoaded(zone);
        }
        return;
    }
    if (problem) {
        if (events.failedToLoad) events.failedToLoad(zone, problem);
    } else if (events.loaded) {
        events.loaded(zone);
    }
}
