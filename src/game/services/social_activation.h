#pragma once

#include "platform/scene/scene.h"

// Reports an app activation to the social kit at start-up and on every return to the foreground.
class SocialActivation : public AppWideComponent<SocialActivation> {
public:
    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void Activate();
};
