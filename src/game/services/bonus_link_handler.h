#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/task.h"
#include "platform/scene/scene.h"

// Bonus links: a link names a bonus list and a claim id; the list is downloaded once per id and
// its pictures join the player's bonus pictures. App-wide, so a link that arrives on any screen is
// handled; the platform's links wait in DeepLinks until this takes them, once a frame. The
// settings are the editor values "deepLinks" of assets/ui/services.json.
class BonusLinkHandler : public AppWideComponent<BonusLinkHandler> {
public:
    static constexpr const char* CACHE_BONUS = "cache_link_id";
    static constexpr float TOAST_SECONDS = 2;

    // Custom-scheme links: `scheme`://NAME?id=N.
    std::string scheme = "shardlume";
    // Web links: they begin with this, and carry ?bonus=NAME&id=N.
    std::string httpScheme = "https://shardlume.app/gift";
    // Where bonus lists are served, read against the catalogue's base: bonus/NAME.json there.
    std::string requestDeepLinkUrl = "bonus/";
    // The platform's reachability test (a test puts its own here).
    std::function<bool()> internetReachable;

    BonusLinkHandler();
    void Update() override;

    void OnDeepLinkURLOpened(const std::string& deepLinkUrl);
    Task AsyncHandleDeeplink(std::string deepLinkUrl);
    Task ProcessCustomScheme(std::string deepLinkUrl);
    Task ProcessHttpScheme(std::string deepLinkUrl);

    static std::vector<int32_t> LoadLocalCacheBonus();
    static std::string SerialListBonusID(const std::vector<int32_t>& arrayID);
    static void SaveLocalCacheBonus(const std::string& content);

    // The claimed ids on disk; none when the file is there but cannot be read.
    static std::optional<std::vector<int32_t>> ReadClaims();
    // Adds ids claimed elsewhere (an imported copy of the player's progress) to those on disk.
    // False when the claims could not be read or written.
    static bool MergeClaims(const std::vector<int32_t>& ids);

    // The folder bonus lists are asked for in (absolute, ending in '/').
    std::string BonusFolder() const;

private:
    Task AsyncClaim(std::string name, int32_t id);
    // Whether `id` may still be claimed (else the toast says why); `claimed` gets the ids claimed so far.
    static bool StillOpen(int32_t id, std::vector<int32_t>& claimed);
    // `id` in front of the ids `claimed`, with those claimed meanwhile on disk, written under the store lock.
    static void RecordClaim(int32_t id, std::vector<int32_t> claimed);
    static void Toast(const char* message);
};
