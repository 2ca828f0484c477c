#include "catalogue/global_data.h"

#include <algorithm>

#include "platform/core/file_system.h"
#include "platform/core/log.h"

namespace {

constexpr const char* BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// The record in `name`, or an empty one when the file is missing or unreadable (then kept aside).
template <typename Record>
Record LoadOrEmpty(const char* name) {
    const std::string path = FileSystem::DataPath(name);
    if (!FileSystem::Exists(path)) return Record{};
    try {
        return FromJson<Record>(FileSystem::ReadAllText(path));
    } catch (const std::exception& e) {
        const bool kept = FileSystem::MoveAside(path, ".corrupt");
        Log::Error(std::string("Local store file ") + name + " is unreadable (" + e.what() + "); starting it empty" +
                   (kept ? ", the old file is kept as " + std::string(name) + ".corrupt" : ""));
        return Record{};
    }
}

void Write(const char* name, const std::string& text) { FileSystem::WriteAllText(FileSystem::DataPath(name), text); }

}  // namespace

void GlobalData::InitGlobalData() {
    LoadFinished();
    localBonusDataList = LoadOrEmpty<GameDataList>(BONUS_FILE);
    cacheDataList = LoadOrEmpty<DataCacheDataList>(DATA_CACHE);
}

void GlobalData::LoadFinished() { gameFinishedDataList = LoadOrEmpty<GameFinishedDataList>(GAME_FINISHED); }

void GlobalData::CacheNewGame(const GameData& gameData) {
    if (!gameFinishedDataList) LoadFinished();
    std::vector<int32_t>& ids = gameFinishedDataList->dataList;
    if (std::find(ids.begin(), ids.end(), gameData.itemID) != ids.end()) return;
    ids.push_back(gameData.itemID);
    Write(GAME_FINISHED, ToJson(*gameFinishedDataList));
}

void GlobalData::RemoveFromFinished(const GameData& gameData) {
    if (!gameFinishedDataList) LoadFinished();
    std::vector<int32_t>& ids = gameFinishedDataList->dataList;
    const auto found = std::find(ids.begin(), ids.end(), gameData.itemID);
    if (found == ids.end()) return;
    ids.erase(found);
    if (!ids.empty()) {
        Write(GAME_FINISHED, ToJson(*gameFinishedDataList));
    } else {
        FileSystem::Delete(FileSystem::DataPath(GAME_FINISHED));
    }
}

bool GlobalData::IsGameFinished(int32_t itemID) {
    if (!gameFinishedDataList) return false;
    const std::vector<int32_t>& ids = gameFinishedDataList->dataList;
    return std::find(ids.begin(), ids.end(), itemID) != ids.end();
}

void GlobalData::SaveLocalBonus() {
    const GameDataList empty;
    Write(BONUS_FILE, BYTE_ORDER_MARK + ToJson(localBonusDataList ? *localBonusDataList : empty));
}

void GlobalData::CacheNewCategory(const Category& category) {
    if (!cacheDataList) cacheDataList = DataCacheDataList{};
    const std::string name = category.GetFileName();
    const std::string now = Clock::Now().Format(CACHE_TIME_FORMAT);
    auto& stamps = cacheDataList->dataCaches;
    const auto found = std::find_if(stamps.begin(), stamps.end(), [&](const DataCache& c) { return c.fileName == name; });
    if (found != stamps.end()) {
        found->dateTime = now;
    } else {
        stamps.push_back(DataCache{name, now});
    }
    Write(DATA_CACHE, ToJson(*cacheDataList));
}

DateTime GlobalData::GetCacheTime(const Category& category) {
    if (cacheDataList) {
        const std::string name = category.GetFileName();
        for (const DataCache& stamp : cacheDataList->dataCaches) {
            if (stamp.fileName != name) continue;
            if (const std::optional<DateTime> time = DateTime::ParseExact(stamp.dateTime, CACHE_TIME_FORMAT)) return *time;
            break;
        }
    }
    return Clock::Today().AddDays(-1);
}

void GlobalData::ResetForTests() {
    gameFinishedDataList.reset();
    cacheDataList.reset();
    ListGameData.clear();
    ListCategory.clear();
    newsDataList.reset();
    pageItemDataList.reset();
    dailyDataList.reset();
    localBonusDataList.reset();
    adDisplayConfig.reset();
}
