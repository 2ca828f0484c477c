#include "game/services/social_activation.h"

#include "platform/os/social_kit.h"

void SocialActivation::Awake() {
    AppWideComponent::Awake();
    if (instance == this) Activate();
}

void SocialActivation::OnApplicationPause(bool paused) {
    if (!paused) Activate();
}

void SocialActivation::Activate() {
    SocialKitBackend& kit = SocialKit::Backend();
    if (kit.IsInitialized()) {
        kit.ActivateApp();
        return;
    }
    // The kit may be swapped (tests) before it answers: report to whichever is current then.
    kit.Initialize([] { SocialKit::Backend().ActivateApp(); });
}
