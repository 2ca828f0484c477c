/*
 * Keeps the finished pictures, the bonus pictures and the cache stamps in memory and mirrors each
 * in a file. Load sorts every read into one of four outcomes; a failed one makes LoadInto put the
 * name in heldFiles, and Write refuses that name until a later LoadInto gets through. Changes to
 * the finished list and saves of the bonus list run under a StoreLock and merge what the file
 * holds into memory before they write the whole list back. Cache stamps are written straight from
 * memory.
 */
#include "catalogue/global_data.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <iterator>
#include <unordered_set>
#include <utility>

#include "platform/core/file_system.h"
#include "platform/core/log.h"

namespace {

constexpr const char* BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// What became of reading one store file.
enum class Read { Loaded, Missing, SetAside, Failed };

// Reads the record in `name`. Content that does not parse is set aside as NAME.corrupt (or
// NAME.corrupt.1, ... beside earlier ones; its path goes to `setAside`) and the record starts empty;
// a file the system cannot read (permissions, a failing disk) is left where it is, since the
// player's progress may well be intact in it.
template <typename Record>
Read Load(const char* name, Record& record, std::vector<std::string>& setAside) {
    const std::string path = FileSystem::DataPath(name);
    if (!FileSystem::Exists(path)) return Read::Missing;
    std::string text;
    try {
        text = FileSystem::ReadAllText(path);
    } catch (const FileError& e) {
        Log::Error(std::string("Local store file ") + name + " cannot be read (" + e.what() +
                   "); it is kept as it is and not written over");
        return Read::Failed;
    }
    try {
        record = FromJson<Record>(text);
        return Read::Loaded;
    } catch (const std::exception& e) {
        // Moving the damaged file away frees its name, so the next Write creates a new file there
        // instead of replacing the old content.
        const std::string kept = FileSystem::MoveAside(path, ".corrupt");
        Log::Error(std::string("Local store file ") + name + " is unreadable (" + e.what() + "); starting it empty" +
                   (kept.empty() ? "" : ", the old file is kept as " + kept));
        if (!kept.empty()) setAside.push_back(kept);
        return Read::SetAside;
    }
}

StoreFault FaultOf(int code) {
    switch (code) {
        case ENOSPC:
        case EDQUOT: return StoreFault::StorageFull;
        case EROFS:
        case EACCES:
        case EPERM: return StoreFault::ReadOnly;
        default: return StoreFault::Unwritable;
    }
}

}  // namespace

template <typename Record>
void GlobalData::LoadInto(const char* name, std::optional<Record>& record) {
    // Read into a separate record, so that a failed read leaves what memory already had. `record`
    // holds a value on every return, which BoundBonus and LoadFinished rely on when they
    // dereference it. A missing or damaged file gives an empty record and lifts the hold.
    Record loaded;
    if (Load(name, loaded, setAside) == Read::Failed) {
        heldFiles.insert(name);
        if (!record) record = Record{};
        return;
    }
    heldFiles.erase(name);
    record = std::move(loaded);
}

StoreFault GlobalData::Write(const char* name, const std::string& text) {
    if (heldFiles.count(name)) {
        Log::Error(std::string("Local store file ") + name + " was not readable: the change stays in memory");
        return StoreFault::Unreadable;
    }
    try {
        FileSystem::WriteAllText(FileSystem::DataPath(name), text);
        return StoreFault::None;
    } catch (const FileError& e) {
        Log::Error(std::string("Local store file ") + name + " cannot be written: " + e.what());
        return FaultOf(e.code);
    }
}

std::vector<std::string> GlobalData::TakeSetAside() { return std::exchange(setAside, {}); }

void GlobalData::InitGlobalData() {
    LoadFinished();
    LoadInto(BONUS_FILE, localBonusDataList);
    // Has to come before BoundBonus: the note must cover all that the file held, including
    // pictures about to be cut. Otherwise SaveLocalBonus would take the cut ones for another
    // game's and bring them back.
    NoteBonusOnDisk();
    BoundBonus();
    LoadInto(DATA_CACHE, cacheDataList);
}

void GlobalData::NoteBonusOnDisk() {
    bonusOnDisk.clear();
    if (localBonusDataList)
        for (const GameData& g : localBonusDataList->dataList) bonusOnDisk.insert(g.itemID);
}

void GlobalData::BoundBonus() {
    // Earlier versions added a whole list again for every claim: a file may repeat its pictures.
    std::vector<GameData>& bonus = localBonusDataList->dataList;
    std::unordered_set<int32_t> seen;
    const size_t read = bonus.size();
    // insert reports false for an itemID already seen, so the first of each stays: 5, 7, 5 becomes
    // 5, 7.
    std::erase_if(bonus, [&seen](const GameData& g) { return !seen.insert(g.itemID).second; });
    if (bonus.size() < read)
        Log::Warning("bonus pictures: " + std::to_string(read - bonus.size()) + " repeated ones dropped");
    if (bonus.size() > MAX_BONUS_PICTURES) {
        Log::Warning("bonus pictures: " + std::to_string(bonus.size()) + " are over the cap of " +
                     std::to_string(MAX_BONUS_PICTURES) + "; the oldest " +
                     std::to_string(bonus.size() - MAX_BONUS_PICTURES) + " are dropped");
        // AddLocalBonus puts new pictures in front, so the oldest are at the end and are what the
        // cut removes.
        bonus.resize(MAX_BONUS_PICTURES);
    }
}

void GlobalData::LoadFinished() {
    // Pictures finished while the file could not be read join what it holds once it can be.
    std::vector<int32_t> unsaved;
    // Copied out first because a successful LoadInto replaces the list. If the read fails again,
    // the list is untouched and the loop below finds every id already in it.
    if (gameFinishedDataList && heldFiles.count(GAME_FINISHED)) unsaved = gameFinishedDataList->dataList;
    LoadInto(GAME_FINISHED, gameFinishedDataList);
    std::vector<int32_t>& ids = gameFinishedDataList->dataList;
    for (int32_t id : unsaved) {
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
}

void GlobalData::MergeFinished() {
    // With nothing loaded, or with the file held, a full load is due: it tries the file again and
    // lifts the hold if that works.
    if (!gameFinishedDataList || heldFiles.count(GAME_FINISHED)) {
        LoadFinished();
        return;
    }
    // Another game on this data folder may have finished pictures since the file was read.
    GameFinishedDataList onDisk;
    if (Load(GAME_FINISHED, onDisk, setAside) != Read::Loaded) return;
    std::vector<int32_t>& ids = gameFinishedDataList->dataList;
    // Ids are only added: 1, 2 in memory and 2, 3 in the file give 1, 2, 3.
    for (int32_t id : onDisk.dataList) {
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
}

StoreFault GlobalData::CacheNewGame(const GameData& gameData) {
    // Taken before the merge and kept through the write, as the two have to act as one step: ids
    // another game stored in between would be lost.
    const StoreLock lock;
    MergeFinished();
    std::vector<int32_t>& ids = gameFinishedDataList->dataList;
    // Looked up after the merge, since the id may just have come in from the file.
    if (std::find(ids.begin(), ids.end(), gameData.itemID) != ids.end()) return StoreFault::None;
    ids.push_back(gameData.itemID);
    return Write(GAME_FINISHED, ToJson(*gameFinishedDataList));
}

StoreFault GlobalData::AddFinished(const std::vector<int32_t>& itemIDs) {
    const StoreLock lock;
    MergeFinished();
    std::vector<int32_t>& ids = gameFinishedDataList->dataList;
    const size_t before = ids.size();
    for (int32_t id : itemIDs)
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    // The loop only appends, so an equal size means that nothing new came in and no write is
    // needed.
    if (ids.size() == before) return StoreFault::None;
    return Write(GAME_FINISHED, ToJson(*gameFinishedDataList));
}

StoreFault GlobalData::RemoveFromFinished(const GameData& gameData) {
    const StoreLock lock;
    MergeFinished();
    std::vector<int32_t>& ids = gameFinishedDataList->dataList;
    const auto found = std::find(ids.begin(), ids.end(), gameData.itemID);
    if (found == ids.end()) return StoreFault::None;
    ids.erase(found);
    // An emptied list is stored as no file at all, which LoadInto reads back as an empty record.
    if (!ids.empty()) return Write(GAME_FINISHED, ToJson(*gameFinishedDataList));
    // Write makes this check itself, but deleting goes round Write, so without it a held file
    // would be removed along with the progress in it.
    if (heldFiles.count(GAME_FINISHED)) return StoreFault::Unreadable;
    FileSystem::Delete(FileSystem::DataPath(GAME_FINISHED));
    return StoreFault::None;
}

bool GlobalData::IsGameFinished(int32_t itemID) {
    if (!gameFinishedDataList) return false;
    const std::vector<int32_t>& ids = gameFinishedDataList->dataList;
    return std::find(ids.begin(), ids.end(), itemID) != ids.end();
}

size_t GlobalData::AddLocalBonus(const std::vector<GameData>& pictures) {
    if (!localBonusDataList) localBonusDataList = GameDataList{};
    std::vector<GameData>& bonus = localBonusDataList->dataList;
    std::unordered_set<int32_t> known;
    for (const GameData& g : bonus) known.insert(g.itemID);
    std::vector<GameData> added;
    for (const GameData& g : pictures) {
        // `known` takes in each id as it is met, so this passes over pictures already stored as
        // well as repeats within `pictures`.
        if (!known.insert(g.itemID).second) continue;
        // Beyond the cap they would only be cut again.
        if (added.size() == MAX_BONUS_PICTURES) {
            Log::Warning("bonus pictures: a list brings more new ones than the cap of " +
                         std::to_string(MAX_BONUS_PICTURES) + "; only its first ones are kept");
            break;
        }
        added.push_back(g);
    }
    // A single insert keeps their order: new 8, 9 before old 3, 4 gives 8, 9, 3, 4. No more than
    // the cap were added, so BoundBonus can cut only older ones. Moving the elements out leaves
    // the size of `added` as it was, so the count returned is right.
    bonus.insert(bonus.begin(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    BoundBonus();
    return added.size();
}

bool GlobalData::SaveLocalBonus() {
    const StoreLock lock;
    // Pictures another game on this data folder stored meanwhile stay with them; those this game
    // has let go of since (past the cap) stay gone.
    if (localBonusDataList && !heldFiles.count(BONUS_FILE)) {
        GameDataList onDisk;
        if (Load(BONUS_FILE, onDisk, setAside) == Read::Loaded) {
            // What remains was stored by another game. With 1, 2 noted and 1, 2, 3 now in the
            // file, only 3 is added, and 2 stays gone if memory has dropped it.
            std::erase_if(onDisk.dataList, [](const GameData& g) { return bonusOnDisk.count(g.itemID) != 0; });
            AddLocalBonus(onDisk.dataList);
        }
    }
    const GameDataList empty;
    const bool written = Write(BONUS_FILE, BYTE_ORDER_MARK + ToJson(localBonusDataList ? *localBonusDataList
                                                                                       : empty)) == StoreFault::None;
    // After a refused write the file still has its earlier content, so the note must go on
    // describing that.
    if (written) NoteBonusOnDisk();
    // Raised even when the write failed, because the merge above may have changed the list in
    // memory.
    ++bonusRevision;
    return written;
}

void GlobalData::CacheNewCategory(const Category& category) {
    if (!cacheDataList) cacheDataList = DataCacheDataList{};
    const std::string name = category.GetFileName();
    const std::string now = std::to_string(Clock::UtcSeconds());
    auto& stamps = cacheDataList->dataCaches;
    const auto found =
        std::find_if(stamps.begin(), stamps.end(), [&](const DataCache& c) { return c.fileName == name; });
    // One stamp per file name: a known one is renewed in place, so the list grows only with new
    // names.
    if (found != stamps.end()) {
        found->dateTime = now;
    } else {
        stamps.push_back(DataCache{name, now});
    }
    // The result is not passed on: Write logs a failure, and the stamp in memory still counts for
    // this run.
    Write(DATA_CACHE, ToJson(*cacheDataList));
}

std::optional<int64_t> GlobalData::GetCacheTime(const Category& category) {
    if (!cacheDataList) return std::nullopt;
    const std::string name = category.GetFileName();
    for (const DataCache& stamp : cacheDataList->dataCaches) {
        if (stamp.fileName != name) continue;
        const std::string& text = stamp.dateTime;
        int64_t seconds = 0;
        // from_chars stops at the first character it cannot use, so the end has to be checked as
        // well: "1700" is accepted, while "12:30" stops after 12 and counts as no stamp. A number
        // too large for int64_t is refused through `error`.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
        return seconds;
    }
    return std::nullopt;
}

bool GlobalData::IsCacheFresh(const Category& category, double periodMinutes) {
    const std::optional<int64_t> stamp = GetCacheTime(category);
    if (!stamp) return false;
    const int64_t age = Clock::UtcSeconds() - *stamp;
    // Dividing as a double keeps part minutes: 90 seconds are 1.5 minutes, fresh for a period of 2
    // but not for one of 1.5. A period of 0 makes every cache stale.
    return age >= 0 && static_cast<double>(age) / 60.0 < periodMinutes;
}

// Clears memory only. The files in the data folder stay, and the next InitGlobalData reads them
// again.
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
    heldFiles.clear();
    bonusOnDisk.clear();
    setAside.clear();
    bonusRevision = 0;
}
