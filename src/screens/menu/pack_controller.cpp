/*
 * Runs the screen of one pack, from opening to cleaning up after it is hidden. OpenNewPack stores
 * the record and starts a coroutine that fills the preview, downloads the picture list, hands it
 * to the list view and then starts the show animation. Scrolling moves a compact title bar, and a
 * tap on a picture either opens the continue panel or starts the picture. Going back merely starts
 * the hide animation; its end event resumes the pager, resets positions and releases the pictures.
 */
#include "screens/menu/pack_controller.h"

#include <cmath>

#include "catalogue/feed_addresses.h"
#include "catalogue/global_data.h"
#include "game/game_state.h"
#include "platform/anim/animator.h"
#include "platform/core/file_system.h"
#include "platform/net/http.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/transitions.h"
#include "screens/menu/main_menu_feeds.h"
#include "screens/menu/top_page_pager.h"

// Returns null when the layout cannot be built, with the reason left in error.
PackController* PackController::Create(SceneObject* canvas, std::string& error) {
    SceneObject* root = UiLayout::Instantiate("pack_screen.json", canvas, error);
    return root ? Attach(root) : nullptr;
}

PackController* PackController::Attach(SceneObject* root) {
    auto* pack = root->AddComponent<PackController>();
    // The continue panel is optional. Without it, OnItemSelected starts played pictures directly.
    if (SceneObject* panel = UiLayout::Find(root, "ContinuePanel")) {
        auto* continuePanel = panel->AddComponent<PanelContinueController>();
        if (auto* b = UiLayout::Find<Button>(panel, "Continue"))
            b->AddListener([continuePanel] { continuePanel->OnButtonContinueClicked(); });
        if (auto* b = UiLayout::Find<Button>(panel, "Replay"))
            b->AddListener([continuePanel] { continuePanel->OnButtonReplayClicked(); });
        // Looked up from the root because the backdrop is not inside the panel; a tap on it
        // cancels.
        if (auto* b = UiLayout::Find<Button>(root, "ContinueBackdrop"))
            b->AddListener([continuePanel] { continuePanel->OnCancel(); });
    }
    return pack;
}

// Finds the parts by path. A missing one stays null, which is why the methods below test their
// pointers before use.
void PackController::Awake() {
    uniqueInstance = this;
    SceneObject* o = gameObject;
    pnlTopControl = UiLayout::Find(o, "TopBar");
    lbTopTitle = UiLayout::Find<Text>(o, "TopBar/Title");
    lbTopSubTitle = UiLayout::Find<Text>(o, "TopBar/SubTitle");
    btnTopBack = UiLayout::Find<Button>(o, "TopBar/Back");
    scrollRect = UiLayout::Find<ScrollView>(o, "List");
    content = UiLayout::Find(o, "List/Content");
    pnlPreview = UiLayout::Find(o, "List/Content/Preview");
    imgBanner = UiLayout::Find<Image>(o, "List/Content/Preview/Banner");
    imgAvatar = UiLayout::Find<Image>(o, "List/Content/Preview/Avatar");
    lbTitle = UiLayout::Find<Text>(o, "List/Content/Preview/Title");
    lbSubTitle = UiLayout::Find<Text>(o, "List/Content/Preview/SubTitle");
    lbDescription = UiLayout::Find<Text>(o, "List/Content/Preview/Description");
    btnBack = UiLayout::Find<Button>(o, "List/Content/Preview/Back");
    if (btnBack) btnBack->AddListener([this] { OnButtonBackClicked(); });
    if (btnTopBack) btnTopBack->AddListener([this] { OnTopButtonBackClicked(); });
    // Links the hide animation to the cleanup: OnButtonBackClicked sets the hide state, and this
    // event completes the closing.
    RegisterAnimationEvent("OnPackHided", [this] { OnPackHided(); });
    if (content) {
        // The content's editor values configure the list (sizes, spacings, the cell template).
        list = content->GetComponent<VerticalListViewController>();
        // A layout may already carry the list with its own values; it is added only when absent.
        if (!list) list = content->AddComponent<VerticalListViewController>();
        list->packList = true;
        list->scrollRect = scrollRect;
        list->verticalListViewDelegate = this;
    }
}

// Records the resting places that ResetPositions restores. The bar's local y is kept as well,
// because OnScroll moves the bar in local coordinates.
void PackController::Start() {
    startPosition = gameObject->position();
    if (pnlTopControl) {
        startTopControlPanelPosition = pnlTopControl->position();
        startTopPanelLocalPositionY = pnlTopControl->localPosition.y;
    }
}

void PackController::OnDestroy() {
    // A later pack screen may have taken over the static pointer, and that one must not be
    // cleared.
    if (uniqueInstance == this) uniqueInstance = nullptr;
}

void PackController::SetState(int state) {
    if (auto* animator = gameObject->GetComponent<Animator>()) animator->SetInteger(PACK_STATE_KEY, state);
}

void PackController::OpenNewPack(const GameData& gameData) {
    DialogManager::ShowProgressDialog();
    pickedPack = gameData;
    // Set before the coroutine starts, so loading() is true from the moment a pack is opened until
    // its screen is bound.
    binding = true;
    StartCoroutine(AsyncBindGameData());
}

// Needs pickedPack to be set, since it is read without a test.
Task PackController::AsyncBindGameData() {
    co_await Wait::FrameTime();
    // A copy, so the texts and pictures below belong to one pack even if pickedPack changes during
    // the waits.
    const GameData pack = *pickedPack;
    if (lbTopTitle) lbTopTitle->text = pack.title;
    if (lbTitle) lbTitle->text = pack.title;
    if (lbTopSubTitle) lbTopSubTitle->text = pack.subTitle;
    if (lbSubTitle) lbSubTitle->text = pack.subTitle;
    float descriptionHeight = 0;
    if (lbDescription) {
        lbDescription->text = pack.description;
        // The layout has to run after the new text is set and before its height is measured.
        UiSystem::Instance().Layout();
        descriptionHeight = std::ceil(lbDescription->PreferredHeight());
        RectTransform::Of(lbDescription->gameObject)->sizeDelta.y = descriptionHeight;
    }
    co_await Wait::FrameTime();
    // The main list's pack cell cached both pictures.
    PictureCells::SetImage(imgBanner, pack.GetImageUrl());
    PictureCells::SetImage(imgAvatar, pack.GetThumbUrl());
    co_await Wait::FrameTime();
    // The preview grows with its description: a text 95.2 high is rounded up to 96, and 96 + 702
    // gives 798.
    const int32_t h = static_cast<int32_t>(descriptionHeight + PREVIEW_FIXED_HEIGHT);
    if (pnlPreview) RectTransform::Of(pnlPreview)->sizeDelta.y = static_cast<float>(h);
    // Leaves room for the preview above the first row, plus one spacing. It must be set before
    // AsyncLoadPack, which passes it to the list.
    if (list) list->paddingTop = h + list->verticalSpacing;
    // A failed download does not stop the opening: the pack is then shown with its preview alone.
    co_await AsyncLoadPack();
    co_await Wait::FrameTime();
    co_await Wait::FrameTime();
    SetState(PACK_STATE_SHOW);
    // The pager rests while the pack is shown; OnPackHided resumes it.
    if (snapPagerController) snapPagerController->SuspendLayout();
    DialogManager::CloseProgressDialog();
    // Until here OnScroll ignores all movement, so the title bar cannot shift while the pack is
    // being filled.
    enableScroll = true;
    if (list) list->EnableScrollHandler();
    binding = false;
}

// Downloads the pack's picture list and hands it to the list view, which needs paddingTop to be
// final by now.
Task PackController::AsyncLoadPack() {
    co_await Wait::FrameTime();
    const GameData pack = *pickedPack;
    auto request = Http::Get(pack.childUrl);
    co_await *request;
    // An error status is a failed download even when its body reads as a list (a stale copy).
    std::optional<GameDataList> pictures = MenuFeeds::Read<GameDataList>(*request);
    if (!pictures || !list) {
        // With no pictures to list, the content is cut to the preview's height, so there is no
        // empty space to scroll through.
        if (content && pnlPreview) RectTransform::Of(content)->sizeDelta.y = RectTransform::Of(pnlPreview)->sizeDelta.y;
        if (!pictures) DialogManager::ShowToast(GlobalConstant::ERROR_NETWORK, 2);
        co_return;
    }
    // Kept in the member because the downloaded value ends with this coroutine.
    gameDataList = *pictures;
    // The list names its pictures relative to itself, as every feed may.
    FeedAddresses::Resolve(gameDataList.dataList, pack.childUrl);
    // Adds what is known on this device to the record's own flag; a record already marked as
    // finished stays so.
    for (GameData& g : gameDataList.dataList) g.isFinished = g.isFinished || GlobalData::IsGameFinished(g.itemID);
    list->PrepareListGameData(gameDataList.dataList, list->paddingTop);
}

// Moves the bar by the scrolled distance, held between 0 and 166. Steps of 60 take moveDistance
// from 0 to 60, 120 and then 166, not 180.
void PackController::OnScroll(float delta) {
    if (!enableScroll || !pnlTopControl || !content) return;
    const float a = content->localPosition.y;
    if (delta > 0) {
        // Scrolling down starts to move the bar once the content has passed 128. The tolerance of
        // 0.1 skips the work when the bar is already fully moved.
        if (a < HEIGHT_START_SHOW_TOP_PANEL || std::fabs(moveDistance - MAX_MOVE_DISTANCE) <= 0.1f) return;
        moveDistance = std::min(moveDistance + delta, static_cast<float>(MAX_MOVE_DISTANCE));
    } else {
        // On the way back the bar waits until the content is at 294 or less, which is 128 + 166,
        // so it has the full travel left to retreat.
        if (a > HEIGHT_START_HIDE_TOP_PANEL || std::fabs(moveDistance) <= 0.1f) return;
        moveDistance = std::max(moveDistance + delta, 0.0f);
    }
    // Computed from the recorded start rather than from the current position, so rounding does not
    // add up.
    pnlTopControl->localPosition.y = startTopPanelLocalPositionY - moveDistance;
}

void PackController::OnItemSelected(int32_t, SceneObject* cell) {
    auto* source = cell ? cell->GetComponent<ItemDataSource>() : nullptr;
    if (!source) return;
    const GameData& g = source->gameData;
    // Set before the picture starts: the game takes the record from here, and the menu reads it
    // again on return.
    GlobalGameState::pickedItem = g;
    // A picture played before can be continued or replayed; any other starts at once.
    const bool played = g.isFinished || GlobalData::IsGameFinished(g.itemID) ||
                        FileSystem::Exists(FileSystem::DataPath(g.GetFinishedPieceUrl()));
    // A played picture with no continue panel available falls through to playPicture.
    if (played && PanelContinueController::instance) {
        PanelContinueController::instance->OnGameItemSelected(g, cell);
    } else if (playPicture) {
        playPicture(g);
    }
}

// Starts the closing but keeps the contents, which are still visible during the animation;
// OnPackHided releases them.
void PackController::OnButtonBackClicked() {
    enableScroll = false;
    if (list) list->DisableScrollHandler();
    SetState(PACK_STATE_HIDE);
}

// The position and moveDistance have to be reset together. Otherwise the next scroll would make
// the bar jump to the old distance.
void PackController::ResetPositions() {
    gameObject->SetPosition(startPosition);
    if (pnlTopControl) pnlTopControl->SetPosition(startTopControlPanelPosition);
    moveDistance = 0;
}

void PackController::OnTopButtonBackClicked() {
    // The bar goes back to its place before the hide animation starts, whereas the preview's back
    // button leaves that to OnPackHided.
    if (pnlTopControl) pnlTopControl->SetPosition(startTopControlPanelPosition);
    moveDistance = 0;
    OnButtonBackClicked();
}

// Runs when the hide animation reports its end, so the reset and the emptied images are not seen.
void PackController::OnPackHided() {
    if (snapPagerController) snapPagerController->ResumeLayout();
    SetState(PACK_STATE_IDLE);
    ResetPositions();
    Clean();
}

void PackController::Clean() {
    // Drops this screen's share of the two pictures; the next pack sets its own.
    for (Image* image : {imgBanner, imgAvatar})
        if (image) image->sprite.reset();
    if (list) list->Clean();
    savePrevListPosition = -1;
}
