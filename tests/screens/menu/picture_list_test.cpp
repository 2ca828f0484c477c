#include "picture_list_fixture.h"
#include "tiny_volume.h"

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "platform/anim/animator.h"
#include "platform/core/file_system.h"
#include "platform/core/settings_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/util/util.h"
#include "screens/menu/list_feed_screen.h"
#include "screens/settings/settings_controller.h"

namespace {

constexpr int M = GameData::ITEM_KIND_FREE_MEDIUM;
constexpr int L = GameData::ITEM_KIND_FREE_LARGE;
constexpr int MONTH = GameData::ITEM_KIND_MONTH;
constexpr int PACK = GameData::ITEM_KIND_PACK;
constexpr int VL = GameData::ITEM_KIND_NEW_VIDEO_REWARD_LARGE;

// Editor values of picture_list.json: top padding 50 (given per fill), bottom 60, spacing 40,
// medium 480, large 1000, month 120. Phone: x0 = (1080 - 1000) / 2 = 40; tablet 3 columns of 480
// with 40 between: x0 = (1536 - 1520) / 2 = 8.
struct LayoutCase {
    const char* name;
    bool tablet;
    std::vector<int> kinds;
    std::vector<std::array<float, 4>> slots;  // min x, min y, max x, max y
    int totalHeight;
};

TEST_F(PictureListTest, LayoutTable) {
    const LayoutCase cases[] = {
        {"empty", false, {}, {}, 50 + 60 - 40},
        {"rows of two, then a large picture below the short row, which its one picture fills",
         false,
         {M, M, M, L},
         {{40, -530, 520, -50}, {560, -530, 1040, -50}, {40, -1050, 1040, -570}, {40, -2090, 1040, -1090}},
         50 + 60 + 520 + 520 + 1040 - 40},
        {"a lone medium picture at the end fills its row",
         false,
         {M, M, M},
         {{40, -530, 520, -50}, {560, -530, 1040, -50}, {40, -1050, 1040, -570}},
         50 + 60 + 520 + 520 - 40},
        {"a medium picture before a month header and after a large one fills its row",
         false,
         {L, M, MONTH, M, M},
         {{40, -1050, 1040, -50},
          {40, -1570, 1040, -1090},
          {40, -1730, 1040, -1610},
          {40, -2250, 520, -1770},
          {560, -2250, 1040, -1770}},
         50 + 60 + 1040 + 520 + 160 + 520 - 40},
        {"month header, a pack row, a new video picture in a grid square",
         false,
         {MONTH, PACK, VL, M},
         {{40, -170, 1040, -50}, {40, -690, 1040, -210}, {40, -1210, 520, -730}, {560, -1210, 1040, -730}},
         50 + 60 + 160 + 520 + 520 - 40},
        {"tablet: three columns, the last row's one picture across all three",
         true,
         {M, M, M, M},
         {{8, -530, 488, -50}, {528, -530, 1008, -50}, {1048, -530, 1528, -50}, {8, -1050, 1528, -570}},
         50 + 60 + 520 + 520 - 40},
        {"tablet: two pictures before a pack share the row; the pack spans the three columns",
         true,
         {M, M, PACK},
         {{8, -530, 748, -50}, {788, -530, 1528, -50}, {8, -1050, 1528, -570}},
         50 + 60 + 520 + 520 - 40},
        {"tablet: a large picture spans the three columns", true, {L}, {{8, -1050, 1528, -50}}, 50 + 60 + 1040 - 40},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        list->FIXED_SCREEN_WIDTH = c.tablet ? 1536 : 1080;
        list->columns = c.tablet ? 3 : 2;
        std::vector<GameData> data;
        for (size_t i = 0; i < c.kinds.size(); ++i) data.push_back(Picture(static_cast<int>(i), c.kinds[i]));
        list->PrepareListGameData(data, 50);
        ASSERT_EQ(list->listItemPositions.size(), c.slots.size());
        for (size_t i = 0; i < c.slots.size(); ++i) {
            const ItemPosition& p = list->listItemPositions[i];
            EXPECT_EQ((std::array<float, 4>{p.minOffset.x, p.minOffset.y, p.maxOffset.x, p.maxOffset.y}), c.slots[i])
                << "slot " << i;
            EXPECT_EQ(p.itemIndex, static_cast<int>(i));
        }
        EXPECT_EQ(list->totalItemHeight, c.totalHeight);
        EXPECT_EQ(RectTransform::Of(content)->sizeDelta.y, c.totalHeight);
        EXPECT_EQ(list->CellCount(), c.slots.size()) << "every slot of a short list is in the first window";
    }
}

// The grid takes the width its canvas has: the phone's side margins of 40, as many columns of
// about the editor's square as fit, and every row (a short one too) across the whole width.
TEST_F(PictureListTest, TheGridSpansTheCanvasWhateverItsWidth) {
    struct WidthCase {
        float canvasWidth;
        int columns;
    };
    for (const WidthCase c : {WidthCase{1080, 2}, WidthCase{1536, 3}, WidthCase{1280, 2}, WidthCase{2048, 4}}) {
        SCOPED_TRACE(c.canvasWidth);
        std::string error;
        SceneObject* wide = UiLayout::Instantiate("picture_list.json", nullptr, error);
        ASSERT_TRUE(wide) << error;
        wide->GetComponent<Canvas>()->referenceWidth = c.canvasWidth;
        auto* grid = UiLayout::Find(wide, "List/Content")->AddComponent<VerticalListViewController>();
        Engine::Instance().Step(DT);
        EXPECT_EQ(grid->columns, c.columns);
        EXPECT_EQ(grid->FIXED_SCREEN_WIDTH, static_cast<int>(c.canvasWidth));
        std::vector<GameData> data;
        for (int kind : {M, M, M, M, M, L, M}) data.push_back(Picture(static_cast<int>(data.size()), kind));
        grid->PrepareListGameData(data, 50);
        std::map<float, std::pair<float, float>> rows;
        for (const ItemPosition& p : grid->listItemPositions) {
            auto [it, fresh] = rows.try_emplace(p.maxOffset.y, p.minOffset.x, p.maxOffset.x);
            if (!fresh)
                it->second = {std::min(it->second.first, p.minOffset.x), std::max(it->second.second, p.maxOffset.x)};
        }
        for (const auto& [top, span] : rows) {
            EXPECT_NEAR(span.first, 40, 2) << "row at " << top;
            EXPECT_NEAR(span.second, c.canvasWidth - 40, 2) << "row at " << top;
        }
        Scene::Current().Destroy(wide);
        Engine::Instance().Step(DT);
    }
}

TEST_F(PictureListTest, CellsFollowTheirKindAndRecord) {
    GlobalGameState::testMode = true;
    std::vector<GameData> data = {Picture(1, MONTH), Picture(2, M), Picture(3, GameData::ITEM_KIND_NEW_ART_MEDIUM),
                                  Picture(4, PACK)};
    data[0].title = "December 2026";
    data[1].day = 23;
    data[2].isFinished = false;
    data[2].complexArt = true;
    data[2].pieces = 21844;
    data[1].pieces = 800;
    data[3].title = "Winter pack";
    data[3].subTitle = "12 pictures";
    list->PrepareListGameData(data, 50);
    Engine::Instance().Step(DT);
    EXPECT_EQ(Cell(0)->text->text, "December 2026");
    EXPECT_EQ(Cell(1)->text->text, "23");
    EXPECT_FALSE(Cell(1)->imgNew) << "finished";
    EXPECT_FALSE(Cell(1)->imageQuestion);
    EXPECT_FALSE(Cell(1)->imgVideo) << "list pictures open without a video";
    EXPECT_FALSE(Cell(1)->imgComplex);
    EXPECT_TRUE(Cell(2)->imgNew) << "unfinished new art keeps its badge";
    EXPECT_TRUE(Cell(2)->imageQuestion);
    EXPECT_TRUE(Cell(2)->imgComplex) << "complex art in test mode";
    EXPECT_FALSE(Cell(2)->rectDay) << "no day";
    const auto* count = UiLayout::Find<Text>(Cell(2)->imageQuestion->gameObject, "Pieces");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->text, "21,844 pieces") << "the unsolved tile tells what the picture asks";
    EXPECT_FALSE(UiLayout::Find<Text>(Cell(1)->gameObject, "Pieces")) << "a finished picture shows itself";
    EXPECT_EQ(Cell(3)->text->text, "Winter pack");
    EXPECT_EQ(Cell(3)->lbSubTitle->text, "12 pictures");
    EXPECT_FALSE(list->currentLoadImageTask.count(1)) << "month headers have no thumbnail";

    // The reveal on a returning cell: the badges go and the cell rolls open.
    Cell(2)->PrePlayAnimation();
    EXPECT_FALSE(Cell(2)->imgNew->gameObject->activeSelf);
    EXPECT_FALSE(Cell(2)->imageQuestion->gameObject->activeSelf);
    EXPECT_FALSE(Cell(2)->imgComplex->gameObject->activeSelf);
    auto* animator = Cell(2)->gameObject->GetComponent<Animator>();
    ASSERT_TRUE(animator);
    Engine::Instance().Step(DT);
    EXPECT_EQ(animator->CurrentState(), "Roll");
    EXPECT_LT(Cell(2)->gameObject->localScale.x, 0.5f);
    Run(1);
    EXPECT_EQ(animator->CurrentState(), "Idle");
    EXPECT_FLOAT_EQ(Cell(2)->gameObject->localScale.x, 1);
}

// 200 pictures in rows of two, 520 units a row; the view is 1920 units high.
// An unsolved picture's tile takes its category's colour: one colour for a category, a different
// one for each of the bar's categories; a finished picture has no tile at all.
TEST_F(PictureListTest, UnsolvedTilesTakeTheirCategorysColour) {
    GlobalData::ListCategory.clear();
    for (int id : {655693021, 65822130, 485129540, 179644494, 130666940, 1200000, 42}) {
        Category c;
        c.categoryID = id;
        GlobalData::ListCategory.push_back(c);
    }
    // Two rows of cells: two pictures of the first category, two of the second.
    std::vector<GameData> data;
    for (int k = 0; k < 4; ++k) {
        GameData g = Picture(k, M);
        g.isFinished = false;
        g.categoryids = {GlobalData::ListCategory[k / 2].categoryID};
        data.push_back(g);
    }
    data.push_back(Picture(4, M));
    list->PrepareListGameData(data, 50);
    Engine::Instance().Step(DT);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Cell(i) && Cell(i)->imageQuestion) << i;
    EXPECT_EQ(Cell(0)->imageQuestion->color, Cell(1)->imageQuestion->color) << "one category, one colour";
    EXPECT_NE(Cell(1)->imageQuestion->color, Cell(2)->imageQuestion->color);
    EXPECT_EQ(Cell(2)->imageQuestion->color, PictureCells::CategoryColour(data[2].categoryids));
    std::set<std::array<float, 4>> colours;
    for (const Category& c : GlobalData::ListCategory) {
        const glm::vec4 a = PictureCells::CategoryColour({c.categoryID});
        colours.insert({a.r, a.g, a.b, a.a});
    }
    EXPECT_EQ(colours.size(), GlobalData::ListCategory.size()) << "the bar's categories differ";
    ASSERT_TRUE(Cell(4));
    EXPECT_FALSE(Cell(4)->imageQuestion) << "finished: no tile";
}

TEST(PieceCountTest, GroupsThousands) {
    const std::pair<int32_t, const char*> cases[] = {{1, "1 piece"},
                                                     {999, "999 pieces"},
                                                     {1000, "1,000 pieces"},
                                                     {21844, "21,844 pieces"},
                                                     {1234567, "1,234,567 pieces"}};
    for (const auto& [pieces, text] : cases) EXPECT_EQ(PictureCells::PieceCount(pieces), text) << pieces;
}

TEST_F(PictureListTest, ActiveWindowFollowsScrollingBothWays) {
    list->PrepareListGameData(Pictures(200, "/thumb/"), 50);
    list->EnableScrollHandler();
    auto check = [this] {
        const int first = list->firstVisibleIndex, last = list->lastVisibleIndex;
        for (int i = 0; i < static_cast<int>(list->listItemPositions.size()); ++i) {
            const ItemPosition& p = list->listItemPositions[i];
            const bool inside = i >= first && i <= last;
            if (inside) {
                ASSERT_TRUE(p.go) << i;
                EXPECT_TRUE(p.go->activeSelf) << i;
                // Every active slot touches the band.
                EXPECT_GE(p.maxOffset.y, list->minVisibleY) << i;
                EXPECT_LE(p.minOffset.y, list->maxVisibleY) << i;
            } else if (p.go) {
                EXPECT_FALSE(p.go->activeSelf) << i;
            }
        }
        EXPECT_LE(last - first + 1, 12) << "about (1920 + 200) / 520 rows of two";
    };
    EXPECT_EQ(list->firstVisibleIndex, 0);
    EXPECT_EQ(list->lastVisibleIndex, 7) << "rows down to -100 - 1920";
    check();
    for (float y = 0; y <= 30000; y += 700) {
        ScrollTo(y);
        check();
    }
    EXPECT_GT(list->firstVisibleIndex, 100);
    for (float y = 30000; y >= 0; y -= 900) {
        ScrollTo(y);
        check();
    }
    ScrollTo(0);
    check();
    EXPECT_EQ(list->firstVisibleIndex, 0);
}

// Thirty wheel steps down the list and back up, over a view with elastic ends as the menu's: what
// the view shows has its cells, as when a finger scrolls there.
TEST_F(PictureListTest, TheWheelBringsTheCellsOfWhereItScrolls) {
    scroll->movement = ScrollView::Movement::Elastic;
    list->PrepareListGameData(Pictures(40, "/thumb/"), 50);
    list->EnableScrollHandler();
    Pointer::Queue({Pointer::EventKind::Move, {270, 480}});
    Engine::Instance().Step(DT);
    for (const float way : {-1.0f, 1.0f}) {
        SCOPED_TRACE(way < 0 ? "down" : "back up");
        for (int i = 0; i < 30; ++i) {
            Pointer::QueueWheel({0, way});
            Engine::Instance().Step(DT);
        }
        Run(1);
        const float top = -content->localPosition.y, bottom = top - list->viewPortHeight;
        EXPECT_FLOAT_EQ(-top, way < 0 ? 30 * scroll->wheelStep : 0);
        int seen = 0;
        for (int i = 0; i < static_cast<int>(list->listItemPositions.size()); ++i) {
            const ItemPosition& p = list->listItemPositions[i];
            if (p.minOffset.y >= top || p.maxOffset.y <= bottom) continue;
            ++seen;
            EXPECT_TRUE(p.go && p.go->activeSelf) << "slot " << i << " is on screen without its cell";
        }
        EXPECT_GE(seen, 6) << "the view shows four rows or more";
    }
}

// Month headers every 25 slots and a pack at 60, as a category list has them.
TEST_F(PictureListTest, FarCellsAreStrippedAndReturningCellsReadTheCache) {
    auto data = Pictures(200, "/thumb/");
    for (int i = 25; i < 200; i += 25) data[i].itemKind = MONTH;
    data[60].itemKind = PACK;
    data[60].imageUrl = server.Url("/thumb/1060");
    list->PrepareListGameData(data, 50);
    list->EnableScrollHandler();
    Settle();
    ASSERT_TRUE(Shows(Cell(0)));
    EXPECT_TRUE(list->listItemPositions[0].already);
    EXPECT_TRUE(FileSystem::Exists(FileSystem::DataPath("thumb_0")));
    EXPECT_EQ(server.Requests("/thumb/0"), 1);
    const size_t oneWindow = list->TextureBytes();
    EXPECT_GT(oneWindow, 0u);

    // No cell further than the stripping distance from the window keeps a texture, in either direction.
    auto farTextures = [this] {
        int n = 0;
        for (int i = 0; i < static_cast<int>(list->listItemPositions.size()); ++i) {
            const bool far = i <= list->firstVisibleIndex - VerticalListViewController::PADDING_ITEM_REMOVE_TEXTURE ||
                             i >= list->lastVisibleIndex + VerticalListViewController::PADDING_ITEM_REMOVE_TEXTURE;
            n += far && Cell(i) && Cell(i)->TextureBytes() > 0;
        }
        return n;
    };
    size_t peak = 0;
    for (float y = 0; y <= 40000; y += 520) {
        ScrollTo(y);
        Settle(1);
        peak = std::max(peak, list->TextureBytes());
        EXPECT_EQ(farTextures(), 0) << "at " << y;
    }
    // Far above the window: stripped, texture gone, inactive.
    EXPECT_FALSE(Shows(Cell(0)));
    EXPECT_FALSE(list->listItemPositions[0].already);
    EXPECT_FALSE(Cell(0)->gameObject->activeSelf);
    EXPECT_LE(peak, oneWindow * 4) << "textures follow the window, not the length of the list";

    for (float y = 40000; y >= 0; y -= 1040) {
        ScrollTo(y);
        Settle(1);
        EXPECT_EQ(farTextures(), 0) << "at " << y;
    }
    Settle();
    EXPECT_TRUE(Shows(Cell(0))) << "the returning cell shows its thumbnail again";
    EXPECT_EQ(server.Requests("/thumb/0"), 1) << "from the cache file, with no second request";
}

TEST_F(PictureListTest, UnsolvedPicturesKeepThePlaceholderUnlessAlwaysShown) {
    auto data = Pictures(2, "/thumb/");
    data[0].isFinished = false;
    list->PrepareListGameData(data, 50);
    Settle();
    EXPECT_FALSE(Shows(Cell(0)));
    EXPECT_TRUE(Cell(0)->imageQuestion);
    EXPECT_TRUE(list->listItemPositions[0].already) << "handled, with the file cached";
    EXPECT_TRUE(FileSystem::Exists(FileSystem::DataPath("thumb_0")));
    VerticalListViewController::AlwaysShowThumb = true;
    list->PrepareListGameData(data, 50);
    Settle();
    EXPECT_TRUE(Shows(Cell(0)));
}

// The menu hides a cell's thumbnail for its reveal as soon as the list is back; a thumbnail that
// finishes loading after that, from the cache file or the network, stays hidden until the reveal.
TEST_F(PictureListTest, AThumbnailHeldForARevealStaysHiddenUntilItAppears) {
    auto data = Pictures(2, "/thumb/");
    const std::vector<uint8_t> png(
        FileSystem::ReadAllBytes(std::string(SHARDLUME_ASSETS) + "/catalogue/thumbs/sea/octopus.png"));
    FileSystem::WriteAllBytes(FileSystem::DataPath(data[0].GetThumbUrl()), png);
    list->PrepareListGameData(data, 50);
    for (int i : {0, 1}) {
        ASSERT_TRUE(Cell(i));
        Cell(i)->Hide();
    }
    Settle();
    for (int i : {0, 1}) {
        SCOPED_TRACE(i == 0 ? "from the cache file" : "downloaded");
        EXPECT_TRUE(Shows(Cell(i))) << "loaded";
        EXPECT_FALSE(Cell(i)->imgThumb->gameObject->activeSelf) << "but held back";
        Cell(i)->Appear();
        EXPECT_TRUE(Cell(i)->imgThumb->gameObject->activeSelf);
    }
}

TEST_F(PictureListTest, FailedBrokenAndSlowThumbnailsLeaveThePlaceholder) {
    std::vector<GameData> data = {Picture(0, M, server.Url("/fail/0")), Picture(1, M, server.Url("/broken/1")),
                                  Picture(2, M, server.Url("/slow/2")), Picture(3, M, "http://127.0.0.1:1/refused")};
    for (int i = 4; i < 100; ++i) data.push_back(Picture(i, M, server.Url("/thumb/" + std::to_string(i))));
    list->PrepareListGameData(data, 50);
    list->EnableScrollHandler();
    // The slow one is still on its way when the list has scrolled far past it.
    for (int i = 0; i < 5; ++i) Engine::Instance().Step(DT);
    ScrollTo(15000);
    Settle();
    EXPECT_FALSE(list->listItemPositions[0].already);
    EXPECT_FALSE(FileSystem::Exists(FileSystem::DataPath("thumb_0"))) << "an error page is not cached";
    EXPECT_FALSE(Shows(Cell(1))) << "bytes that do not decode leave the placeholder";
    EXPECT_FALSE(Shows(Cell(2)));
    EXPECT_FALSE(list->listItemPositions[2].already);
    EXPECT_TRUE(FileSystem::Exists(FileSystem::DataPath("thumb_2"))) << "a late download is still cached";
    EXPECT_FALSE(list->listItemPositions[3].already);

    server.failing = false;
    ScrollTo(0);
    Settle();
    EXPECT_EQ(server.Requests("/fail/0"), 2) << "retried when the cell came back";
    EXPECT_TRUE(Shows(Cell(0)));
    EXPECT_TRUE(Shows(Cell(2))) << "from the file the late download left";
    EXPECT_EQ(server.Requests("/slow/2"), 1);
}

// A captive portal answers every address with its sign-in page and a 200: none of it is kept in
// the place of a thumbnail or a pack's banner, and the pictures come once the network is back. Such a
// page that an earlier release kept is fetched again.
TEST_F(PictureListTest, ASignInPageIsNotKeptAndThePicturesComeLater) {
    std::vector<GameData> data = {Picture(0, M, server.Url("/portal/0")), Picture(1, PACK, server.Url("/portal/1")),
                                  Picture(2, M, server.Url("/thumb/2"))};
    data[1].imageUrl = server.Url("/portal/2");
    FileSystem::WriteAllText(FileSystem::DataPath("thumb_2"), "<html><body>Sign in to continue</body></html>");
    for (const bool portal : {true, false}) {
        SCOPED_TRACE(portal ? "behind the portal" : "signed in");
        server.portal = portal;
        list->Clean();
        list->PrepareListGameData(data, 50);
        Settle();
        EXPECT_TRUE(list->currentLoadImageTask.empty());
        for (const char* file : {"thumb_0", "thumb_1", "image_1"})
            EXPECT_EQ(FileSystem::Exists(FileSystem::DataPath(file)), !portal) << file;
        EXPECT_EQ(Shows(Cell(0)), !portal);
        EXPECT_EQ(list->listItemPositions[0].already, !portal);
        EXPECT_EQ(Shows(Cell(1)), !portal);
        EXPECT_EQ(Cell(1)->imgBanner && Cell(1)->imgBanner->sprite != nullptr, !portal);
        EXPECT_TRUE(Shows(Cell(2)));
        EXPECT_EQ(FileSystem::ReadAllText(FileSystem::DataPath("thumb_2")), ThumbServer::Png(2));
    }
    EXPECT_EQ(server.Requests("/thumb/2"), 1);
    EXPECT_EQ(server.Requests("/portal/0"), 2) << "asked again, not read from a bad file";
    EXPECT_EQ(server.Requests("/portal/2"), 2);
}

// A thumbnail the data folder cannot take is shown from memory, and its task ends: the picture
// loads again the next time its cell comes.
TEST_F(PictureListTest, AThumbnailThatCannotBeStoredIsShownAndItsTaskEnds) {
    enum class Storage { FolderInTheWay, Full };
    for (const Storage storage : {Storage::FolderInTheWay, Storage::Full}) {
        SCOPED_TRACE(storage == Storage::Full ? "full storage" : "a folder where the file goes");
        std::filesystem::remove_all(FileSystem::DataFolder());
        std::optional<TinyVolume> volume;
        if (storage == Storage::FolderInTheWay) {
            std::filesystem::create_directories(std::filesystem::path(FileSystem::DataPath("thumb_0")) / "in the way");
        } else {
            volume.emplace(FileSystem::DataFolder());
            if (!volume->mounted) GTEST_SKIP() << "no tmpfs can be mounted here";
            volume->Fill();
        }
        const int before = server.Requests("/thumb/0");
        list->Clean();
        list->PrepareListGameData(Pictures(2, "/thumb/"), 50);
        Settle();
        EXPECT_TRUE(list->currentLoadImageTask.empty()) << "no task left behind";
        EXPECT_TRUE(Shows(Cell(0)));
        EXPECT_TRUE(list->listItemPositions[0].already);
        EXPECT_FALSE(FileSystem::Exists(FileSystem::DataPath("thumb_0")));
        list->Clean();
        list->PrepareListGameData(Pictures(2, "/thumb/"), 50);
        Settle();
        EXPECT_EQ(server.Requests("/thumb/0"), before + 2) << "the picture loads again";
        EXPECT_TRUE(Shows(Cell(0)));
        list->Clean();
    }
}

// A picture redrawn in the catalogue (a higher version) is fetched again under the same name; an
// older or equal version reads the file. Offline, the older drawing is shown rather than nothing.
TEST_F(PictureListTest, ANewerVersionOfAPictureIsFetchedAgain) {
    const std::string file = FileSystem::DataPath("thumb_0");
    FileSystem::WriteAllText(file, ThumbServer::Png(7));  // from an earlier release: no version noted
    struct Step {
        const char* caption;
        int version;
        const char* route;
        int requests;   // of the route, in all
        int shownFrom;  // the Png(n) shown and stored
    };
    const Step steps[] = {
        {"the version stored", 1, "/thumb/0", 0, 7},  {"a newer one", 2, "/thumb/0", 1, 0},
        {"the same again", 2, "/thumb/0", 1, 0},      {"an older one", 1, "/thumb/0", 1, 0},
        {"a newer one, offline", 3, "/fail/0", 1, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.caption);
        GameData g = Picture(0, M, server.Url(s.route));
        g.version = s.version;
        list->Clean();
        list->PrepareListGameData({g}, 50);
        Settle();
        EXPECT_EQ(server.Requests(s.route), s.requests);
        EXPECT_EQ(FileSystem::ReadAllText(file), ThumbServer::Png(s.shownFrom));
        ASSERT_TRUE(Shows(Cell(0)));
        EXPECT_EQ(Cell(0)->imgThumb->sprite->texture->pixels[0], static_cast<uint8_t>(40 + s.shownFrom * 53));
    }
    EXPECT_EQ(FileSystem::ReadAllText(file + ".version"), "2");
}

// A thumbnail whose header promises a huge image keeps the placeholder, costs no memory and is not
// kept (so it is asked for again); a large one that is taken shows scaled down to what a texture may
// hold, downloaded or cached.
TEST_F(PictureListTest, DecompressionBombsKeepThePlaceholderAndLargeThumbnailsShowSmall) {
    std::vector<GameData> data = {Picture(0, M, server.Url("/bomb/0")), Picture(1, M, server.Url("/large/1")),
                                  Picture(2, M, server.Url("/thumb/2"))};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "downloaded" : "again");
        list->PrepareListGameData(data, 50);
        Settle(20);
        EXPECT_FALSE(Shows(Cell(0)));
        ASSERT_TRUE(Shows(Cell(1)));
        const Texture& large = *Cell(1)->imgThumb->sprite->texture;
        EXPECT_EQ(large.width, 512);
        EXPECT_EQ(large.height, 512);
        EXPECT_TRUE(Shows(Cell(2)));
        EXPECT_LE(list->TextureBytes(), size_t{2 * 4 * Util::MAX_TEXTURE_PIXELS});
        EXPECT_FALSE(FileSystem::Exists(FileSystem::DataPath("thumb_0"))) << "no picture, so not kept";
        EXPECT_TRUE(FileSystem::Exists(FileSystem::DataPath("thumb_1")));
    }
    EXPECT_EQ(server.Requests("/bomb/0"), 2);
    EXPECT_EQ(server.Requests("/large/1"), 1) << "the second time from its file";
}

TEST_F(PictureListTest, CleaningWhileThumbnailsAreInFlightTouchesNoCell) {
    server.slowMs = 300;
    list->PrepareListGameData(Pictures(12, "/slow/"), 50);
    Engine::Instance().Step(DT);
    Engine::Instance().Step(DT);
    ASSERT_FALSE(list->currentLoadImageTask.empty());
    list->Clean();
    for (const auto& [id, task] : list->currentLoadImageTask) EXPECT_EQ(task->targetObject, nullptr) << id;
    // Refilled while the old tasks run: the new cells get no second task for the same pictures.
    list->PrepareListGameData(Pictures(12, "/slow/"), 50);
    list->EnableScrollHandler();
    Settle();
    EXPECT_EQ(server.Requests("/slow/0"), 1);
    EXPECT_FALSE(Shows(Cell(0)));
    EXPECT_TRUE(FileSystem::Exists(FileSystem::DataPath("thumb_0")));
    // The next preparation after the old task ended reads the file.
    ScrollTo(8000);
    EXPECT_FALSE(list->listItemPositions[0].go->activeSelf);
    ScrollTo(0);
    EXPECT_TRUE(list->listItemPositions[0].go->activeSelf);
    Settle();
    EXPECT_TRUE(Shows(Cell(0)));
    EXPECT_EQ(server.Requests("/slow/0"), 1);
    list->Clean();
    Engine::Instance().Reset();  // the screen goes with tasks still waiting: nothing runs on
}

TEST_F(PictureListTest, HideFinishedLeavesFinishedPicturesOut) {
    auto data = Pictures(6, "/thumb/");
    data[1].isFinished = data[3].isFinished = data[4].isFinished = false;
    SettingsStore::SetInt(SettingsController::SETTING_HIDE_COLORED, 1);
    list->enableHideColored = true;
    list->PrepareListGameData(data, 50);
    ASSERT_EQ(list->listVisibleGameData.size(), 3u);
    EXPECT_EQ(list->listGameData.size(), 6u);
    EXPECT_EQ(list->listVisibleGameData[0].itemID, 1);
    EXPECT_EQ(list->listVisibleGameData[2].itemID, 4);
    EXPECT_EQ(list->listItemPositions.size(), 3u);
    GlobalGameState::selectedGameItemIndex = 2;
    EXPECT_EQ(list->GetPositionOfLastItem(), list->listItemPositions[2].go);
    EXPECT_EQ(Cell(2)->gameData.itemID, 4) << "indices refer to the filtered list";
    GlobalGameState::selectedGameItemIndex = 3;
    EXPECT_EQ(list->GetPositionOfLastItem(), nullptr);
    // The switch is honoured only by lists that ask for it.
    list->enableHideColored = false;
    list->PrepareListGameData(data, 50);
    EXPECT_EQ(list->listVisibleGameData.size(), 6u);
}

// A screen without the settings panel reads the switch from the store as the panel does: on only
// when stored as 1.
TEST_F(PictureListTest, WithoutThePanelTheStoredSwitchReadsAsThePanelReadsIt) {
    ASSERT_FALSE(SettingsController::instance);
    auto data = Pictures(4, "/thumb/");
    data[2].isFinished = false;
    const struct {
        int stored;
        size_t shown;
    } cases[] = {{1, 1}, {0, 4}, {2, 4}, {-1, 4}};
    list->enableHideColored = true;
    for (const auto& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored));
        SettingsStore::SetInt(SettingsController::SETTING_HIDE_COLORED, c.stored);
        list->PrepareListGameData(data, 50);
        EXPECT_EQ(list->listVisibleGameData.size(), c.shown);
    }
}

TEST_F(PictureListTest, StartAtASlotStepsBackOneSlotOfTheRow) {
    list->FIXED_SCREEN_WIDTH = 1536;
    list->columns = 3;
    list->PrepareListGameData(Pictures(60, "/thumb/"), 50);
    list->Clean();
    list->PrepareListGameData(Pictures(60, "/thumb/"), 50, 29);  // third column of row 9
    EXPECT_EQ(list->firstVisibleIndex, 28);
    EXPECT_FLOAT_EQ(content->localPosition.y, -list->listItemPositions[29].maxOffset.y - 50);
    EXPECT_FALSE(list->listItemPositions[27].go);
    Engine::Instance().Step(DT);
    EXPECT_TRUE(list->listItemPositions[27].go) << "the rest of the row on the next frame";
    EXPECT_EQ(list->firstVisibleIndex, 24) << "with the row above, whose bottom reaches into the margin";
}

class RecordingDelegate : public VerticalListViewDelegate {
public:
    void OnScroll(float delta) override { scrolled += delta; }
    void OnItemSelected(int32_t index, SceneObject*) override { selected.push_back(index); }
    float scrolled = 0;
    std::vector<int> selected;
};

TEST_F(PictureListTest, TapsAndScrollsReachTheDelegateEvenForAnEmptyList) {
    RecordingDelegate delegate;
    list->verticalListViewDelegate = &delegate;
    list->PrepareListGameData(Pictures(10, "/thumb/"), 50);
    list->EnableScrollHandler();
    Engine::Instance().Step(DT);
    Tap(Cell(3)->gameObject);
    EXPECT_EQ(delegate.selected, std::vector<int>{3});
    list->PrepareListGameData({}, 50);
    delegate.scrolled = 0;
    content->localPosition.y = 12;
    Engine::Instance().Step(DT);
    EXPECT_GT(delegate.scrolled, 0.1f);
    list->verticalListViewDelegate = nullptr;
}

// The feed's address: web and file addresses as given, other schemes refused, a path escaped into a
// file address so that no character of it reads as part of the address's syntax.
TEST(ListFeedAddressTest, PathsBecomeEscapedFileAddresses) {
    const struct {
        std::string feed, address;
    } cases[] = {
        {"https://cdn.example/list.json", "https://cdn.example/list.json"},
        {"http://127.0.0.1:8080/l", "http://127.0.0.1:8080/l"},
        {"file:///tmp/l.json", "file:///tmp/l.json"},
        {"ftp://cdn.example/l.json", ""},
        {"scp://x", ""},
        {"", ""},
        {"/tmp/a b#c?d%e.json", "file:///tmp/a%20b%23c%3Fd%25e.json"},
        {"/tmp/x/../y.json", "file:///tmp/y.json"},
    };
    for (const auto& c : cases) EXPECT_EQ(ListFeedScreen::FeedAddress(c.feed), c.address) << c.feed;
    EXPECT_EQ(ListFeedScreen::FeedAddress("l.json").rfind("file:///", 0), 0u) << "relative to the working folder";
}

}  // namespace
