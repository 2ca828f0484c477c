/*
 * Plays a fixed series of bundled pictures as puzzles, and builds the screen they appear on.
 * TutorialScreen::Build makes the scene and the layout, then Bind fills the lists and finds the
 * elements before the screen is installed. The shared tutIndex picks the drawing, the flat
 * picture, the guide text and the hand, so the lists must stay in the same order. Next raises it
 * and either loads again through PlayAgain or, after the last picture, stores the completed flag
 * and leaves.
 */
#include "screens/game_screen/tut_controller.h"

#include <algorithm>

#include "catalogue/global_data.h"
#include "game/game_state.h"
#include "game/puzzle/puzzle_scene.h"
#include "game/store_notices.h"
#include "platform/anim/animator.h"
#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/core/settings_store.h"
#include "platform/runtime/engine.h"
#include "platform/scene/components.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_group.h"
#include "platform/util/util.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/screen_kit.h"
#include "screen_kit/sound_manager.h"
#include "screen_kit/transitions.h"
#include "screens/game_screen/editor_value.h"

namespace {

constexpr const char* LAYOUT = "tutorial_screen.json";

// A missing object, value or array gives an empty list. An entry that is not a string becomes an
// empty one instead of being dropped, so that later entries keep their positions.
std::vector<std::string> ListOf(const SceneObject* o, const char* name) {
    const auto* v = o ? o->GetComponent<EditorValues>() : nullptr;
    if (!v || !v->values.contains(name) || !v->values.at(name).is_array()) return {};
    std::vector<std::string> list;
    for (const auto& item : v->values.at(name)) list.push_back(item.is_string() ? item.get<std::string>() : "");
    return list;
}

}  // namespace

const char* TutController::GuideText(int32_t index) {
    switch (index) {
        case 0: return GlobalConstant::ROTATE_HORIZONTAL;
        case 1: return GlobalConstant::ROTATE_VERTICAL;
        case 2: return GlobalConstant::ROTATE_DIAGONALLY;
        // With null, AsyncGameLoad leaves the text as it was.
        default: return nullptr;
    }
}

// `error` must be empty on entry, since a message already in it makes the binding fail. On false
// the screen is only partly bound and must not be used.
bool TutController::Bind(SceneObject* root, std::string& error) {
    const std::string layout = UiLayout::PathOf(LAYOUT);
    const auto need = [&](const char* path) { return Need(root, path, layout, error); };
    topControlPanel = need("TopBar");
    // Looked up without `need`, so a layout may do without it; Start then hooks up no platform
    // back.
    buttonBack = UiLayout::Find(root, "TopBar/Back");
    buttonSkip = need("TopBar/Skip");
    GuideContainer = need("Guide");
    SceneObject* finished = need("Finished");
    SceneObject* next = need("Finished/Next");
    // Tested once after the required lookups and before `finished` and `next` are used, as either
    // could be null.
    if (!error.empty()) return false;
    pnlControlFinishedGame = finished->GetComponent<UiGroup>();
    if (!pnlControlFinishedGame) {
        error = layout + ": the finished panel lacks its group";
        return false;
    }
    textTopGuide = UiLayout::Find<Text>(root, "Guide/Panel/Text");
    buttonNext = next->AddComponent<FunctionButton>();

    tutorialSVGAssets = ListOf(root, "tutorialSVGAssets");
    const std::vector<std::string> thumbs = ListOf(root, "tutorialThumbs");
    // Past this check the first picture, index 0, exists.
    if (tutorialSVGAssets.empty()) {
        error = layout + ": \"tutorialSVGAssets\" lists no picture";
        return false;
    }
    // Each picture shows its own flat picture when solved: a shorter list would leave one blank.
    if (thumbs.size() < tutorialSVGAssets.size()) {
        error = layout + ": \"tutorialThumbs\" lists " + std::to_string(thumbs.size()) + " thumbnails for " +
                std::to_string(tutorialSVGAssets.size()) + " pictures; it must be at least as long";
        return false;
    }
    tutorialThumbs.clear();
    for (const std::string& thumb : thumbs) {
        const std::string path = FileSystem::AssetsFolder() + "/" + thumb;
        auto sprite = FileSystem::Exists(path) ? Util::CreateSprite(path) : nullptr;
        // Thumbnails beyond the number of pictures are checked too, so a bad spare entry also
        // stops the screen.
        if (!IsUsable(sprite)) {
            error = layout + ": thumbnail \"" + thumb + "\" is missing or no picture";
            return false;
        }
        tutorialThumbs.push_back(std::move(sprite));
    }
    tutorialAnimations.clear();
    // A hand that is not found costs a warning, not the screen. Its null entry is still added:
    // with the second hand missing, the third stays at index 2, where tutIndex looks for it.
    for (const std::string& path : ListOf(root, "tutorialAnimations")) {
        SceneObject* hand = path.empty() ? nullptr : UiLayout::Find(root, path);
        if (!path.empty() && !hand) Log::Warning(layout + ": no guide animation \"" + path + "\"");
        // Hidden until AsyncGuideAnimation reaches its picture.
        if (hand) hand->activeSelf = false;
        tutorialAnimations.push_back(hand);
    }

    const auto on = [root](const char* path, std::function<void()> f) { OnClick(root, path, std::move(f)); };
    on("TopBar/Back", [this] { OnButtonBackClicked(); });
    on("TopBar/Skip", [this] { OnSkipButtonClicked(); });
    on("Finished/Next", [this] { OnButtonNextClicked(); });
    return true;
}

void TutController::StartScreen() {
    instance = this;
    // These hooks are static and shared between screens, so the latest screen to start owns them.
    // The lambda holds a bare `this`, which is why OnDestroy has to clear it.
    RotationCenter::tutController = this;
    RotationCenter::hideRotateGuide = [this] { HideRotateGuide(); };
    tutIndex = 0;
}

void TutController::OnDestroy() {
    if (instance == this) instance = nullptr;
    // Cleared only while the hooks still point here: a screen that has started since may have put
    // its own in place.
    if (RotationCenter::tutController == this) {
        RotationCenter::tutController = nullptr;
        RotationCenter::hideRotateGuide = nullptr;
    }
}

// --- loading ---

Task TutController::AsyncLoadGameData() {
    loaded = false;
    DialogManager::ShowProgressDialog();
    // AsyncPlayGame has already raised the cover, but StartNewGame comes here directly.
    PanelBlockTouchController::AnimateFadeIn();
    co_await Wait::Seconds(0.5);
    co_await AsyncGameLoad();
    co_await Wait::FrameTime();
    // Reached after a failed load too, so the player is not left behind the cover. `loaded`
    // therefore means that the attempt is over, not that it succeeded.
    PanelBlockTouchController::AnimateFadeOut();
    loaded = true;
}

Task TutController::AsyncGameLoad() {
    co_await Wait::FrameTime();
    ResetStatusOnStartGame();
    co_await Wait::NextFrame();
    // A negative tutIndex plays the first picture; cast as it is, -1 would become a huge index.
    const size_t index = static_cast<size_t>(std::max(tutIndex, 0));
    // Bind refused a shorter list; this only guards a list changed afterwards.
    if (index >= tutorialThumbs.size() || index >= tutorialSVGAssets.size()) {
        Log::Error("tutorial: picture " + std::to_string(tutIndex) + " has no thumbnail");
        DialogManager::CloseProgressDialog();
        co_return;
    }
    if (rotationCenter && rotationCenter->imageSR) rotationCenter->imageSR->sprite = tutorialThumbs[index];
    co_await Wait::NextFrame();
    const std::string path = FileSystem::AssetsFolder() + "/" + tutorialSVGAssets[index];
    // Imported here as well for the drawing's bounds, which place the flat picture.
    std::optional<ImportedPicture> picture = ImportPicture(path);
    // The puzzle has been flagged as playing by now, but without pieces there is nothing to split,
    // so just the progress dialog is closed.
    if (!picture) {
        Log::Error("tutorial: " + path + " does not import");
        DialogManager::CloseProgressDialog();
        co_return;
    }
    PlaceFlatPicture(tutorialThumbs[index], picture->bounds->bounds.center, picture->bounds->bounds.size().x);
    // The pieces are moved out, so `picture->pieces` must not be read after this. A negative
    // tutIndex passes 3 here, although the picture shown is the first.
    rotationCenter->SplitPieces(std::move(picture->pieces), tutIndex < 0 ? 3 : tutIndex);
    if (const char* text = GuideText(tutIndex); text && textTopGuide) textTopGuide->text = text;
    DialogManager::CloseProgressDialog();
    // Started on its own, so the load does not wait for the hand's delay.
    StartCoroutine(AsyncGuideAnimation());
}

// Accepts null, because the list holds null entries. The animator is sent to Idle before the
// object is switched off, so the swipe does not carry on when it is next shown.
void TutController::StopAnimation(SceneObject* animation) {
    if (!animation) return;
    if (auto* animator = animation->GetComponent<Animator>()) animator->Play("Idle");
    animation->activeSelf = false;
}

Task TutController::AsyncGuideAnimation() {
    co_await Wait::Seconds(0.7);
    // Checked after the delay, as the picture may have been solved or skipped meanwhile. A list
    // shorter than the pictures is allowed: the later ones simply have no hand.
    if (!gamePlaying || tutorialAnimations.empty() || tutIndex >= static_cast<int32_t>(tutorialAnimations.size()))
        co_return;
    // At tutIndex 2, hands 0 and 1 are stopped and hidden, and hand 2 is shown swiping.
    for (int32_t i = 0; i <= tutIndex; ++i) {
        SceneObject* animation = tutorialAnimations[i];
        if (!animation) continue;
        if (i < tutIndex) {
            StopAnimation(animation);
        } else {
            animation->activeSelf = true;
            if (auto* animator = animation->GetComponent<Animator>()) animator->Play("Swipe");
        }
    }
}

void TutController::HideRotateGuide() {
    Log::Info("HideRotateGuide");
    SetShown(GuideContainer, false);
    if (tutorialAnimations.empty() || tutIndex >= static_cast<int32_t>(tutorialAnimations.size())) return;
    // Includes the hands of earlier pictures, so none is left swiping.
    for (int32_t i = 0; i <= tutIndex; ++i) StopAnimation(tutorialAnimations[i]);
}

void TutController::ShowPlayButtons(bool playing) { SetShown(buttonSkip, playing); }

void TutController::OnSkipButtonClicked() {
    SoundManager::PlayButtonClicked();
    if (rotationCenter) rotationCenter->SkipPuzzle();
}

// --- the end of a picture ---

void TutController::ShowPuzzleEnd() {
    StartCoroutine(AsyncFinishedArt());
    // Clears gameChanged as well, so from here on a pause records nothing for a solved tutorial
    // picture.
    ResetStatusOnEndGame();
}

Task TutController::AsyncFinishedArt() {
    co_await Wait::FrameTime();
    SoundManager::PlayMusicWin(1);
    pnlControlFinishedGame->gameObject->activeSelf = true;
    pnlControlFinishedGame->Show();
    buttonNext->AnimateDisplay();
    co_await Wait::NextFrame();
}

// --- next, back and replay ---

void TutController::OnButtonNextClicked() {
    SoundManager::PlayButtonClicked();
    // Raised before the cover is up, so the load that follows reads the new index. With three
    // pictures, Next on the last one gives 3, which is past the end and closes the tutorial.
    tutIndex += 1;
    if (tutIndex < static_cast<int32_t>(tutorialSVGAssets.size()))
        StartCoroutine(AsyncNextPicture());
    else
        StartCoroutine(AsyncEndTutorial());
}

Task TutController::AsyncNextPicture() {
    co_await Wait::FrameTime();
    PanelBlockTouchController::AnimateFadeIn();
    co_await Wait::Seconds(0.5);
    // Run after the cover's fade, so the finished panel is not seen being cleared.
    PlayAgain();
}

Task TutController::AsyncEndTutorial() {
    co_await Wait::FrameTime();
    PanelBlockTouchController::AnimateFadeIn();
    co_await Wait::Seconds(0.5);
    // Written and saved before the screen changes. AsyncBack leaves without it, so going back does
    // not count as completing the tutorial.
    SettingsStore::SetInt(GlobalConstant::TUT_COMPLETED_KEY, 1);
    SettingsStore::Save();
    GlobalGameState::gameMode = GlobalGameState::GameMode::Normal;
    co_await Wait::FrameTime();
    Engine::Instance().LoadScreen(nextScreen);
}

Task TutController::AsyncBack() {
    co_await Wait::FrameTime();
    PanelBlockTouchController::AnimateFadeIn();
    co_await Wait::Seconds(0.5);
    if (gameChanged && currentGameData) currentGameData->isFinished = false;
    Engine::Instance().LoadScreen(nextScreen);
}

// tutIndex stays as it is, so the same picture comes again; its record is stored as unfinished
// first.
void TutController::OnReplayGame() {
    if (currentGameData) {
        currentGameData->isFinished = false;
        StoreNotices::Tell(GlobalData::CacheNewGame(*currentGameData));
    }
    PlayAgain();
}

// --- the screen ---

bool TutorialScreen::Build(std::string& error) {
    const PuzzleScene scene = CreatePuzzleScene(true);
    RotationCenter* center = scene.center;

    SceneObject* ui = UiLayout::Instantiate(LAYOUT, nullptr, error);
    if (!ui) return false;
    // The guide's text is read over the cloud, and the next button shows under the solved picture:
    // the picture forms between the two, whatever the window's shape. The panel keeps its place when
    // the guide fades, so the picture stays put.
    const RectTransform* panel = RectTransform::Of(UiLayout::Find(ui, "Guide/Panel"));
    const RectTransform* next = RectTransform::Of(UiLayout::Find(ui, "Finished/Next"));
    const Canvas* canvas = ui->GetComponent<Canvas>();
    // If one of these is missing, the scene keeps the framing it was created with.
    if (panel && next && canvas && scene.framing) {
        // Gives a share of the screen's height, worked out at each call so that it follows a
        // resized window. On a height of 2000 with the panel's lower edge at 1600, the top 0.2 is
        // kept clear.
        scene.framing->keptAtTop = [panel] {
            const float height = static_cast<float>(std::max(Screen::height, 1));
            return (height - panel->layout().screenBox.min.y) / height;
        };
        // Where the button stops once it has slid up (units above the bottom).
        const float top = next->gameObject->localPosition.y + next->sizeDelta.y / 2 +
                          static_cast<float>(ValueOf(next->gameObject, "distance", 0));
        // `top` is fixed at build time, while the canvas height is read at each call: 200 units on
        // a canvas 1000 high keep 0.2.
        scene.framing->keptAtBottom = [canvas, top] { return top / std::max(canvas->SizeInUnits().y, 1.0f); };
    }
    ui->AddComponent<CanvasScaleController>();
    auto* controller = ui->AddComponent<TutController>();
    controller->rotationCenter = center;
    // Bind comes before Install, so a faulty layout ends the build with its message in `error`.
    if (!controller->Bind(ui, error)) return false;
    return ScreenKit::Install(ui, error);
}
