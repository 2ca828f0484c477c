#include "game/store_notices.h"

#include <filesystem>
#include <string>

#include "game/game_state.h"
#include "game/player_notices.h"
#include "platform/core/log.h"

const char* StoreNotices::UnsavedMessage(StoreFault fault) {
    switch (fault) {
        case StoreFault::StorageFull: return GlobalConstant::ERROR_PROGRESS_NOT_SAVED_FULL;
        case StoreFault::ReadOnly: return GlobalConstant::ERROR_PROGRESS_NOT_SAVED_READ_ONLY;
        case StoreFault::Unreadable: return GlobalConstant::ERROR_PROGRESS_NOT_SAVED_UNREADABLE;
        default: return GlobalConstant::ERROR_PROGRESS_NOT_SAVED;
    }
}

void StoreNotices::Tell(StoreFault fault) {
    // The cache stamps only cost a download again; the finished and bonus pictures are the player's.
    bool progress = false;
    for (const std::string& path : GlobalData::TakeSetAside()) {
        const std::string name = std::filesystem::path(path).filename().string();
        for (const char* file : {GlobalData::GAME_FINISHED, GlobalData::BONUS_FILE})
            progress = progress || name.rfind(std::string(file) + ".", 0) == 0;
    }
    if (progress) PlayerNotices::Toast(GlobalConstant::ERROR_PROGRESS_DAMAGED, 3);
    // Every solve after the first would say it again: the player knows by then.
    if (fault == StoreFault::None || toldUnsaved) return;
    toldUnsaved = true;
    Log::Warning(std::string("store: the player is told: ") + UnsavedMessage(fault));
    PlayerNotices::Toast(UnsavedMessage(fault), 3);
}
