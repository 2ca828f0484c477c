// The list's cells: made from the template of their kind when their slot first comes near, their
// parts chosen by their record, their thumbnails (and a pack's banner) read from the data folder or
// downloaded into it.
#include <memory>
#include <string>

#include "game/game_state.h"
#include "platform/core/file_system.h"
#include "platform/net/http.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/text.h"
#include "screens/menu/picture_list.h"

namespace {

// A thumbnail that arrives while its cell waits for a reveal stays hidden until the reveal shows it.
void KeepHeld(ItemDataSource& cell, bool loaded) {
    if (loaded && cell.thumbHeld && cell.imgThumb) cell.imgThumb->gameObject->activeSelf = false;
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

Task VerticalListViewController::AsyncLoadTexture(std::shared_ptr<LoadImageTask> task) {
    co_await Wait::FrameTime();
    const GameData& data = task->gameData;
    // A cell the list still holds, with its slot.
    auto cellOf = [&task]() -> ItemDataSource* {
        return task->targetObject ? task->targetObject->GetComponent<ItemDataSource>() : nullptr;
    };
    auto slotOf = [this, &task]() -> ItemPosition* {
        if (!task->targetObject || task->itemIndex < 0 ||
            task->itemIndex >= static_cast<int32_t>(listItemPositions.size()))
            return nullptr;
        ItemPosition& slot = listItemPositions[task->itemIndex];
        return slot.go == task->targetObject ? &slot : nullptr;
    };
    auto liveInWindow = [&]() {
        return task->targetObject && InWindow(task->itemIndex) && task->targetObject->activeInHierarchy() && slotOf();
    };
    auto fetch = [](const std::string& url) -> std::shared_ptr<HttpRequest> { return Http::Get(url); };

    if (packList || data.itemKind != GameData::ITEM_KIND_PACK) {
        const bool show = packList || data.isFinished || AlwaysShowThumb;
        const std::string file = data.GetThumbUrl();
        if (FileSystem::Exists(FileSystem::DataPath(file))) {
            if (ItemDataSource* cell = cellOf()) {
                if (show) KeepHeld(*cell, PictureCells::SetImage(cell->imgThumb, file));
                if (ItemPosition* slot = slotOf()) slot->already = true;
            }
        } else if (!data.thumbUrl.empty()) {
            auto request = fetch(data.thumbUrl);
            co_await *request;
            if (!request->isNetworkError && !request->isHttpError) {
                if (liveInWindow()) {
                    if (show) KeepHeld(*cellOf(), PictureCells::SetImage(cellOf()->imgThumb, request->body));
                    slotOf()->already = true;
                }
                FileSystem::WriteAllBytes(FileSystem::DataPath(file), request->body);
            }
        }
    } else {
        struct Part {
            std::string file, url;
            bool ItemPosition::*flag;
            Image* ItemDataSource::*image;
        };
        const Part parts[] = {
            {data.GetThumbUrl(), data.thumbUrl, &ItemPosition::alreadyLoadThumb, &ItemDataSource::imgThumb},
            {data.GetImageUrl(), data.imageUrl, &ItemPosition::alreadyLoadBanner, &ItemDataSource::imgBanner}};
        for (const Part& part : parts) {
            if (ItemPosition* slot = slotOf(); slot && slot->*part.flag) continue;
            if (FileSystem::Exists(FileSystem::DataPath(part.file))) {
                if (ItemDataSource* cell = cellOf()) {
                    PictureCells::SetImage(cell->*part.image, part.file);
                    if (ItemPosition* slot = slotOf()) slot->*part.flag = true;
                }
            } else if (!part.url.empty()) {
                auto request = fetch(part.url);
                co_await *request;
                if (!request->isNetworkError && !request->isHttpError) {
                    if (liveInWindow()) {
                        PictureCells::SetImage(cellOf()->*part.image, request->body);
                        slotOf()->*part.flag = true;
                    }
                    FileSystem::WriteAllBytes(FileSystem::DataPath(part.file), request->body);
                }
            }
        }
    }
    co_await Wait::FrameTime();
    if (auto it = currentLoadImageTask.find(data.itemID); it != currentLoadImageTask.end() && it->second == task)
        currentLoadImageTask.erase(it);
}
