/*
 * Holds one replaceable backend: a recorder is in place until SetBackend is called, and again when
 * it is given null.
 */
#include "platform/os/social_kit.h"

namespace {

std::unique_ptr<SocialKitBackend>& Current() {
    static std::unique_ptr<SocialKitBackend> backend = std::make_unique<RecordingSocialKit>();
    return backend;
}

}  // namespace

void SocialKit::SetBackend(std::unique_ptr<SocialKitBackend> backend) {
    Current() = backend ? std::move(backend) : std::make_unique<RecordingSocialKit>();
}

SocialKitBackend& SocialKit::Backend() { return *Current(); }
