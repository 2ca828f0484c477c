/*
 * Drives a pack's screen from opening to closing against local HTTP servers and checks what the
 * player ends up with. A test builds a pack record, hands it to Open, which steps the engine until
 * the list and its thumbnails have settled, and then reads the controller's public fields. Taps
 * are observed through static hooks that stand in for starting a game, and through the global
 * picked item. Because the controller, the hooks and the global state outlive a single step, feeds
 * and hooks have to be set before the screen is opened or tapped.
 */
#include "picture_list_fixture.h"

#include <filesystem>

#include "catalogue_server.h"
#include "platform/anim/animator.h"
#include "platform/core/file_system.h"
#include "platform/ui/text.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/transitions.h"
#include "screens/menu/pack_controller.h"

namespace {

// On the 1080 wide canvas a medium picture is a 480 square, two to a row, and a large one is a
// 1000 square with a row to itself.
constexpr int M = GameData::ITEM_KIND_FREE_MEDIUM;
constexpr int L = GameData::ITEM_KIND_FREE_LARGE;

class PackTest : public ScreensTest {
protected:
    // The global data is reset before any screen exists, so a picture picked in an earlier test
    // cannot satisfy the checks on pickedItem. The dialogs are created ahead of the controller, on
    // the same canvas. A failed creation ends the set-up with its error text.
    void SetUp() override {
        ScreensTest::SetUp();
        GlobalData::ResetForTests();
        GlobalGameState::ResetForTests();
        canvas = MakeCanvas();
        std::string error;
        ASSERT_TRUE(DialogManager::Create(canvas, error)) << error;
        pack = PackController::Create(canvas, error);
        ASSERT_TRUE(pack) << error;
        Engine::Instance().Step(DT);
    }
    // The ID 900 decides the cache names image_900 and thumb_900, which the preview test fills
    // beforehand. Only childUrl varies between tests.
    GameData Pack(const std::string& childUrl) {
        GameData g;
        g.itemID = 900;
        g.itemKind = GameData::ITEM_KIND_PACK;
        g.title = "Winter";
        g.subTitle = "Twelve cold pictures";
        g.description = "Snow, ice and the long blue evenings of the north, in flat triangles.";
        g.childUrl = childUrl;
        return g;
    }
    // Builds the list JSON with the index as both item ID and thumbnail number, so slot 0 can be
    // checked by counting requests for /thumb/0. The default of -1 matches no index and leaves
    // every picture unfinished.
    std::string Feed(const std::vector<int>& kinds, int finished = -1) {
        GameDataList l;
        for (size_t i = 0; i < kinds.size(); ++i) {
            GameData g;
            g.itemID = static_cast<int>(i);
            g.itemKind = kinds[i];
            g.thumbUrl = server.Url("/thumb/" + std::to_string(i));
            g.isFinished = static_cast<int>(i) == finished;
            l.dataList.push_back(g);
        }
        return ToJson(l);
    }
    int State() const { return pack->gameObject->GetComponent<Animator>()->GetInteger(PackController::PACK_STATE_KEY); }
    // Waits in two stages, because thumbnail tasks begin only once the list is there. The short
    // sleeps give the server real time to answer while the engine steps. Both loops stop after 300
    // rounds without failing, so a stuck load shows up in the caller's checks rather than as a
    // hang.
    void Open(const GameData& g) {
        pack->OpenNewPack(g);
        for (int i = 0; i < 300 && pack->loading(); ++i) {
            Engine::Instance().Step(DT);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Run(0.5);
        for (int i = 0; i < 300 && (!pack->list->currentLoadImageTask.empty() || Http::Pending() > 0); ++i) {
            Engine::Instance().Step(DT);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Looks only at direct children of the canvas and keeps their order, so a test can compare the
    // whole result and notice a doubled message.
    std::vector<std::string> Toasts() const {
        std::vector<std::string> texts;
        for (SceneObject* o : canvas->children())
            if (o->name == "Toast") texts.push_back(UiLayout::Find<Text>(o, "Title")->text);
        return texts;
    }

    ThumbServer server;
    SceneObject* canvas = nullptr;
    PackController* pack = nullptr;
};

TEST_F(PackTest, AFailingPackListStillShowsThePreview) {
    // The pack cell of the main list left the banner and the avatar in the data folder.
    std::vector<uint8_t> rgba(8 * 8 * 4, 180);
    // The width of 8 is what the banner check below looks for, which ties the sprite to this file.
    FileSystem::WriteAllBytes(FileSystem::DataPath("image_900"), PngEncoder::EncodeRgba(8, 8, rgba));
    FileSystem::WriteAllBytes(FileSystem::DataPath("thumb_900"), PngEncoder::EncodeRgba(8, 8, rgba));
    // One address refuses the connection, the other answers with a body that is of no use. Both go
    // through the same controller, so the second round also shows that a closed pack can be opened
    // again.
    for (const std::string& url : {std::string("http://127.0.0.1:1/refused"), server.Url("/broken/1")}) {
        SCOPED_TRACE(url);
        Open(Pack(url));
        EXPECT_EQ(State(), PackController::PACK_STATE_SHOW);
        EXPECT_FALSE(DialogManager::instance->progressDialog->GetComponent<Animator>()->GetBool("IsDisplay"))
            << "the progress dialog closed";
        EXPECT_EQ(pack->lbTitle->text, "Winter");
        EXPECT_EQ(pack->lbTopSubTitle->text, "Twelve cold pictures");
        ASSERT_TRUE(pack->imgBanner->sprite);
        EXPECT_EQ(pack->imgBanner->sprite->texture->width, 8);
        const float preview = RectTransform::Of(pack->pnlPreview)->sizeDelta.y;
        const float description = RectTransform::Of(pack->lbDescription->gameObject)->sizeDelta.y;
        EXPECT_GT(description, 30.0f);
        // The panel's height is the description's plus 702, cut to a whole number: a description
        // of 100.5 gives 802, and the list then starts at 842.
        EXPECT_EQ(preview, static_cast<int>(description + 702));
        EXPECT_EQ(pack->list->paddingTop, preview + 40);
        EXPECT_EQ(RectTransform::Of(pack->content)->sizeDelta.y, preview) << "only the preview";
        EXPECT_TRUE(pack->list->listItemPositions.empty());
        pack->OnButtonBackClicked();
        Run(0.6);
        EXPECT_EQ(State(), PackController::PACK_STATE_IDLE);
        EXPECT_FALSE(pack->imgBanner->sprite) << "cleaned after the hide";
        // Closing drops the picture but must leave the panel itself alive, since the next pack is
        // shown in it.
        EXPECT_TRUE(pack->pnlPreview && !pack->pnlPreview->destroyed());
    }
}

// The demo's pack lists name their pictures relative to themselves ("../thumbs/..."): read against
// the list's own address, the cells get their thumbnails and a tap plays the picture from the server.
TEST_F(PackTest, APackListsAddressesAreReadAgainstTheList) {
    CatalogueServer catalogue(std::filesystem::path(SHARDLUME_ASSETS) / "catalogue");
    std::vector<GameData> started;
    PackController::playPicture = [&started](const GameData& g) { started.push_back(g); };
    Open(Pack(catalogue.Base() + "packs/ocean-friends.json"));
    const std::vector<GameData>& pictures = pack->gameDataList.dataList;
    ASSERT_FALSE(pictures.empty());
    EXPECT_EQ(pack->list->listItemPositions.size(), pictures.size());
    for (const GameData& g : pictures) {
        SCOPED_TRACE(g.itemID);
        EXPECT_TRUE(g.thumbUrl.starts_with(catalogue.Base() + "thumbs/")) << g.thumbUrl;
        EXPECT_TRUE(g.mapUrl.starts_with(catalogue.Base() + "pictures/")) << g.mapUrl;
    }
    // The list sits under packs/, so "../thumbs/sea/octopus.png" steps out of that folder and
    // lands in thumbs/ under the server's base.
    EXPECT_EQ(pictures[0].thumbUrl, catalogue.Base() + "thumbs/sea/octopus.png");
    EXPECT_EQ(catalogue.Requests("/thumbs/sea/octopus.png"), 1);
    // A slot has a cell object only once it has been in the visible window, hence the check before
    // it is used.
    SceneObject* first = pack->list->listItemPositions[0].go;
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->GetComponent<ItemDataSource>()->imgThumb->sprite) << "not the placeholder";
    EXPECT_TRUE(Toasts().empty());

    Tap(first);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].mapUrl, catalogue.Base() + "pictures/sea/octopus.svg");
    ASSERT_TRUE(GlobalGameState::pickedItem);
    EXPECT_EQ(GlobalGameState::pickedItem->thumbUrl, catalogue.Base() + "thumbs/sea/octopus.png");
    // The hook is static and holds a reference to the local vector, so it is cleared before that
    // vector goes away.
    PackController::playPicture = nullptr;
}

// A pack list that did not come is no list, whatever the body says: the preview alone, and the
// player hears of it.
TEST_F(PackTest, APackListThatFailedShowsThePreviewAndSaysSo) {
    using Fault = CatalogueServer::Fault;
    CatalogueServer catalogue(std::filesystem::path(SHARDLUME_ASSETS) / "catalogue");
    const struct Case {
        const char* caption;
        Fault fault;
        bool serverDown;
    } cases[] = {
        {"server down", Fault::None, true},
        {"server error", Fault::Status500, false},
        {"an error status over a whole list", Fault::StatusWithFile, false},
        {"a sign-in page", Fault::NotJson, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        catalogue.SetFault("/packs/ocean-friends.json", c.fault);
        if (c.serverDown) catalogue.Stop();
        Open(Pack(catalogue.Base() + "packs/ocean-friends.json"));
        EXPECT_EQ(State(), PackController::PACK_STATE_SHOW);
        EXPECT_TRUE(pack->list->listItemPositions.empty());
        EXPECT_EQ(RectTransform::Of(pack->content)->sizeDelta.y, RectTransform::Of(pack->pnlPreview)->sizeDelta.y);
        // Comparing the whole list demands exactly one message, not one for each stage that
        // noticed the failure.
        EXPECT_EQ(Toasts(), std::vector<std::string>{GlobalConstant::ERROR_NETWORK});
        pack->OnButtonBackClicked();
        // Three seconds let the message disappear, so the next case counts its own from none.
        Run(3);
        EXPECT_TRUE(Toasts().empty());
        catalogue.Start();
        catalogue.ClearFaults();
    }
}

TEST_F(PackTest, PicturesInRowsOfTwoFlushWithTheFullWidth) {
    server.feed = Feed({M, L, M, M});
    Open(Pack(server.Url("/feed")));
    const auto& slots = pack->list->listItemPositions;
    ASSERT_EQ(slots.size(), 4u);
    // Offsets grow downwards as negative numbers, so the first row's upper edge is minus the top
    // padding.
    const float top = -static_cast<float>(pack->list->paddingTop);
    EXPECT_EQ(slots[0].minOffset, glm::vec2(40, top - 480));
    EXPECT_EQ(slots[0].maxOffset.x, 1040) << "a lone picture before a large one fills its row";
    // The first row takes 480 plus 40 of spacing, so the large picture starts 520 down and ends
    // 1000 below that. The third row starts at 520 + 1040 = 1560.
    EXPECT_EQ(slots[1].minOffset, glm::vec2(40, top - 520 - 1000));
    EXPECT_EQ(slots[1].maxOffset.x, 1040);
    EXPECT_EQ(slots[2].minOffset, glm::vec2(40, top - 1560 - 480));
    EXPECT_EQ(slots[3].minOffset, glm::vec2(560, top - 1560 - 480));
    EXPECT_EQ(slots[3].maxOffset, glm::vec2(1040, top - 1560));
    // Top padding, 60 at the bottom, then three rows with their spacing, less the 40 that follows
    // the last row: 2100 on top of the padding.
    EXPECT_EQ(pack->list->totalItemHeight, pack->list->paddingTop + 60 + 520 + 1040 + 520 - 40);
    // Cells: no day box, thumbnails whether solved or not.
    EXPECT_EQ(server.Requests("/thumb/0"), 1);
    auto* cell = slots[0].go->GetComponent<ItemDataSource>();
    EXPECT_FALSE(cell->rectDay);
    EXPECT_TRUE(cell->imgThumb->sprite) << "unsolved, shown all the same";
    EXPECT_FALSE(cell->imgVideo) << "not a video picture";
}

// The bar moves by the change in scroll since the last frame, not by the absolute position, so the
// order of the steps matters. From 120 to 200 it moves 80; another 100 would make 180 and is held
// at 166. From 400 back to 250 it returns 150, leaving 16.
TEST_F(PackTest, TheTitleBarSlidesWithTheScrollBetweenItsLimits) {
    server.feed = Feed({M, M, M, M, M, M, M, M, M, M});
    Open(Pack(server.Url("/feed")));
    const float start = pack->startTopPanelLocalPositionY;
    struct Step {
        float contentY;
        float moveDistance;
    } steps[] = {
        {60, 0},    {120, 0},                // not before 128
        {200, 80},  {300, 166}, {500, 166},  // by the scrolled amount, at most 166
        {400, 166},                          // going back up: only at or below 294
        {250, 16},  {100, 0},   {50, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.contentY);
        pack->content->localPosition.y = s.contentY;
        // Stops any movement of the scroll view's own, so that the frame sees the content at
        // exactly contentY.
        pack->scrollRect->StopMovement();
        Engine::Instance().Step(DT);
        EXPECT_FLOAT_EQ(pack->moveDistance, s.moveDistance);
        EXPECT_FLOAT_EQ(pack->pnlTopControl->localPosition.y, start - s.moveDistance);
    }
    // Closed with the bar shown, the next pack starts with it hidden and able to slide in.
    pack->content->localPosition.y = 300;
    Engine::Instance().Step(DT);
    ASSERT_GT(pack->moveDistance, 0);
    pack->OnTopButtonBackClicked();
    Run(0.6);
    EXPECT_EQ(pack->moveDistance, 0);
    EXPECT_FLOAT_EQ(pack->pnlTopControl->localPosition.y, start);
    Open(Pack(server.Url("/feed")));
    // The remembered scroll position has to start afresh too: if 300 were kept from the last pack,
    // 200 would count as scrolling up and the bar would stay hidden.
    pack->content->localPosition.y = 200;
    Engine::Instance().Step(DT);
    EXPECT_GT(pack->moveDistance, 0);
}

// The second argument of Feed marks picture 1 as finished, so the two taps take the two different
// paths: straight to playPicture, or to the continue panel first.
TEST_F(PackTest, ATapStartsAPictureOrOffersContinueForAFinishedOne) {
    server.feed = Feed({M, M}, 1);
    std::vector<int> started;
    PackController::playPicture = [&started](const GameData& g) { started.push_back(g.itemID); };
    std::vector<float> continued;
    PanelContinueController::playGame = [&continued](float delay) { continued.push_back(delay); };
    Open(Pack(server.Url("/feed")));
    Tap(pack->list->listItemPositions[0].go);
    EXPECT_EQ(started, std::vector<int>{0});
    ASSERT_TRUE(GlobalGameState::pickedItem);
    EXPECT_EQ(GlobalGameState::pickedItem->itemID, 0);
    EXPECT_FALSE(PanelContinueController::instance->selectedItem);

    Tap(pack->list->listItemPositions[1].go);
    EXPECT_EQ(started.size(), 1u) << "a finished picture is not started at once";
    ASSERT_TRUE(PanelContinueController::instance->selectedItem);
    EXPECT_EQ(PanelContinueController::instance->selectedItem->itemID, 1);
    Run(0.5);
    // Replay both sets the global request and calls playGame once; the delay it passes is recorded
    // but not checked.
    Tap(UiLayout::Find(pack->gameObject, "ContinuePanel/Replay"));
    EXPECT_TRUE(GlobalGameState::requestReplay);
    EXPECT_EQ(continued.size(), 1u);
    PackController::playPicture = nullptr;
    PanelContinueController::playGame = nullptr;
}

}  // namespace
