/*
 * Takes the waiting links once a frame and runs a coroutine for each: parse the link, check its id
 * against the claimed-id file, download the list, store the pictures, and last record the id. That
 * file is the shared state. Several claims can be under way at once, so it is read again after the
 * download and merged with what is on disk when written. A failure before the last step leaves the
 * id unclaimed, so the same link can be tried again.
 */
#include "game/services/bonus_link_handler.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "catalogue/catalogue_base.h"
#include "catalogue/feed_addresses.h"
#include "catalogue/global_data.h"
#include "catalogue/records.h"
#include "game/game_state.h"
#include "game/player_notices.h"
#include "game/services/deeplink_parser.h"
#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/net/http.h"
#include "platform/net/url.h"
#include "platform/os/deep_link.h"

namespace {

// A list on this device (a file, or a server on the loopback) needs no internet to be fetched.
bool ServedFromThisDevice(const std::string& address) {
    const std::string scheme = Url::Scheme(address);
    if (scheme == "file") return true;
    if (scheme != "http" && scheme != "https") return false;
    const size_t start = address.find("://") + 3;
    std::string host = address.substr(start, address.find_first_of("/?#", start) - start);
    // Drops user information before the host. Without an "@", find gives npos and npos + 1 wraps
    // to 0, so the text stays whole: "me@localhost:8080" becomes "localhost:8080", and the port
    // goes below.
    host = host.substr(host.find('@') + 1);
    // Tested before the cut at ":", because a bracketed IPv6 host contains colons itself.
    if (host.rfind("[::1]", 0) == 0) return true;
    host = host.substr(0, host.find(':'));
    // Digits and dots only: without this test a host name that merely begins with "127." would
    // count as the loopback.
    const bool numeric = host.find_first_not_of("0123456789.") == std::string::npos;
    return host == "localhost" || (numeric && host.rfind("127.", 0) == 0);
}

// Only a list with pictures counts: an error page, an HTTP error, text that is not a list or an
// empty list all leave the claim open for another try.
std::optional<GameDataList> ReadBonusList(const HttpRequest& request) {
    if (request.isNetworkError || request.isHttpError) {
        Log::Warning("deep link: " + request.url + ": " + request.error);
        return std::nullopt;
    }
    try {
        GameDataList list = FromJson<GameDataList>(request.text());
        if (list.dataList.empty()) {
            Log::Warning("deep link: " + request.url + ": the bonus list is empty");
            return std::nullopt;
        }
        return list;
    } catch (const RecordFormatError& e) {
        Log::Warning("deep link: " + request.url + ": not a bonus list (" + e.what() + ")");
        return std::nullopt;
    }
}

bool Contains(const std::vector<int32_t>& ids, int32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

BonusLinkHandler::BonusLinkHandler() : internetReachable(Http::InternetReachable) {}

void BonusLinkHandler::Update() {
    for (const std::string& link : DeepLinks::Take()) OnDeepLinkURLOpened(link);
}

void BonusLinkHandler::OnDeepLinkURLOpened(const std::string& deepLinkUrl) {
    // Nothing waits for the coroutine here, so links taken in the same frame are handled side by
    // side.
    StartCoroutine(AsyncHandleDeeplink(deepLinkUrl));
}

// The link is taken by value: the coroutine sleeps before it reads the text, and by then the
// caller's string may be gone.
Task BonusLinkHandler::AsyncHandleDeeplink(std::string deepLinkUrl) {
    co_await Wait::Seconds(0.1);
    // The device test comes first, so a local list never asks for reachability. An unset test
    // function counts as no connection.
    if (!ServedFromThisDevice(BonusFolder()) && !(internetReachable && internetReachable())) {
        Log::Warning("deep link: no internet connection");
        Toast(GlobalConstant::ERROR_NETWORK);
        co_return;
    }
    // Every string starts with an empty prefix, so an empty setting turns its kind of link off
    // instead of matching everything. The custom scheme is tried first, and a link that fits
    // neither prefix is dropped without a toast.
    if (!scheme.empty() && deepLinkUrl.starts_with(scheme)) {
        co_await ProcessCustomScheme(deepLinkUrl);
    } else if (!httpScheme.empty() && deepLinkUrl.starts_with(httpScheme)) {
        co_await ProcessHttpScheme(deepLinkUrl);
    }
}

Task BonusLinkHandler::ProcessCustomScheme(std::string deepLinkUrl) {
    const std::optional<BonusClaim> claim = DeeplinkParser::ParseSchemeLink(deepLinkUrl, scheme);
    if (!claim) co_return;
    co_await AsyncClaim(claim->name, claim->id);
}

Task BonusLinkHandler::ProcessHttpScheme(std::string deepLinkUrl) {
    const std::optional<BonusClaim> claim = DeeplinkParser::ParseWebLink(deepLinkUrl);
    if (!claim) co_return;
    co_await AsyncClaim(claim->name, claim->id);
}

// `claimed` is written only when the answer is true; on false the caller's list keeps its old
// contents.
bool BonusLinkHandler::StillOpen(int32_t id, std::vector<int32_t>& claimed) {
    std::optional<std::vector<int32_t>> read = ReadClaims();
    // Claims that cannot be read cannot be kept either: writing the new id alone would lose them.
    if (!read) {
        Toast(GlobalConstant::ERROR_NETWORK);
        return false;
    }
    if (Contains(*read, id)) {
        Toast(GlobalConstant::ERROR_BONUS_HAS_CLAIMED);
        return false;
    }
    claimed = std::move(*read);
    return true;
}

Task BonusLinkHandler::AsyncClaim(std::string name, int32_t id) {
    std::vector<int32_t> ids;
    // This early check spares a download for an id already used. It cannot settle the matter: two
    // links with id 7 may both pass here, and the one whose download ends later is stopped by the
    // second check.
    if (!StillOpen(id, ids)) co_return;
    const std::string address = DeeplinkParser::BonusListAddress(BonusFolder(), name);
    if (address.empty()) {
        Log::Warning("deep link: the bonus name \"" + name + "\" names no list");
        co_return;
    }
    // Declared outside the block so that the parsed list outlives the request, whose handle is let
    // go at the closing brace.
    std::optional<GameDataList> list;
    {
        const std::shared_ptr<HttpRequest> request = Http::Get(address);
        co_await *request;
        list = ReadBonusList(*request);
    }
    if (!list) {
        Toast(GlobalConstant::ERROR_NETWORK);
        co_return;
    }
    // Another link with this id may have been claimed while this one downloaded.
    if (!StillOpen(id, ids)) co_return;
    // The pictures are kept long after the list's address is gone: their addresses are made whole now.
    FeedAddresses::Resolve(list->dataList, address);
    // Before the menu has loaded the store, its bonus file is read first, so nothing in it is lost.
    if (!GlobalData::localBonusDataList) GlobalData::InitGlobalData();
    // AddLocalBonus changes the list in memory before anything is saved. This copy puts it back if
    // the save fails, so that pictures of an unclaimed bonus do not linger there and go out with a
    // later save.
    const std::vector<GameData> before = GlobalData::localBonusDataList->dataList;
    const size_t added = GlobalData::AddLocalBonus(list->dataList);
    // A claim recorded without its pictures on disk could never deliver them: it stays open.
    if (!GlobalData::SaveLocalBonus()) {
        GlobalData::localBonusDataList->dataList = before;
        Log::Error("deep link: bonus \"" + name + "\" with id " + std::to_string(id) +
                   " not claimed: its pictures cannot be stored");
        Toast(GlobalConstant::ERROR_BONUS_NOT_SAVED);
        co_return;
    }
    // Recorded after the pictures are saved, never before: if the game stops between the two
    // steps, the id is still open and the link can be used again.
    RecordClaim(id, ids);
    Log::Info("deep link: bonus \"" + name + "\" claimed with id " + std::to_string(id) + ", " +
              std::to_string(list->dataList.size()) + " pictures, " + std::to_string(added) + " of them new");
    Toast(GlobalConstant::ERROR_CLAIMED_BONUS_SUCCESS);
}

// An unreadable file looks the same as no claims here. Code that goes on to write the file needs
// ReadClaims, which keeps the two apart.
std::vector<int32_t> BonusLinkHandler::LoadLocalCacheBonus() { return ReadClaims().value_or(std::vector<int32_t>{}); }

std::optional<std::vector<int32_t>> BonusLinkHandler::ReadClaims() {
    const std::string path = FileSystem::DataPath(CACHE_BONUS);
    std::error_code missing;
    // No file yet is the normal state before the first claim, so it gives an empty list, not a
    // failure.
    if (!std::filesystem::exists(path, missing)) return std::vector<int32_t>{};
    try {
        // Something that exists at this path but is not a file, such as a folder, joins the
        // unreadable case through the catch below.
        if (!FileSystem::Exists(path)) throw FileError(path + ": not a file");
        return DeeplinkParser::ParseClaimIds(FileSystem::ReadAllText(path));
    } catch (const FileError& e) {
        Log::Error(std::string("deep link: the claimed ids cannot be read: ") + e.what());
        return std::nullopt;
    }
}

std::string BonusLinkHandler::SerialListBonusID(const std::vector<int32_t>& arrayID) {
    return DeeplinkParser::JoinClaimIds(arrayID);
}

void BonusLinkHandler::RecordClaim(int32_t id, std::vector<int32_t> claimed) {
    // Held from the read to the write, so that ids stored in between are not overwritten.
    const StoreLock lock;
    // Ids another game on this data folder claimed since they were read stay claimed.
    if (const std::optional<std::vector<int32_t>> onDisk = ReadClaims()) {
        for (int32_t other : *onDisk)
            if (!Contains(claimed, other)) claimed.push_back(other);
    }
    // With {5, 3} read earlier, {5, 3, 9} now on disk and the new id 7, the loop adds 9 and this
    // line puts 7 in front: "7,5,3,9" is written.
    if (!Contains(claimed, id)) claimed.insert(claimed.begin(), id);
    SaveLocalCacheBonus(SerialListBonusID(claimed));
}

bool BonusLinkHandler::MergeClaims(const std::vector<int32_t>& ids) {
    const StoreLock lock;
    std::optional<std::vector<int32_t>> claimed = ReadClaims();
    // Stops before writing, since a new file built from `ids` alone would replace the claims that
    // could not be read.
    if (!claimed) return false;
    const size_t before = claimed->size();
    // Each id is looked up in the growing list, so repeats within `ids` are added once: {4, 2}
    // merged with {2, 9, 9} gives {4, 2, 9}.
    for (int32_t id : ids)
        if (!Contains(*claimed, id)) claimed->push_back(id);
    // Nothing new means success without touching the disk.
    if (claimed->size() == before) return true;
    try {
        FileSystem::WriteAllText(FileSystem::DataPath(CACHE_BONUS), SerialListBonusID(*claimed));
        return true;
    } catch (const FileError& e) {
        Log::Error(std::string("deep link: the claimed ids cannot be saved: ") + e.what());
        return false;
    }
}

// Replaces the whole file, so `content` must hold all ids, not just the new one. A failed write is
// only logged; MergeClaims does its own writing because it has to report failure.
void BonusLinkHandler::SaveLocalCacheBonus(const std::string& content) {
    try {
        FileSystem::WriteAllText(FileSystem::DataPath(CACHE_BONUS), content);
    } catch (const FileError& e) {
        Log::Error(std::string("deep link: the claimed ids cannot be saved: ") + e.what());
    }
}

std::string BonusLinkHandler::BonusFolder() const {
    std::string folder = CatalogueBase::Address(requestDeepLinkUrl);
    // An empty address stays empty instead of becoming "/", and BonusListAddress then gives no
    // address, which ends the claim.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

void BonusLinkHandler::Toast(const char* message) {
    Log::Info(std::string("deep link: ") + message);
    PlayerNotices::Toast(message, TOAST_SECONDS);
}
