#include "screens/menu/picture_list.h"

#include <algorithm>
#include <cmath>

#include "game/game_state.h"
#include "platform/anim/animator.h"
#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/core/settings_store.h"
#include "platform/net/http.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_group.h"
#include "platform/ui/ui_system.h"
#include "platform/util/util.h"
#include "screens/settings/settings_controller.h"

namespace PictureCells {

void Place(SceneObject* cell, const ItemPosition& slot) {
    auto* rt = RectTransform::Of(cell);
    if (!rt) return;
    rt->anchorMin = rt->anchorMax = {0, 1};
    const glm::vec2 size = slot.maxOffset - slot.minOffset;
    rt->sizeDelta = size;
    rt->SetAnchoredPosition(slot.minOffset + rt->pivot * size);
}

static bool Show(Image* image, std::shared_ptr<Sprite> sprite) {
    if (!image || !sprite || !sprite->texture || sprite->texture->width == 0) return false;
    image->sprite = std::move(sprite);
    image->gameObject->activeSelf = true;
    return true;
}

bool SetImage(Image* image, const std::string& fileName) {
    const std::string path = FileSystem::DataPath(fileName);
    if (!image || !FileSystem::Exists(path)) return false;
    try {
        return Show(image, Util::CreateSprite(path));
    } catch (const std::exception& e) {
        // Gone or unreadable since it was looked for: the placeholder stays.
        Log::Warning(fileName + ": " + e.what());
        return false;
    }
}

bool SetImage(Image* image, const std::vector<uint8_t>& bytes) {
    return image && Show(image, Util::CreateSprite(bytes));
}

// A thumbnail that arrives while its cell waits for a reveal stays hidden until the reveal shows it.
void KeepHeld(ItemDataSource& cell, bool loaded) {
    if (loaded && cell.thumbHeld && cell.imgThumb) cell.imgThumb->gameObject->activeSelf = false;
}

bool IsMediumKind(int32_t k) {
    return k == GameData::ITEM_KIND_FREE_MEDIUM || k == GameData::ITEM_KIND_VIDEO_REWARD_MEDIUM ||
           k == GameData::ITEM_KIND_NEW_ART_MEDIUM || k == GameData::ITEM_KIND_NEW_VIDEO_REWARD_MEDIUM;
}
bool IsLargeKind(int32_t k) {
    return k == GameData::ITEM_KIND_FREE_LARGE || k == GameData::ITEM_KIND_VIDEO_REWARD_LARGE ||
           k == GameData::ITEM_KIND_NEW_ART_LARGE || k == GameData::ITEM_KIND_NEW_VIDEO_REWARD_LARGE;
}
bool IsVideoKind(int32_t k) {
    return k == GameData::ITEM_KIND_VIDEO_REWARD_MEDIUM || k == GameData::ITEM_KIND_VIDEO_REWARD_LARGE ||
           k == GameData::ITEM_KIND_NEW_VIDEO_REWARD_MEDIUM || k == GameData::ITEM_KIND_NEW_VIDEO_REWARD_LARGE;
}

}  // namespace PictureCells

// ---- ItemDataSource ----

void ItemDataSource::Awake() {
    SceneObject* o = gameObject;
    imgThumb = UiLayout::Find<Image>(o, "Thumb");
    imageQuestion = UiLayout::Find<Image>(o, "Question");
    imgVideo = UiLayout::Find<Image>(o, "Video");
    imgNew = UiLayout::Find<Image>(o, "New");
    button = o->GetComponent<Button>();
    text = UiLayout::Find<Text>(o, "Label");
    lbSubTitle = UiLayout::Find<Text>(o, "SubTitle");
    rectDay = UiLayout::Find(o, "Day");
    if (rectDay && !text) text = UiLayout::Find<Text>(rectDay, "Label");
    canvasGroup = o->GetComponent<UiGroup>();
    imgComplex = UiLayout::Find<Image>(o, "Complex");
    imgBanner = UiLayout::Find<Image>(o, "Banner");
    RegisterAnimationEvent("RollEnded", [this] { RollEnded(); });
}

void ItemDataSource::Roll() {
    if (auto* animator = gameObject->GetComponent<Animator>()) animator->Play("Roll");
}
void ItemDataSource::Hide() {
    thumbHeld = true;
    if (imgThumb) imgThumb->gameObject->activeSelf = false;
}
void ItemDataSource::Appear() {
    thumbHeld = false;
    if (imgThumb) imgThumb->gameObject->activeSelf = true;
}
void ItemDataSource::PrePlayAnimation() {
    for (Image* part : {imgVideo, imgNew, imgComplex, imageQuestion})
        if (part) part->gameObject->activeSelf = false;
    Roll();
}

void ItemDataSource::Remove(Image*& part) {
    if (!part) return;
    Scene::Current().Destroy(part->gameObject);
    part = nullptr;
}
void ItemDataSource::Remove(SceneObject*& part) {
    if (!part) return;
    Scene::Current().Destroy(part);
    part = nullptr;
}

void ItemDataSource::ReleaseImages() {
    if (imgThumb) imgThumb->sprite.reset();
    if (imgBanner) imgBanner->sprite.reset();
}

size_t ItemDataSource::TextureBytes() const {
    size_t n = 0;
    for (const Image* image : {imgThumb, imgBanner})
        if (image && image->sprite && image->sprite->texture) n += image->sprite->texture->pixels.size();
    return n;
}

// ---- VerticalListViewController ----

void VerticalListViewController::Awake() {
    if (const auto* editor = gameObject->GetComponent<EditorValues>()) {
        const auto& v = editor->values;
        paddingBottom = v.value("paddingBottom", paddingBottom);
        verticalSpacing = v.value("verticalSpacing", verticalSpacing);
        horizontalSpacing = v.value("horizontalSpacing", horizontalSpacing);
        mediumItemSize = v.value("mediumItemSize", mediumItemSize);
        largeItemSize = v.value("largeItemSize", largeItemSize);
        monthItemHeight = v.value("monthItemHeight", monthItemHeight);
        mediumTemplate = v.value("mediumTemplate", mediumTemplate);
        largeTemplate = v.value("largeTemplate", largeTemplate);
        monthTemplate = v.value("monthTemplate", monthTemplate);
        packTemplate = v.value("packTemplate", packTemplate);
    }
    // The list lives on the content, whose parent (or grandparent) carries the scroll view.
    for (SceneObject* o = gameObject->parent(); o && !scrollRect; o = o->parent())
        scrollRect = o->GetComponent<ScrollView>();
}

void VerticalListViewController::Start() {
    if (Util::IsTablet()) {
        // The pack list keeps its two columns, centred on the wider layout.
        FIXED_SCREEN_WIDTH = 1536;
        if (!packList) columns = 3;
    }
}

float VerticalListViewController::ContentY() const { return gameObject->localPosition.y; }

bool VerticalListViewController::HideColored() const {
    if (SettingsController::instance) return SettingsController::instance->hideColored;
    return SettingsStore::GetInt(SettingsController::SETTING_HIDE_COLORED, 0) != 0;
}

void VerticalListViewController::Layout(const std::vector<GameData>& gameDatas) {
    const bool hide = enableHideColored && HideColored();
    for (const GameData& g : gameDatas) {
        listGameData.push_back(g);
        if (!hide || !g.isFinished) listVisibleGameData.push_back(g);
    }
    const int32_t x0 = (FIXED_SCREEN_WIDTH - columns * mediumItemSize - horizontalSpacing * (columns - 1)) / 2;
    totalItemHeight = paddingTop + paddingBottom;
    int32_t col = 0;
    const ItemPosition* previous = nullptr;
    listItemPositions.reserve(listVisibleGameData.size());
    const size_t first = listItemPositions.size();
    for (size_t i = first; i < listVisibleGameData.size(); ++i) {
        const int32_t kind = listVisibleGameData[i].itemKind;
        const float top = previous ? previous->minOffset.y - verticalSpacing : static_cast<float>(-paddingTop);
        ItemPosition slot;
        slot.itemIndex = static_cast<int32_t>(i);
        if (packList) {
            const float left = static_cast<float>((FIXED_SCREEN_WIDTH - largeItemSize) / 2);
            if (PictureCells::IsMediumKind(kind) && col == 1 && previous) {
                slot.minOffset = {left + largeItemSize - mediumItemSize, previous->minOffset.y};
                slot.maxOffset = {left + largeItemSize, previous->maxOffset.y};
                col = 0;
            } else if (PictureCells::IsMediumKind(kind)) {
                slot.minOffset = {left, top - mediumItemSize};
                slot.maxOffset = {left + mediumItemSize, top};
                totalItemHeight += mediumItemSize + verticalSpacing;
                col = 1;
            } else {
                slot.minOffset = {left, top - largeItemSize};
                slot.maxOffset = {left + largeItemSize, top};
                totalItemHeight += largeItemSize + verticalSpacing;
                col = 0;
            }
        } else if (PictureCells::IsMediumKind(kind) || kind == GameData::ITEM_KIND_NEW_VIDEO_REWARD_LARGE) {
            if (col > 0 && previous) {
                const float x = static_cast<float>(x0 + (horizontalSpacing + mediumItemSize) * col);
                slot.minOffset = {x, previous->minOffset.y};
                slot.maxOffset = {x + mediumItemSize, previous->maxOffset.y};
            } else {
                slot.minOffset = {static_cast<float>(x0), top - mediumItemSize};
                slot.maxOffset = {static_cast<float>(x0 + mediumItemSize), top};
                totalItemHeight += mediumItemSize + verticalSpacing;
            }
            col = (col + 1) % columns;
        } else {
            const int32_t h = kind == GameData::ITEM_KIND_MONTH  ? monthItemHeight
                              : kind == GameData::ITEM_KIND_PACK ? mediumItemSize
                                                                 : largeItemSize;
            slot.minOffset = {static_cast<float>(x0), top - h};
            slot.maxOffset = {static_cast<float>(x0 + largeItemSize), top};
            totalItemHeight += h + verticalSpacing;
            col = 0;
        }
        listItemPositions.push_back(slot);
        previous = &listItemPositions.back();
    }
    totalItemHeight -= verticalSpacing;
    if (auto* rt = RectTransform::Of(gameObject)) {
        rt->sizeDelta.y = static_cast<float>(totalItemHeight);
        gameObject->localPosition.y = 0;
    }
}

static int32_t ViewHeight(const ScrollView* scroll) {
    if (!scroll) return 0;
    UiSystem::Instance().Layout();
    return static_cast<int32_t>(std::ceil(RectTransform::Of(scroll->gameObject)->rect().size.y));
}

void VerticalListViewController::PrepareListGameData(const std::vector<GameData>& gameDatas, int32_t topPadding) {
    Clean();
    paddingTop = topPadding;
    Layout(gameDatas);
    PrepareOnFirstLoad();
}

void VerticalListViewController::PrepareListGameData(const std::vector<GameData>& gameDatas, int32_t topPadding,
                                                     int32_t visibleIndex) {
    paddingTop = topPadding;
    Layout(gameDatas);
    StartAtSlot(visibleIndex, topPadding);
}

void VerticalListViewController::PrepareOnFirstLoad() {
    viewPortHeight = ViewHeight(scrollRect);
    maxVisibleY = MARGIN_ACTIVE_ITEM;
    minVisibleY = -viewPortHeight - MARGIN_ACTIVE_ITEM;
    firstVisibleIndex = lastVisibleIndex = 0;
    const int32_t n = static_cast<int32_t>(listItemPositions.size());
    for (int32_t i = 0; i < n && listItemPositions[i].maxOffset.y >= minVisibleY; ++i) lastVisibleIndex = i;
    for (int32_t i = firstVisibleIndex; i <= lastVisibleIndex && i < n; ++i) PrepareItem(i);
}

void VerticalListViewController::StartAtSlot(int32_t visibleIndex, int32_t topPadding) {
    viewPortHeight = ViewHeight(scrollRect);
    const int32_t n = static_cast<int32_t>(listItemPositions.size());
    visibleIndex = std::clamp(visibleIndex, 0, std::max(0, n - 1));
    float y = 0;
    if (n > 0) {
        y = -listItemPositions[visibleIndex].maxOffset.y - topPadding;
        y = std::min(y, static_cast<float>(totalItemHeight - viewPortHeight));
    }
    // A list shorter than its view cannot scroll anywhere but to its top.
    y = std::max(y, 0.0f);
    gameObject->localPosition.y = y;
    maxVisibleY = std::min(static_cast<int32_t>(std::ceil(MARGIN_ACTIVE_ITEM - y)), MARGIN_ACTIVE_ITEM);
    minVisibleY = maxVisibleY - viewPortHeight - 2 * MARGIN_ACTIVE_ITEM;
    firstVisibleIndex = visibleIndex;
    if (visibleIndex > 0 && visibleIndex < n &&
        listItemPositions[visibleIndex - 1].maxOffset.y == listItemPositions[visibleIndex].maxOffset.y)
        firstVisibleIndex = visibleIndex - 1;
    lastVisibleIndex = firstVisibleIndex;
    for (int32_t i = firstVisibleIndex; i < n && listItemPositions[i].maxOffset.y >= minVisibleY; ++i)
        lastVisibleIndex = i;
    for (int32_t i = firstVisibleIndex; i <= lastVisibleIndex && i < n; ++i) PrepareItem(i);
    savePrevListPosition = y;
    enableScroll = true;
}

void VerticalListViewController::Update() {
    if (!enableScroll) return;
    const bool moving = scrollRect && std::fabs(scrollRect->velocity.y) >= 0.1f;
    if (!listItemPositions.empty() && (moving || !packList)) WalkWindow();
    const float y = ContentY();
    if (verticalListViewDelegate) {
        const float delta = y - savePrevListPosition;
        if (std::fabs(delta) >= 0.1f) verticalListViewDelegate->OnScroll(delta);
    }
    savePrevListPosition = y;
}

void VerticalListViewController::WalkWindow() {
    const float v = scrollRect ? scrollRect->velocity.y : 0.0f;
    if (std::fabs(v) >= 0.1f) {
        maxVisibleY = std::min(static_cast<int32_t>(std::ceil(MARGIN_ACTIVE_ITEM - ContentY())), MARGIN_ACTIVE_ITEM);
        minVisibleY = maxVisibleY - viewPortHeight - 2 * MARGIN_ACTIVE_ITEM;
    }
    const int32_t n = static_cast<int32_t>(listItemPositions.size());
    if (v > 0) {
        int32_t e = lastVisibleIndex;
        for (int32_t i = lastVisibleIndex; i < n && listItemPositions[i].maxOffset.y >= minVisibleY; ++i) e = i;
        if (e > lastVisibleIndex) {
            const int32_t from = lastVisibleIndex + 1;
            lastVisibleIndex = e;
            for (int32_t i = from; i <= e; ++i) PrepareItem(i);
        }
        int32_t i = firstVisibleIndex;
        while (i < n && i <= lastVisibleIndex && listItemPositions[i].minOffset.y > maxVisibleY) ++i;
        if (i > firstVisibleIndex) {
            const int32_t from = firstVisibleIndex;
            firstVisibleIndex = i;
            for (int32_t k = from; k < i; ++k) DeactivateItem(k);
        }
    } else {
        int32_t i = firstVisibleIndex - 1;
        while (i >= 0 && listItemPositions[i].minOffset.y < maxVisibleY) --i;
        if (i + 1 < firstVisibleIndex) {
            const int32_t from = firstVisibleIndex - 1;
            firstVisibleIndex = i + 1;
            for (int32_t k = from; k >= i + 1; --k) PrepareItem(k);
        }
        if (lastVisibleIndex >= 0) {
            int32_t a = lastVisibleIndex + 1;
            for (int32_t k = lastVisibleIndex; k >= 0 && listItemPositions[k].maxOffset.y < minVisibleY; --k) a = k;
            if (a <= lastVisibleIndex) {
                const int32_t to = lastVisibleIndex;
                lastVisibleIndex = a > 0 ? a - 1 : 0;
                for (int32_t k = a; k <= to; ++k) DeactivateItem(k);
            }
        }
    }
}

void VerticalListViewController::PrepareItem(int32_t i) {
    if (i < 0 || i >= static_cast<int32_t>(listItemPositions.size())) return;
    ItemPosition& slot = listItemPositions[i];
    const GameData& data = listVisibleGameData[slot.itemIndex];
    const int32_t kind = data.itemKind;
    if (!slot.go) {
        const std::string& file = packList                            ? mediumTemplate
                                  : PictureCells::IsLargeKind(kind)   ? largeTemplate
                                  : kind == GameData::ITEM_KIND_MONTH ? monthTemplate
                                  : kind == GameData::ITEM_KIND_PACK  ? packTemplate
                                                                      : mediumTemplate;
        std::string error;
        SceneObject* cell = UiLayout::Instantiate(file, gameObject, error);
        if (!cell) return;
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

void VerticalListViewController::QueueTask(const GameData& data, int32_t i, SceneObject* cell) {
    auto task = std::make_shared<LoadImageTask>();
    task->gameData = data;
    task->itemIndex = i;
    task->targetObject = cell;
    currentLoadImageTask[data.itemID] = task;
    StartCoroutine(AsyncLoadTexture(task));
}

void VerticalListViewController::DeactivateItem(int32_t i) {
    if (i < 0 || i >= static_cast<int32_t>(listItemPositions.size())) return;
    if (SceneObject* go = listItemPositions[i].go) go->activeSelf = false;
    CleanTexture();
}

void VerticalListViewController::CleanTexture() {
    // Each walk stops at the first picture not handled: everything beyond was stripped before.
    // Month headers hold no texture and packs load theirs again when they come back, so neither
    // stops a walk; otherwise the cells beyond every header would keep their textures for good.
    auto strip = [this](int32_t i) {
        ItemPosition& slot = listItemPositions[i];
        const int32_t kind = listVisibleGameData[slot.itemIndex].itemKind;
        const bool pack = kind == GameData::ITEM_KIND_PACK && !packList;
        if (kind == GameData::ITEM_KIND_MONTH && !packList) return true;
        if (!pack && !slot.already) return false;
        if (slot.go) {
            if (auto* source = slot.go->GetComponent<ItemDataSource>()) source->ReleaseImages();
            slot.go->activeSelf = false;
        }
        slot.already = slot.alreadyLoadThumb = slot.alreadyLoadBanner = false;
        return true;
    };
    const int32_t n = static_cast<int32_t>(listItemPositions.size());
    for (int32_t i = firstVisibleIndex - PADDING_ITEM_REMOVE_TEXTURE; i >= 0 && i < n && strip(i); --i) {
    }
    for (int32_t i = lastVisibleIndex + PADDING_ITEM_REMOVE_TEXTURE; i >= 0 && i < n && strip(i); ++i) {
    }
    // Textures are shared pointers: a cleared image frees its texture at once.
}

void VerticalListViewController::Clean() {
    listItemPositions.clear();
    listGameData.clear();
    listVisibleGameData.clear();
    // Only cells: the pack screen's preview shares the content.
    std::vector<SceneObject*> cells;
    for (SceneObject* child : gameObject->children()) {
        auto* source = child->GetComponent<ItemDataSource>();
        if (!source) continue;
        cells.push_back(child);
        source->ReleaseImages();
        if (auto it = currentLoadImageTask.find(source->gameData.itemID); it != currentLoadImageTask.end())
            it->second->targetObject = nullptr;
    }
    for (SceneObject* cell : cells) Scene::Current().Destroy(cell);
}

void VerticalListViewController::DisableScrollHandler() {
    if (scrollRect) scrollRect->StopMovement();
    enableScroll = false;
}

SceneObject* VerticalListViewController::GetPositionOfLastItem() const {
    const int32_t i = GlobalGameState::selectedGameItemIndex;
    if (listItemPositions.empty() || i < 0 || i >= static_cast<int32_t>(listItemPositions.size())) return nullptr;
    return listItemPositions[i].go;
}

void VerticalListViewController::OnItemSelected(SceneObject* cell) {
    if (!verticalListViewDelegate || !cell) return;
    if (auto* source = cell->GetComponent<ItemDataSource>())
        verticalListViewDelegate->OnItemSelected(source->itemIndex, cell);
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
                if (show) PictureCells::KeepHeld(*cell, PictureCells::SetImage(cell->imgThumb, file));
                if (ItemPosition* slot = slotOf()) slot->already = true;
            }
        } else if (!data.thumbUrl.empty()) {
            auto request = fetch(data.thumbUrl);
            co_await *request;
            if (!request->isNetworkError && !request->isHttpError) {
                if (liveInWindow()) {
                    if (show)
                        PictureCells::KeepHeld(*cellOf(), PictureCells::SetImage(cellOf()->imgThumb, request->body));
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

size_t VerticalListViewController::TextureBytes() const {
    size_t n = 0;
    for (const SceneObject* c : gameObject->children())
        if (const auto* s = c->GetComponent<ItemDataSource>()) n += s->TextureBytes();
    return n;
}

size_t VerticalListViewController::CellCount() const {
    size_t n = 0;
    for (const ItemPosition& p : listItemPositions) n += p.go != nullptr;
    return n;
}

size_t VerticalListViewController::ActiveCellCount() const {
    size_t n = 0;
    for (const ItemPosition& p : listItemPositions) n += p.go && p.go->activeSelf;
    return n;
}
