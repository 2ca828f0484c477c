/*
 * Holds the ad networks by provider name and owns them: a pointer from `Get` lasts until that name
 * is installed again or removed.
 */
#include "platform/os/ad_network.h"

#include <map>

namespace {

std::map<std::string, std::unique_ptr<AdNetwork>>& Installed() {
    static std::map<std::string, std::unique_ptr<AdNetwork>> networks;
    return networks;
}

}  // namespace

void AdNetworks::Install(const std::string& provider, std::unique_ptr<AdNetwork> network) {
    // A null network uninstalls the name, so the map never holds an empty entry.
    if (network)
        Installed()[provider] = std::move(network);
    else
        Installed().erase(provider);
}

AdNetwork* AdNetworks::Get(const std::string& provider) {
    const auto found = Installed().find(provider);
    return found == Installed().end() ? nullptr : found->second.get();
}

void AdNetworks::RemoveAll() { Installed().clear(); }
