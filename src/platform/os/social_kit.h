#pragma once

#include <functional>
#include <memory>

// A social network's app-events kit: initialised or not, initialise with a completion callback,
// report an app activation.
class SocialKitBackend {
public:
    virtual ~SocialKitBackend() = default;
    virtual bool IsInitialized() = 0;
    virtual void Initialize(std::function<void()> completed) = 0;
    virtual void ActivateApp() = 0;
};

// Counts activations; initialisation completes only when the test says so.
class RecordingSocialKit : public SocialKitBackend {
public:
    bool initialized = false;
    int initializeCalls = 0;
    int activations = 0;
    std::function<void()> pending;
    bool IsInitialized() override { return initialized; }
    void Initialize(std::function<void()> completed) override {
        ++initializeCalls;
        pending = std::move(completed);
    }
    void ActivateApp() override { ++activations; }
    void CompleteInitialization() {
        initialized = true;
        if (auto done = std::move(pending)) done();
    }
};

class SocialKit {
public:
    static void SetBackend(std::unique_ptr<SocialKitBackend> backend);
    static SocialKitBackend& Backend();
};
