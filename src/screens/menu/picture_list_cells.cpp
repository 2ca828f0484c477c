// The list's cells: made from the template of their kind when their slot first comes near, their
// parts chosen by their record, their thumbnails (and a pack's banner) read from the data folder or
// downloaded into it.
#include <memory>
#include <string>

#include "catalogue/picture_files.h"
#include "game/game_state.h"
#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/net/http.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/text.h"
#include "platform/util/util.h"
#include "screens/menu/picture_list.h"

namespace {

// A thumbnail that arrives while its cell waits for a reveal stays hidden until the reveal shows it.
void KeepHeld(ItemDataSource& cell, const CellPicture& picture, bool loaded) {
    if (loaded && picture.image == &ItemDataSource::imgThumb && cell.thumbHeld && cell.imgThumb)
        cell.imgThumb->gameObject->activeSelf = false;
}

}  // namespace

void VerticalListViewController::PrepareItem(int32_t i) {
    if (i < 0 || i >= static_cast<int32_t>(listItemPositions.size())) return;
    ItemPosition& slot = listItemPositions[i];
    const GameData& data = listVisibleGameData[slot.itemIndex];
    const int32_t kind = data.itemKind;
    if (!slot.go) {
        SceneObject* cell = MakeCell(i, data);
        if (!cell) return;
        PictureCells::Place(cell, slot);
        slot.go = cell;
        if ((packList || kind != GameData::ITEM_KIND_MONTH) && !currentLoadImageTask.count(data.itemID))
            QueueTask(data, i, cell);
        return;
    }
    slot.go->activeSelf = true;
    if (kind == GameData::ITEM_KIND_MONTH && !packList) return;
    if (currentLoadImageTask.count(data.itemID)) return;
    if (kind == GameData::ITEM_KIND_PACK && !packList) {
        if (!slot.alreadyLoadThumb || !slot.alreadyLoadBanner) QueueTask(data, i, slot.go);
    } else if (!slot.already) {
        QueueTask(data, i, slot.go);
    }
}

// A cell for slot i from the template of its kind, without the parts its record does not show.
SceneObject* VerticalListViewController::MakeCell(int32_t i, const GameData& data) {
    const int32_t kind = data.itemKind;
    const std::string& file = packList                            ? mediumTemplate
                              : PictureCells::IsLargeKind(kind)   ? largeTemplate
                              : kind == GameData::ITEM_KIND_MONTH ? monthTemplate
                              : kind == GameData::ITEM_KIND_PACK  ? packTemplate
                                                                  : mediumTemplate;
    std::string error;
    SceneObject* cell = UiLayout::Instantiate(file, gameObject, error);
    if (!cell) return nullptr;
    auto* source = cell->GetComponent<ItemDataSource>();
    if (!source) source = cell->AddComponent<ItemDataSource>();
    source->itemIndex = i;
    source->gameData = data;
    if (source->button) source->button->AddListener([this, cell] { OnItemSelected(cell); });
    const bool plainKind = kind == GameData::ITEM_KIND_FREE_MEDIUM || kind == GameData::ITEM_KIND_FREE_LARGE ||
                           kind == GameData::ITEM_KIND_VIDEO_REWARD_MEDIUM ||
                           kind == GameData::ITEM_KIND_VIDEO_REWARD_LARGE;
    // Pictures of the main list open without a video; the pack's unsolved video pictures show it.
    if (!packList || data.isFinished || !PictureCells::IsVideoKind(kind)) ItemDataSource::Remove(source->imgVideo);
    if (data.isFinished || plainKind) ItemDataSource::Remove(source->imgNew);
    if (data.isFinished) ItemDataSource::Remove(source->imageQuestion);
    // The pack's cells show their thumbnails over the tile, which stays plain behind them.
    else if (source->imageQuestion && !packList)
        source->imageQuestion->color = PictureCells::CategoryColour(data.categoryids);
    // The count tells what a picture asks of the player without giving the picture away.
    if (auto* pieces =
            source->imageQuestion ? UiLayout::Find<Text>(source->imageQuestion->gameObject, "Pieces") : nullptr) {
        if (packList || data.pieces <= 0)
            pieces->gameObject->activeSelf = false;
        else
            pieces->text = PictureCells::PieceCount(data.pieces);
    }
    if (!(GlobalGameState::testMode && data.complexArt)) ItemDataSource::Remove(source->imgComplex);
    if (packList) {
        ItemDataSource::Remove(source->rectDay);
    } else if (kind == GameData::ITEM_KIND_MONTH) {
        if (source->text) source->text->text = data.title;
    } else if (data.day > 0) {
        if (source->text) source->text->text = std::to_string(data.day);
    } else {
        ItemDataSource::Remove(source->rectDay);
    }
    if (kind == GameData::ITEM_KIND_PACK && !packList) {
        if (source->text) source->text->text = data.title;
        if (source->lbSubTitle) source->lbSubTitle->text = data.subTitle;
    }
    cell->name = "Cell" + std::to_string(i);
    return cell;
}

void VerticalListViewController::QueueTask(const GameData& data, int32_t i, SceneObject* cell) {
    auto task = std::make_shared<LoadImageTask>();
    task->gameData = data;
    task->itemIndex = i;
    task->targetObject = cell;
    currentLoadImageTask[data.itemID] = task;
    StartCoroutine(AsyncLoadTexture(task));
}

ItemDataSource* VerticalListViewController::CellOf(const LoadImageTask& task) const {
    return task.targetObject ? task.targetObject->GetComponent<ItemDataSource>() : nullptr;
}

ItemPosition* VerticalListViewController::SlotOf(const LoadImageTask& task) {
    if (!task.targetObject || task.itemIndex < 0 || task.itemIndex >= static_cast<int32_t>(listItemPositions.size()))
        return nullptr;
    ItemPosition& slot = listItemPositions[task.itemIndex];
    return slot.go == task.targetObject ? &slot : nullptr;
}

Task VerticalListViewController::AsyncLoadTexture(std::shared_ptr<LoadImageTask> task) {
    co_await Wait::FrameTime();
    const GameData& data = task->gameData;
    if (packList || data.itemKind != GameData::ITEM_KIND_PACK) {
        const bool show = packList || data.isFinished || AlwaysShowThumb;
        // Named rather than a temporary inside the co_await, which GCC frees twice.
        const CellPicture thumb{data.GetThumbUrl(), data.thumbUrl, &ItemDataSource::imgThumb, &ItemPosition::already,
                                show};
        co_await AsyncLoadPicture(task, thumb);
    } else {
        const CellPicture parts[] = {
            {data.GetThumbUrl(), data.thumbUrl, &ItemDataSource::imgThumb, &ItemPosition::alreadyLoadThumb, true},
            {data.GetImageUrl(), data.imageUrl, &ItemDataSource::imgBanner, &ItemPosition::alreadyLoadBanner, true}};
        for (const CellPicture& part : parts) {
            if (ItemPosition* slot = SlotOf(*task); slot && slot->*part.done) continue;
            co_await AsyncLoadPicture(task, part);
        }
    }
    co_await Wait::FrameTime();
    if (auto it = currentLoadImageTask.find(data.itemID); it != currentLoadImageTask.end() && it->second == task)
        currentLoadImageTask.erase(it);
}

Task VerticalListViewController::AsyncLoadPicture(std::shared_ptr<LoadImageTask> task, CellPicture picture) {
    const int32_t version = task->gameData.version;
    bool stored = FileSystem::Exists(FileSystem::DataPath(picture.file));
    // From the data folder, when the cell still exists; false when the file turns out to be no picture.
    const auto fromFile = [this, &task, &picture] {
        ItemDataSource* cell = CellOf(*task);
        if (!cell) return true;
        if (picture.show) {
            const bool loaded = PictureCells::SetImage(cell->*picture.image, picture.file);
            // Earlier releases kept whatever came with a 200.
            if (!loaded && cell->*picture.image != nullptr) {
                Log::Warning("picture list: " + picture.file + " is no picture; deleted");
                PictureFiles::Delete(picture.file);
                return false;
            }
            KeepHeld(*cell, picture, loaded);
        }
        if (ItemPosition* slot = SlotOf(*task)) slot->*picture.done = true;
        return true;
    };
    if (PictureFiles::IsCurrent(picture.file, version) || (stored && picture.url.empty())) {
        if (fromFile()) co_return;
        stored = false;
    }
    if (picture.url.empty()) co_return;
    const std::shared_ptr<HttpRequest> request = Http::Get(picture.url);
    co_await *request;
    std::shared_ptr<Sprite> sprite;
    if (!request->isNetworkError && !request->isHttpError) {
        sprite = Util::CreateSprite(request->body);
        // A captive portal's sign-in page comes with a 200 too: only a picture is kept.
        if (!PictureCells::IsUsable(sprite)) {
            Log::Warning("picture list: " + picture.url + " is no picture; not kept");
            sprite.reset();
        }
    }
    if (!sprite) {
        // The picture's earlier version is better than the placeholder.
        if (stored) fromFile();
        co_return;
    }
    if (task->targetObject && InWindow(task->itemIndex) && task->targetObject->activeInHierarchy() && SlotOf(*task)) {
        if (picture.show)
            KeepHeld(*CellOf(*task), picture, PictureCells::SetImage(CellOf(*task)->*picture.image, sprite));
        SlotOf(*task)->*picture.done = true;
    }
    try {
        PictureFiles::Store(picture.file, version, request->body);
    } catch (const FileError& e) {
        // Shown from memory all the same; the next time the cell comes it is fetched again.
        Log::Error(std::string("picture list: ") + e.what());
    }
}
