#pragma once

#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "catalogue/records.h"
#include "platform/core/clock.h"

// Why the store could not write one of its files.
enum class StoreFault {
    None,
    StorageFull,  // no space left (or over the quota)
    ReadOnly,     // the folder or the file system refuses writes
    Unreadable,   // the file is there but does not read: it is not written over
    Unwritable,   // any other refusal (a folder in the file's place, a failing disk)
};

// The process-wide local store: the player's progress and the catalogue caches (each mirrored in a
// file of the data folder) and the catalogue lists the main menu has loaded in this process.
class GlobalData {
public:
    static constexpr const char* GAME_FINISHED = "game_finished";
    static constexpr const char* BONUS_FILE = "bonus.json";
    static constexpr const char* DATA_CACHE = "data_cache.json";
    // The bonus list is read whole at every launch: links may not grow it without end.
    static constexpr size_t MAX_BONUS_PICTURES = 5000;

    static inline std::optional<GameFinishedDataList> gameFinishedDataList;
    static inline std::optional<DataCacheDataList> cacheDataList;
    static inline std::vector<GameData> ListGameData;
    static inline std::vector<Category> ListCategory;
    static inline std::optional<NewsItemDataList> newsDataList;
    static inline std::optional<PageItemDataList> pageItemDataList;
    static inline std::optional<GameDataList> dailyDataList;
    static inline std::optional<GameDataList> localBonusDataList;
    static inline std::optional<AdDisplayConfig> adDisplayConfig;

    // Loads the finished list, the bonus list and the cache stamps; creates no file. A bonus picture
    // the file holds twice is kept once, and no more than MAX_BONUS_PICTURES of them. A file whose
    // content is damaged is set aside as NAME.corrupt and its record starts empty. A file the system
    // cannot read is kept and reported, and is not written over in this run (changes stay in memory;
    // the finished list tries the file again before each change and keeps both).
    static void InitGlobalData();
    // Both load the finished list first when nothing has loaded it yet, so a file already on disk
    // (from an earlier run) is never overwritten with less. They say why "game_finished" could not be
    // written (StoreFault::None when it was, or when nothing changed); the list in memory has the
    // change either way.
    static StoreFault CacheNewGame(const GameData& gameData);
    static StoreFault RemoveFromFinished(const GameData& gameData);
    // Adds every id not yet finished (a copy of the player's progress brought in), in one write.
    static StoreFault AddFinished(const std::vector<int32_t>& itemIDs);
    static bool IsGameFinished(int32_t itemID);
    // Puts the pictures not yet among the bonus pictures (by itemID, each once) in front of them, in
    // their order; past MAX_BONUS_PICTURES the oldest go. Returns how many of them were added.
    static size_t AddLocalBonus(const std::vector<GameData>& pictures);
    // False when "bonus.json" was not written (the reason is logged); the list in memory stays as it is.
    static bool SaveLocalBonus();
    // Bumped by every SaveLocalBonus: a screen showing the bonus pictures sees that they changed.
    static inline uint64_t bonusRevision = 0;
    // Stamps the category's cache file (Category::GetFileName) with now, in UTC seconds.
    static void CacheNewCategory(const Category& category);
    // When the category's cache file was last written, in UTC seconds; none when there is no stamp
    // or it is not one of ours (earlier versions wrote local wall-clock time: those count as none).
    static std::optional<int64_t> GetCacheTime(const Category& category);
    // The cache file was stamped less than `periodMinutes` ago. A stamp in the future (a clock that
    // was wrong, a demo's later day) is not fresh: the cache's age is unknown.
    static bool IsCacheFresh(const Category& category, double periodMinutes);

    // The paths that damaged files were set aside to since the last call, oldest first.
    static std::vector<std::string> TakeSetAside();

    // A fresh process state, for tests.
    static void ResetForTests();

private:
    static void LoadFinished();
    // The finished list as memory and the file both have it (the file read again first).
    static void MergeFinished();
    template <typename Record>
    static void LoadInto(const char* name, std::optional<Record>& record);
    static StoreFault Write(const char* name, const std::string& text);
    static void BoundBonus();
    static inline std::set<std::string> heldFiles;
    // The bonus pictures as this process last read or wrote them: any other on disk came from another.
    static void NoteBonusOnDisk();
    static inline std::unordered_set<int32_t> bonusOnDisk;
    static inline std::vector<std::string> setAside;
};
