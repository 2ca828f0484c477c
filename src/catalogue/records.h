#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/feed_limits.h"

// The catalogue's plain records. JSON: keys are the field names exactly; absent keys keep the
// constructor's defaults; unknown keys are ignored; absent, null and empty strings and lists are
// alike; writing gives every field in declaration order.

// The time pattern of the stamps of earlier versions (local time); stamps are UTC seconds now, and
// one in this pattern reads as of unknown age.
constexpr const char* CACHE_TIME_FORMAT = "yyyy/MM/dd HH:mm:ss";

class GameData {
public:
    static constexpr int ITEM_KIND_FREE_MEDIUM = 1001;
    static constexpr int ITEM_KIND_FREE_LARGE = 1002;
    static constexpr int ITEM_KIND_VIDEO_REWARD_MEDIUM = 1003;
    static constexpr int ITEM_KIND_VIDEO_REWARD_LARGE = 1004;
    static constexpr int ITEM_KIND_PURCHASE = 1005;
    static constexpr int ITEM_KIND_NEW_ART_MEDIUM = 1006;
    static constexpr int ITEM_KIND_NEW_ART_LARGE = 1007;
    static constexpr int ITEM_KIND_MONTH = 1008;
    static constexpr int ITEM_KIND_PACK = 1009;
    static constexpr int ITEM_KIND_NEW_VIDEO_REWARD_MEDIUM = 1010;
    static constexpr int ITEM_KIND_NEW_VIDEO_REWARD_LARGE = 1011;

    int32_t itemID = -1;
    std::string imageUrl;
    std::string thumbUrl;
    std::string mapUrl;
    int32_t itemKind = 0;
    int32_t year = -1;
    int32_t month = -1;
    int32_t day = -1;
    std::string title;
    int32_t hintFree = 0;
    int32_t parentID = 0;
    bool isFinished = false;
    std::string childUrl;
    int32_t version = 1;
    std::string subTitle;
    std::string description;
    std::vector<int32_t> categoryids;
    bool complexArt = false;
    // How many pieces the picture has, where the catalogue says (0: not said).
    int32_t pieces = 0;

    // The names of a picture's cache files in the data folder.
    static std::string GetThumbUrl(int32_t id) { return "thumb_" + std::to_string(id); }
    static std::string GetImageUrl(int32_t id) { return "image_" + std::to_string(id); }
    static std::string GetMapUrl(int32_t id) { return "getgoogle_" + std::to_string(id); }
    static std::string GetPieceUrl(int32_t id) { return "getmicrosoft_" + std::to_string(id); }
    static std::string GetFinishedPieceUrl(int32_t id) { return "getapple_" + std::to_string(id); }
    static std::string GetFinishedWork(int32_t id) { return "finished_" + std::to_string(id); }
    static std::string GetOriginImage(int32_t id) { return "origin_" + std::to_string(id); }
    std::string GetThumbUrl() const { return GetThumbUrl(itemID); }
    std::string GetImageUrl() const { return GetImageUrl(itemID); }
    std::string GetMapUrl() const { return GetMapUrl(itemID); }
    std::string GetPieceUrl() const { return GetPieceUrl(itemID); }
    std::string GetFinishedPieceUrl() const { return GetFinishedPieceUrl(itemID); }
    std::string GetFinishedWork() const { return GetFinishedWork(itemID); }
    std::string GetOriginImage() const { return GetOriginImage(itemID); }

    friend bool operator==(const GameData&, const GameData&) = default;
};

class GameDataList {
public:
    std::vector<GameData> dataList;
    friend bool operator==(const GameDataList&, const GameDataList&) = default;
};

class Category {
public:
    std::string title;
    int32_t categoryID = 0;
    std::string requestUrl;
    bool achievement = false;
    bool bonus = false;

    // Named after the list's address, not the id: another catalogue, or another category with the
    // same id, has a list of its own. FNV-1a, so that every build gives the same name.
    std::string GetFileName() const {
        uint64_t hash = 14695981039346656037ull;
        for (const unsigned char c : requestUrl) hash = (hash ^ c) * 1099511628211ull;
        std::string name = "data_";
        for (int shift = 60; shift >= 0; shift -= 4) name += "0123456789abcdef"[(hash >> shift) & 0xF];
        return name;
    }
    friend bool operator==(const Category&, const Category&) = default;
};

class CategoryList {
public:
    std::vector<Category> dataList;
    friend bool operator==(const CategoryList&, const CategoryList&) = default;
};

class PageItem {
public:
    static constexpr int PAGE_ITEM_KIND_GAME_DATA = 1001;
    static constexpr int PAGE_ITEM_KIND_OPEN_URL = 1002;

    std::string Title;
    std::string SubTitle;
    std::string ThumbUrl;
    int32_t ItemID = 0;
    std::string RequestUrl;
    int32_t ItemKind = 0;
    int32_t HintFree = 0;
    std::string ImageUrl;
    std::string MapUrl;
    std::string PieceUrl;
    std::string Action;
    int32_t Day = 0;
    int32_t Month = 0;
    int32_t Year = 0;
    int32_t ActiveFrom = 0;
    int32_t ActiveEnd = 0;
    std::vector<int32_t> categoryids;

    // The picture record a picture page plays.
    GameData CreateGameData() const;
    friend bool operator==(const PageItem&, const PageItem&) = default;
};

class PageItemDataList {
public:
    std::vector<PageItem> pages;
    friend bool operator==(const PageItemDataList&, const PageItemDataList&) = default;
};

class GameFinishedDataList {
public:
    std::vector<int32_t> dataList;
    friend bool operator==(const GameFinishedDataList&, const GameFinishedDataList&) = default;
};

class DataCache {
public:
    std::string fileName;
    std::string dateTime;
    friend bool operator==(const DataCache&, const DataCache&) = default;
};

class DataCacheDataList {
public:
    std::vector<DataCache> dataCaches;
    friend bool operator==(const DataCacheDataList&, const DataCacheDataList&) = default;
};

class AdDisplayConfig {
public:
    bool fullBeforePlay = false;
    bool fullAfterPlay = false;
    friend bool operator==(const AdDisplayConfig&, const AdDisplayConfig&) = default;
};

// One ad placement of the ad configuration feed.
class AdConfig {
public:
    std::string adProvider;  // "admob", "chartboost" or "colony", compared exactly
    int32_t adKind = 0;      // 1001 banner, 1002 full-screen, 1003 rewarded video
    std::string adID;        // the zone id, read for "colony" only
    std::string extraTag;
    friend bool operator==(const AdConfig&, const AdConfig&) = default;
};

// How the desktop's own sample network behaves for one provider (the desktop has no ad networks);
// real networks ignore it.
class SampleAdNetwork {
public:
    std::string adProvider;
    bool fill = true;          // false: every request ends with no fill
    bool failRequest = false;  // true: every request fails
    int32_t loadDelayMs = 1500;
    int32_t videoMs = 6000;
    friend bool operator==(const SampleAdNetwork&, const SampleAdNetwork&) = default;
};

// The root of the ad configuration feed. The order of the placements matters: the first ready one
// of a kind wins.
class AdConfigs {
public:
    std::vector<AdConfig> listAdConfig;
    std::vector<SampleAdNetwork> sampleNetworks;
    friend bool operator==(const AdConfigs&, const AdConfigs&) = default;
};

class NewsItem {
public:
    std::string title;
    std::string subTitle;
    std::string url;
    std::string thumbUrl;
    std::string buttonTitle;
    friend bool operator==(const NewsItem&, const NewsItem&) = default;
};

class NewsItemDataList {
public:
    std::vector<NewsItem> dataList;
    friend bool operator==(const NewsItemDataList&, const NewsItemDataList&) = default;
};

// Reading and writing by the one rule above. FromJson throws RecordFormatError on text that is not
// a JSON object of the record (a byte-order mark in front is accepted), and keeps no more than
// FeedLimits.
template <typename Record>
Record FromJson(const std::string& text);
template <typename Record>
std::string ToJson(const Record& record);
