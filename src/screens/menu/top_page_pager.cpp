/*
 * Shows page records as cards side by side and slides them one pitch at a time, in an endless loop
 * made by moving an end card to the other side. PreparePages builds the cards and their dots;
 * after that, Update's timer and the drag handlers start the coroutines that move the content.
 * centerX is the centred card's x, so the content rests at -centerX. m_CenterProgress holds the
 * timer back during a move, and pagesGeneration tells a running move that its cards were replaced.
 * Each card fills its own labels and picture, from a stored file or a download.
 */
#include "screens/menu/top_page_pager.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "catalogue/global_data.h"
#include "catalogue/picture_files.h"
#include "game/game_state.h"
#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/net/http.h"
#include "platform/net/kept_copy.h"
#include "platform/os/open_url.h"
#include "platform/runtime/engine.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_sprites.h"
#include "platform/util/util.h"
#include "screen_kit/sound_manager.h"
#include "screens/menu/card_labels.h"
#include "screens/menu/picture_cells.h"
#include "screens/menu/picture_list.h"

namespace {

glm::vec4 ColourOf(const nlohmann::json& v, const char* key, glm::vec4 fallback) {
    // Anything but an array of exactly four entries gives the fallback.
    if (!v.contains(key) || !v[key].is_array() || v[key].size() != 4) return fallback;
    return {v[key][0].get<float>(), v[key][1].get<float>(), v[key][2].get<float>(), v[key][3].get<float>()};
}

bool ShowSprite(Image* image, std::shared_ptr<Sprite> sprite) {
    // On false the image keeps whatever it showed before, which lets callers try another source.
    if (!image || !sprite || !sprite->texture || sprite->texture->width == 0) return false;
    image->sprite = std::move(sprite);
    return true;
}

}  // namespace

// ---- UIPageItem ----

void UIPageItem::Awake() {
    // A template may lack some of these parts, so every later use checks for null.
    imageThumb = UiLayout::Find<Image>(gameObject, "Thumb");
    lbTitle = UiLayout::Find<Text>(gameObject, "Title");
    lbSubTitle = UiLayout::Find<Text>(gameObject, "SubTitle");
    lbAction = UiLayout::Find<Text>(gameObject, "Open/Label");
    btnOpen = UiLayout::Find<Button>(gameObject, "Open");
}

bool UIPageItem::HasAction(const PageItem& page) {
    // A picture can always be opened, a link only when it has an address.
    return page.ItemKind == PageItem::PAGE_ITEM_KIND_GAME_DATA ||
           (page.ItemKind == PageItem::PAGE_ITEM_KIND_OPEN_URL && !page.RequestUrl.empty());
}

void UIPageItem::FitLabels(const PageItem& page) {
    const bool action = HasAction(page);
    // A card that leads nowhere shows no button, and its labels take the card's width.
    if (btnOpen) btnOpen->gameObject->activeSelf = action;
    if (lbAction) {
        // Cards of other kinds get PLAY as well, but HasAction has hidden their button by then.
        const char* fallback = page.ItemKind == PageItem::PAGE_ITEM_KIND_OPEN_URL ? "OPEN" : "PLAY";
        lbAction->text = page.Action.empty() ? fallback : page.Action;
    }
    if (lbTitle) lbTitle->text = CardLabels::OneLine(page.Title);
    if (lbSubTitle) lbSubTitle->text = CardLabels::OneLine(page.SubTitle);
    Text* labels[] = {lbTitle, lbSubTitle};
    // The button's visibility is settled before this call, since the room left for the labels
    // depends on it.
    CardLabels::ClearOfButton(*gameObject, btnOpen ? btnOpen->gameObject : nullptr, labels, 2, LABEL_GAP);
    for (Text* label : labels)
        if (label) CardLabels::FitOneLine(*label, 0.7f);
}

// Picks the card's picture. An unsolved picture with a day shows the built-in one, a picture
// without a day keeps what its template shows, and solved pictures and all other kinds load their
// own.
void UIPageItem::UpdateCard() {
    if (!pageItem) return;
    const PageItem& page = *pageItem;
    FitLabels(page);
    // Takes away the tint that an earlier call may have set while the picture was unsolved.
    if (imageThumb) imageThumb->color = glm::vec4(1);
    if (page.ItemKind == PageItem::PAGE_ITEM_KIND_GAME_DATA) {
        if (page.Day <= 0) return;
        if (!GlobalData::IsGameFinished(page.ItemID)) {
            // Unsolved pictures keep their secret, but two of them side by side should not look the
            // same: the built-in picture takes the colour of the picture's category, as its tiles do.
            if (imageThumb && !page.categoryids.empty())
                imageThumb->color =
                    glm::vec4(glm::min(glm::vec3(PictureCells::CategoryColour(page.categoryids)) * 1.8f, 1.0f), 1);
            // The built-in picture is an SVG of the UI's own sprites; a bitmap of that name wins.
            const bool bitmap = FileSystem::Exists(FileSystem::AssetsFolder() + "/" + GlobalConstant::DEFAULT_THUMB);
            // The sprite from the UI's set is used when there is no bitmap, and also when the
            // bitmap does not load.
            if (!(bitmap && ShowSprite(imageThumb, Util::CreateSpriteFromResource(GlobalConstant::DEFAULT_THUMB))) &&
                imageThumb) {
                const auto* rt = RectTransform::Of(gameObject);
                // Before a layout pass has given a scale, one half stands in for it.
                const float ppu = rt && rt->layout().unitsToPixels > 0 ? rt->layout().unitsToPixels : 0.5f;
                ShowSprite(imageThumb, UiSprites::Instance().Get(GlobalConstant::DEFAULT_THUMB, ppu));
            }
            return;
        }
    }
    // Cards without an id of their own (links, notices) would share one cache file and show each
    // other's pictures: they are fetched each time instead.
    const GameData picture = page.CreateGameData();
    // An empty name means that the picture is not kept under an id, and AsyncLoadThumb goes by
    // that too.
    const std::string file = page.ItemID != 0 ? picture.GetThumbUrl() : std::string();
    // A stored file that is no picture (earlier releases kept whatever came with a 200) is fetched again.
    const bool shown = !file.empty() && PictureFiles::IsCurrent(file, picture.version) &&
                       (PictureCells::SetImage(imageThumb, file) || !imageThumb);
    // With neither a usable file nor an address, the card simply stays as it is.
    if (!shown && !page.ThumbUrl.empty()) {
        StartCoroutine(AsyncLoadThumb(page.ThumbUrl, file, picture.version));
    }
}

// The parameters are taken by value because the coroutine runs on after UpdateCard has returned
// and its locals are gone.
Task UIPageItem::AsyncLoadThumb(std::string url, std::string file, int32_t version) {
    HttpRequest::Options options{.body = HttpRequest::Body::Image};
    // A card without a file of its own asks each time whether its picture changed.
    if (file.empty()) options.keepIn = FileSystem::CacheFolder() + "/" + KeptCopy::NameFor(url);
    auto request = Http::Get(url, options);
    co_await *request;
    // A failed request leaves the card's present picture in place.
    if (request->isNetworkError || request->isHttpError) co_return;
    // A captive portal's sign-in page comes with a 200 too: only a picture is shown and kept.
    std::shared_ptr<Sprite> sprite = Util::CreateSprite(request->body);
    if (!PictureCells::IsUsable(sprite)) {
        Log::Warning("top pages: " + url + " is no picture; not kept");
        co_return;
    }
    // Shown before it is stored, so a failed write costs only the stored copy.
    ShowSprite(imageThumb, std::move(sprite));
    if (file.empty()) co_return;
    try {
        PictureFiles::Store(file, version, request->body);
    } catch (const FileError& e) {
        Log::Error(std::string("top pages: ") + e.what());
    }
}

// ---- SnapPagerController ----

void SnapPagerController::Awake() {
    m_ViewRect = RectTransform::Of(gameObject);
    // A content or indicator assigned beforehand is kept; the lookup by name only fills a gap.
    if (!m_Content) m_Content = UiLayout::Find(gameObject, "Content");
    if (!m_Indicator) m_Indicator = UiLayout::Find(gameObject, "Indicator");
    if (const auto* editor = gameObject->GetComponent<EditorValues>()) {
        const auto& v = editor->values;
        pagerItem = v.value("pagerItem", pagerItem);
        pageIndicatorItem = v.value("pageIndicatorItem", pageIndicatorItem);
        activeColor = ColourOf(v, "activeColor", activeColor);
        inActiveColor = ColourOf(v, "inActiveColor", inActiveColor);
        centerDuration = v.value("centerDuration", centerDuration);
        timeDelayAfterCenter = v.value("timeDelayAfterCenter", timeDelayAfterCenter);
        indicatorSpacing = v.value("indicatorSpacing", indicatorSpacing);
    }
}

void SnapPagerController::Start() {
    centerX = 0;
    centerIndex = 0;
    const double dt = Engine::Instance().deltaTime();
    // A slow first frame would make every move end at once: a move takes at least one frame.
    const double frames = dt > 0 ? std::nearbyint(centerDuration / dt) : 1.0;
    // Moves are counted in frames: a duration of 0.3 seconds at 60 frames a second gives 18. The
    // count is fixed here, so a later change of frame rate changes how long a move lasts.
    frameCount = static_cast<int32_t>(std::clamp(frames, 1.0, 10000.0));
    m_Dragging = m_CenterProgress = suspendLayout = false;
}

float SnapPagerController::ContentX() const { return m_Content ? m_Content->localPosition.x : 0.0f; }
// at() throws on a bad index, so callers have to pass one inside the present set of cards.
float SnapPagerController::CardX(int32_t i) const { return pageItems.at(i)->gameObject->localPosition.x; }
void SnapPagerController::SetCardX(int32_t i, float x) { pageItems.at(i)->gameObject->localPosition.x = x; }

void SnapPagerController::ColourDot(int32_t i, const glm::vec4& colour) {
    // There can be fewer dots than cards, as a dot that fails to build is skipped, so a card's
    // index may have no dot.
    if (i >= 0 && i < static_cast<int32_t>(pageIndicators.size())) pageIndicators[i]->color = colour;
}

void SnapPagerController::PreparePages(const std::vector<PageItem>& listPageItem) {
    // Pages handed over again (a reload over what is shown) replace the cards, never join them.
    if (!pageItems.empty() || !pageIndicators.empty()) {
        // Clean ends by switching the suspension off, so the state from before is put back after
        // it.
        const bool suspended = suspendLayout;
        Clean();
        suspendLayout = suspended;
        // A move still running compares this number and stops before it touches the new cards.
        ++pagesGeneration;
        // The stopped move will not clear this flag itself, and the timer would wait for ever if
        // it stayed set.
        m_CenterProgress = false;
        if (m_Content) m_Content->localPosition.x = 0;
    }
    centerX = 0;
    centerIndex = 0;
    if (!m_Content) return;
    std::string error;
    for (size_t i = 0; i < listPageItem.size(); ++i) {
        SceneObject* cardObject = UiLayout::Instantiate(pagerItem, m_Content, error);
        // The same template serves every card, so one failure ends the loop with the cards made so
        // far.
        if (!cardObject) break;
        cardObject->name = "Page" + std::to_string(i);
        auto* card = cardObject->GetComponent<UIPageItem>();
        if (!card) card = cardObject->AddComponent<UIPageItem>();
        // Must be set before UpdateCard, which does nothing without a record.
        card->pageItem = listPageItem[i];
        card->itemIndex = static_cast<int32_t>(i);
        if (card->btnOpen) {
            if (listPageItem[i].ItemKind == PageItem::PAGE_ITEM_KIND_OPEN_URL)
                card->btnOpen->AddListener([this, card] { OnOpenUrlAtItemIndex(card); });
            else if (listPageItem[i].ItemKind == PageItem::PAGE_ITEM_KIND_GAME_DATA)
                card->btnOpen->AddListener([this, card] { OnPlayGameItemAtIndex(card); });
        }
        card->UpdateCard();
        cardObject->localPosition = {static_cast<float>(i) * PAGE_PITCH, CARD_Y, 0};
        pageItems.push_back(card);
        if (m_Indicator) {
            if (SceneObject* dot = UiLayout::Instantiate(pageIndicatorItem, m_Indicator, error)) {
                if (auto* image = dot->GetComponent<Image>()) pageIndicators.push_back(image);
            }
        }
    }
    // Centres the row of dots on 0: three dots 40 apart start at -40 and end at 40.
    const float first = -0.5f * indicatorSpacing * (static_cast<float>(pageIndicators.size()) - 1);
    for (size_t i = 0; i < pageIndicators.size(); ++i) {
        pageIndicators[i]->gameObject->localPosition.x = first + indicatorSpacing * static_cast<float>(i);
        pageIndicators[i]->color = i == 0 ? activeColor : inActiveColor;
    }
    // The last card waits to the left of the first, so a drag to the right has something to show
    // at once. Five cards stand at 0, 1, 2, 3 and -1 pitches.
    if (pageItems.size() >= 2) SetCardX(static_cast<int32_t>(pageItems.size()) - 1, -PAGE_PITCH);
}

void SnapPagerController::Clean() {
    suspendLayout = true;
    for (UIPageItem* card : pageItems) {
        if (card->pageItem && card->pageItem->ItemKind != PageItem::PAGE_ITEM_KIND_GAME_DATA && card->imageThumb)
            card->imageThumb->sprite.reset();
        Scene::Current().Destroy(card->gameObject);
    }
    if (m_Indicator) {
        // Works on a copy of the children, so destroying dots cannot disturb the loop. It covers
        // dots without an image too, which pageIndicators does not hold.
        const std::vector<SceneObject*> dots(m_Indicator->children().begin(), m_Indicator->children().end());
        for (SceneObject* dot : dots) Scene::Current().Destroy(dot);
    }
    pageItems.clear();
    pageIndicators.clear();
    suspendLayout = false;
    progressUpdate = 0;
}

void SnapPagerController::ResumeLayout() {
    // Does nothing while the pager runs, so a needless call does not restart the wait for the next
    // page.
    if (!suspendLayout) return;
    progressUpdate = 0;
    suspendLayout = false;
}

// Puts the stored thumbnail on the first card with this id and stops there. Without a file in the
// data folder the card is left alone.
void SnapPagerController::SearchUpdateUI(int32_t itemID) {
    for (UIPageItem* card : pageItems) {
        if (!card->pageItem || card->pageItem->ItemID != itemID) continue;
        const std::string file = card->pageItem->CreateGameData().GetThumbUrl();
        if (!FileSystem::Exists(FileSystem::DataPath(file))) return;
        if (card->imageThumb) {
            card->imageThumb->sprite.reset();
            PictureCells::SetImage(card->imageThumb, file);
        }
        return;
    }
}

bool SnapPagerController::ToLocal(const PointerEvent& e, glm::vec2& local) const {
    // False when there is no view rectangle or the point cannot be mapped; the drag handlers then
    // skip the event.
    return m_ViewRect && m_ViewRect->ScreenToLocal(e.position, local);
}

void SnapPagerController::OnBeginDrag(PointerEvent& e) {
    // A mostly vertical drag belongs to the list around the pager.
    const glm::vec2 moved = e.position - e.pressPosition;
    // m_Dragging stays false here, so OnDrag and OnEndDrag ignore the rest of this gesture. An
    // exactly diagonal move still counts as the pager's.
    if (std::fabs(moved.y) > std::fabs(moved.x)) {
        e.PassDrag();
        return;
    }
    glm::vec2 local;
    if (!ToLocal(e, local)) return;
    m_PointerStartLocalCursor = local;
    m_Dragging = true;
}

void SnapPagerController::OnDrag(PointerEvent& e) {
    if (!m_Dragging || !m_Content) return;
    glm::vec2 local;
    if (!ToLocal(e, local)) return;
    const float dx = local.x - m_PointerStartLocalCursor.x;
    // centerX + ContentX() is how far the content already is from rest, and dx is the newest step.
    // With centerX 1000, content at -1060 and dx -20 the distance is -80.
    const float d = centerX + dx + ContentX();
    if (std::fabs(d) > MAX_DRAG_DISTANCE) {
        // Cleared before CancelDrag, so an end of drag coming from that call could not start a
        // second move.
        m_Dragging = false;
        UiEvents::CancelDrag();
        // Set here and not in the coroutine, which first waits a frame in which the timer could
        // otherwise start a move of its own.
        m_CenterProgress = true;
        StartCoroutine(AsyncCenterPage(d));
        return;
    }
    m_Content->localPosition.x += dx;
    // The start point follows the pointer, so the next dx covers only the step since this event.
    m_PointerStartLocalCursor = local;
}

void SnapPagerController::OnEndDrag(PointerEvent& e) {
    if (!m_Dragging) return;
    m_Dragging = false;
    glm::vec2 local;
    if (!ToLocal(e, local)) return;
    const float d = centerX + (local.x - m_PointerStartLocalCursor.x) + ContentX();
    m_CenterProgress = true;
    // A release past this distance turns the page in the drag's direction; a shorter pull slides
    // back to the same card.
    if (std::fabs(d) > MAX_MOVE_DISTANCE)
        StartCoroutine(AsyncCenterPage(d));
    else
        StartCoroutine(AsyncRecenterPage());
}

Task SnapPagerController::AsyncMoveContentTo(float target) {
    const uint64_t generation = pagesGeneration;
    // Equal steps from wherever the drag left the content: from 0 to -1000 in 20 frames is -50 a
    // frame.
    const float step = (target - ContentX()) / static_cast<float>(std::max(frameCount, 1));
    for (int32_t i = 0; i < std::max(frameCount, 1) && m_Content && generation == pagesGeneration; ++i) {
        const float x = ContentX() + step;
        // Adding the steps up can overshoot slightly through rounding, so the content is set
        // exactly on the target.
        if ((step > 0 && x > target) || (step < 0 && x < target)) {
            m_Content->localPosition.x = target;
            break;
        }
        m_Content->localPosition.x = x;
        co_await Wait::NextFrame();
    }
}

// Only the sign of distance matters: negative goes to the next card, anything else to the previous
// one. The wrap works by moving one card ahead of the slide.
Task SnapPagerController::AsyncCenterPage(float distance) {
    co_await Wait::NextFrame();
    const uint64_t generation = pagesGeneration;
    const int32_t n = static_cast<int32_t>(pageItems.size());
    if (n == 0) {
        // Without cards there is no move to finish, so the flag is released at once.
        m_CenterProgress = false;
        co_return;
    }
    float target;
    int32_t index;
    if (distance < 0) {
        target = centerX + PAGE_PITCH;
        index = centerIndex + 1 >= n ? 0 : centerIndex + 1;
        // b stands to the left of the centre, on the side moving out of view, and a is at the
        // right end. Of five cards with 0 centred, card 4 goes from -1 pitch to 4, just after card
        // 3, ready for when its turn comes.
        const int32_t b = Before(centerIndex, n), a = Before(b, n);
        SetCardX(b, CardX(a) + PAGE_PITCH);
    } else {
        target = centerX - PAGE_PITCH;
        // Going back, a already waits on the left and becomes the centre, while b is fetched to
        // stand left of it. With 0 centred, card 4 comes in and card 3 moves from 3 pitches to -2,
        // so the left side is filled again.
        const int32_t a = Before(centerIndex, n), b = Before(a, n);
        index = a;
        SetCardX(b, CardX(a) - PAGE_PITCH);
    }
    // The dots change as the slide starts, not when it ends.
    ColourDot(centerIndex, inActiveColor);
    ColourDot(index, activeColor);
    co_await AsyncMoveContentTo(-target);
    // Cards prepared meanwhile start centred on their first.
    if (generation != pagesGeneration) co_return;
    // Taken over only after the slide, so centerX and centerIndex describe the last resting place
    // while it runs. centerX does not wrap back to 0, because the cards travel on with it.
    centerX = target;
    m_CenterProgress = false;
    centerIndex = index;
}

Task SnapPagerController::AsyncRecenterPage() {
    co_await Wait::NextFrame();
    const uint64_t generation = pagesGeneration;
    co_await AsyncMoveContentTo(-centerX);
    // With new cards in place the flag is no longer this move's to clear: PreparePages has reset
    // it, and another move may hold it by now.
    if (generation == pagesGeneration) m_CenterProgress = false;
}

Task SnapPagerController::AsyncLoadTestData() {
    co_await Wait::NextFrame();
    PreparePages(std::vector<PageItem>(5));
}

void SnapPagerController::Update() {
    if (suspendLayout || pageItems.empty()) return;
    if (m_Dragging || m_CenterProgress) {
        // Every drag or slide starts the wait again, so a page rests for the full delay after it
        // was last moved.
        progressUpdate = 0;
        return;
    }
    progressUpdate += static_cast<float>(Engine::Instance().deltaTime());
    if (progressUpdate > timeDelayAfterCenter) {
        progressUpdate = 0;
        m_CenterProgress = true;
        // The distance serves only as a sign here, meaning the next card.
        StartCoroutine(AsyncCenterPage(-1));
    }
}

void SnapPagerController::OnOpenUrlAtItemIndex(UIPageItem* card) {
    if (!card || !card->pageItem) return;
    Application::OpenURL(card->pageItem->RequestUrl);
    // The click itself sounds through Button::clickSound, as every button does.
}

void SnapPagerController::OnPlayGameItemAtIndex(UIPageItem* card) {
    if (!card || !card->pageItem) return;
    GlobalGameState::selectedGameItemIndex = 0;
    GlobalGameState::pickedItem = card->pageItem->CreateGameData();
    // The picked item and this flag are set before playGame runs, so the code it starts can
    // already read them.
    GlobalGameState::playGameDataFromTopPage = true;
    // The callback is optional; without one the choice is still recorded and the sound still
    // plays.
    if (playGame) playGame();
    SoundManager::PlayMusicOpenImage();
}
