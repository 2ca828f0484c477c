#include "catalogue/feed_addresses.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <type_traits>

#include "platform/net/url.h"

namespace FeedAddresses {

void ConfineAddresses(std::vector<GameData>& records, const std::string& listAddress) {
    if (listAddress.rfind("file://", 0) == 0) return;
    auto confine = [](std::string& url) {
        if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) url.clear();
    };
    for (GameData& g : records) {
        confine(g.thumbUrl);
        confine(g.imageUrl);
        confine(g.mapUrl);
        confine(g.childUrl);
    }
}

namespace {

std::array<std::string*, 4> AddressesOf(GameData& g) { return {&g.thumbUrl, &g.imageUrl, &g.mapUrl, &g.childUrl}; }
std::array<std::string*, 1> AddressesOf(Category& c) { return {&c.requestUrl}; }
std::array<std::string*, 5> AddressesOf(PageItem& p) {
    return {&p.ThumbUrl, &p.ImageUrl, &p.MapUrl, &p.PieceUrl, &p.RequestUrl};
}

bool Fetchable(const std::string& address) {
    const std::string scheme = Url::Scheme(address);
    return scheme == "http" || scheme == "https";
}

}  // namespace

template <typename Record>
void Resolve(std::vector<Record>& records, const std::string& feedAddress) {
    const bool local = Url::Scheme(feedAddress) == "file";
    for (Record& r : records) {
        if constexpr (std::is_same_v<Record, Category>) {
            std::transform(r.requestUrl.begin(), r.requestUrl.end(), r.requestUrl.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        }
        for (std::string* address : AddressesOf(r)) {
            // Empty means none: resolved, it would name the feed itself.
            if (address->empty()) continue;
            *address = Url::Resolve(feedAddress, *address);
            if constexpr (!std::is_same_v<Record, GameData>) {
                if (!local && !Fetchable(*address)) address->clear();
            }
        }
    }
    if constexpr (std::is_same_v<Record, GameData>) ConfineAddresses(records, feedAddress);
}

template void Resolve<GameData>(std::vector<GameData>&, const std::string&);
template void Resolve<Category>(std::vector<Category>&, const std::string&);
template void Resolve<PageItem>(std::vector<PageItem>&, const std::string&);

}  // namespace FeedAddresses
