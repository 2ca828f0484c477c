/*
 * Turns the addresses inside freshly read records into absolute ones and empties those the feed
 * may not name. Resolve goes through the fields that AddressesOf lists for each record type,
 * holding file addresses in a local feed to one root folder and a network feed to http and https.
 * Picture records get the network check from ConfineAddresses at the end.
 */
#include "catalogue/feed_addresses.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <type_traits>

#include "catalogue/catalogue_base.h"
#include "platform/core/log.h"
#include "platform/net/url.h"

namespace FeedAddresses {

void ConfineAddresses(std::vector<GameData>& records, const std::string& listAddress) {
    if (listAddress.rfind("file://", 0) == 0) return;
    auto confine = [](std::string& url) {
        // A relative address fails this test too and is emptied, so addresses have to be resolved
        // before they are confined.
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

// These are pointers into the record, so Resolve rewrites the fields in place. An address field
// missing from its list would be neither resolved nor held to the local root.
std::array<std::string*, 4> AddressesOf(GameData& g) { return {&g.thumbUrl, &g.imageUrl, &g.mapUrl, &g.childUrl}; }
std::array<std::string*, 1> AddressesOf(Category& c) { return {&c.requestUrl}; }
std::array<std::string*, 5> AddressesOf(PageItem& p) {
    return {&p.ThumbUrl, &p.ImageUrl, &p.MapUrl, &p.PieceUrl, &p.RequestUrl};
}

// The folder a local feed's files may come from: the catalogue's when the feed lies in it (its lists
// reach its thumbnails through ".."), else the feed's own folder. Nothing a feed names may lead
// out of it to the device's other files.
std::string LocalRoot(const std::string& feedAddress) {
    const std::string base = CatalogueBase::Get();
    if (Url::FileInside(feedAddress, base)) return base;
    return feedAddress.substr(0, feedAddress.rfind('/') + 1);
}

bool Fetchable(const std::string& address) {
    const std::string scheme = Url::Scheme(address);
    return scheme == "http" || scheme == "https";
}

}  // namespace

template <typename Record>
void Resolve(std::vector<Record>& records, const std::string& feedAddress) {
    const bool local = Url::Scheme(feedAddress) == "file";
    const std::string root = local ? LocalRoot(feedAddress) : std::string();
    for (Record& r : records) {
        if constexpr (std::is_same_v<Record, Category>) {
            std::transform(r.requestUrl.begin(), r.requestUrl.end(), r.requestUrl.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        }
        for (std::string* address : AddressesOf(r)) {
            // Empty means none: resolved, it would name the feed itself.
            if (address->empty()) continue;
            *address = Url::Resolve(feedAddress, *address);
            // Checked on the resolved address, since "../x" shows where it leads only once it is
            // read against the feed. A web address in a local feed passes.
            if (local && Url::Scheme(*address) == "file" && !Url::FileInside(*address, root)) {
                Log::Warning(feedAddress + ": " + *address + " lies outside the catalogue's folder; left out");
                address->clear();
            }
            if constexpr (!std::is_same_v<Record, GameData>) {
                if (!local && !Fetchable(*address)) address->clear();
            }
        }
    }
    if constexpr (std::is_same_v<Record, GameData>) ConfineAddresses(records, feedAddress);
}

// The template's body is visible only in this file, so each record type that other files resolve
// has to be instantiated here.
template void Resolve<GameData>(std::vector<GameData>&, const std::string&);
template void Resolve<Category>(std::vector<Category>&, const std::string&);
template void Resolve<PageItem>(std::vector<PageItem>&, const std::string&);

}  // namespace FeedAddresses
