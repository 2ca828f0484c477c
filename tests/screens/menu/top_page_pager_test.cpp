/*
 * Drives a swipeable, endlessly wrapping page pager through a headless engine and checks where its
 * cards, content and dots end up, when it turns by itself and what its cards show. The fixture
 * builds a pager on a canvas, and everything afterwards happens by stepping frames: coroutines,
 * queued pointer events, layout and thumbnail loading. Tests then read the pager's own fields
 * rather than rendered pixels. The rule behind most position checks is that the content's x is the
 * negative of the centred card's x. Pages must be prepared and a frame stepped before a move is
 * started or a drag is queued.
 */
#include <filesystem>
#include <vector>

#include "catalogue/global_data.h"
#include "game/game_state.h"
#include "platform/image/png_encoder.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "screens/menu/top_page_pager.h"
#include "screens_fixture.h"

namespace {

// Spacing between neighbouring cards. Expected positions are written as whole multiples of it, so
// they hold whatever the pitch is.
constexpr float P = SnapPagerController::PAGE_PITCH;

// Holds the pager under test and the helpers that move it. The helpers act on whatever `pager`
// points at, so a test that calls Make twice works on the second pager from then on.
class PagerTest : public ScreensTest {
protected:
    // GlobalData and GlobalGameState are static and outlive a test, so solved games, categories or
    // a picked item from an earlier test would change what the cards show here.
    void SetUp() override {
        ScreensTest::SetUp();
        GlobalData::ResetForTests();
        GlobalGameState::ResetForTests();
    }
    // A pager of n link pages, after its first frame of `firstFrame` seconds.
    SnapPagerController* Make(int n, double firstFrame = DT, int kind = PageItem::PAGE_ITEM_KIND_OPEN_URL) {
        std::string error;
        SceneObject* canvas = MakeCanvas();
        SceneObject* o = UiLayout::Instantiate("top_pager.json", canvas, error);
        EXPECT_TRUE(o) << error;
        pager = o->AddComponent<SnapPagerController>();
        // One second keeps the automatic turn within reach of the timing test. Tests that must
        // hold a page still for longer raise this after Make.
        pager->timeDelayAfterCenter = 1;
        std::vector<PageItem> pages(n);
        for (int i = 0; i < n; ++i) {
            pages[i].ItemKind = kind;
            // Ids start at 100 so that an id can't be mistaken for an index: page 0 must come back
            // as item 100 when its card is tapped.
            pages[i].ItemID = 100 + i;
            pages[i].Title = "Page " + std::to_string(i);
            pages[i].RequestUrl = "https://shardlume.example/news/" + std::to_string(i);
        }
        pager->PreparePages(pages);
        // The length of this frame decides how many frames a move takes: DT gives a frameCount of
        // 5, while 0.5 s gives 1.
        Engine::Instance().Step(firstFrame);
        return pager;
    }
    // Card positions in page order, not left to right: a freshly prepared pager of three reads 0,
    // P, -P.
    std::vector<float> Xs() const {
        std::vector<float> xs;
        for (int i = 0; i < static_cast<int>(pager->pageItems.size()); ++i) xs.push_back(pager->CardX(i));
        return xs;
    }
    // Index of the dot drawn in the active colour, or -1 when none is. A second match fails the
    // test, so a turn that lights the new dot without dimming the old one is caught.
    int ActiveDot() const {
        int found = -1;
        for (int i = 0; i < static_cast<int>(pager->pageIndicators.size()); ++i) {
            if (pager->pageIndicators[i]->color == pager->activeColor) {
                EXPECT_EQ(found, -1) << "one active dot";
                found = i;
            }
        }
        return found;
    }
    // Runs a move to its end.
    void Move(float distance) {
        // The loop below runs while this flag is up and the move drops it at its end. With the
        // flag down beforehand, the loop could stop before the first frame.
        pager->m_CenterProgress = true;
        pager->StartCoroutine(pager->AsyncCenterPage(distance));
        // The cap of 20 frames leaves room for a five-frame move and keeps a move that doesn't
        // finish from hanging the test.
        for (int i = 0; i < 20 && pager->m_CenterProgress; ++i) Engine::Instance().Step(DT);
    }
    // A horizontal drag of `units` after the drag has begun, in steps, optionally released.
    void Drag(float units, bool release = true) {
        // The box and scale read next come from the layout pass, so it is run first in case no
        // frame has passed since the last change.
        UiSystem::Instance().Layout();
        const auto& box = RectTransform::Of(pager->gameObject)->layout().screenBox;
        glm::vec2 at = (box.min + box.max) * 0.5f;
        // Pointer positions are in pixels but drags are given in layout units, so each step is
        // scaled: -400 units become ten moves of -40 * px.
        const float px = RectTransform::Of(pager->gameObject)->layout().unitsToPixels;
        const float sign = units < 0 ? -1.0f : 1.0f;
        Pointer::Queue({Pointer::EventKind::Down, at});
        Engine::Instance().Step(DT);
        // These 12 pixels go in the drag's own direction and aren't counted in `units`, so the
        // distance measured from the drag's start matches the one asked for.
        at.x += sign * 12;  // past the threshold: the drag begins here
        Pointer::Queue({Pointer::EventKind::Move, at});
        Engine::Instance().Step(DT);
        for (int i = 0; i < 10; ++i) {
            at.x += units * px / 10;
            Pointer::Queue({Pointer::EventKind::Move, at});
            Engine::Instance().Step(DT);
        }
        if (release) {
            Pointer::Queue({Pointer::EventKind::Up, at});
            Engine::Instance().Step(DT);
        }
        // Waits for the snap to finish. With `release` false the pointer is still down here, and
        // the caller has to queue the Up event.
        for (int i = 0; i < 20 && pager->m_CenterProgress; ++i) Engine::Instance().Step(DT);
    }
    SnapPagerController* pager = nullptr;
};

TEST_F(PagerTest, ThreePagesStartWithOneCardOnTheLeft) {
    Make(3);
    // The last page starts on the left, so a swipe to the right already has a card to show.
    EXPECT_EQ(Xs(), (std::vector<float>{0, P, -P}));
    EXPECT_EQ(ActiveDot(), 0);
    EXPECT_EQ(pager->pageItems[1]->lbTitle->text, "Page 1");
    Make(1);
    // A lone page is both first and last, and must stay at 0 instead of going to -P.
    EXPECT_EQ(Xs(), std::vector<float>{0});
}

// Each move: the distance's sign, then the card positions, content x, centred index.
TEST_F(PagerTest, EndlessWrapInBothDirections) {
    struct Step {
        float distance;
        std::vector<float> xs;
        float content;
        int center;
    };
    // A card that falls too far behind jumps by three pitches, the length of the ring. On the
    // first move card 2 goes from -P to 2P, on the second card 0 goes from 0 to 3P. Moving back
    // undoes it: card 1 returns from 4P to P in the fourth row. Each row starts from the state the
    // row before left, so their order matters.
    const Step steps[] = {
        {-1, {0, P, 2 * P}, -P, 1},        {-1, {3 * P, P, 2 * P}, -2 * P, 2}, {-1, {3 * P, 4 * P, 2 * P}, -3 * P, 0},
        {1, {3 * P, P, 2 * P}, -2 * P, 2}, {1, {0, P, 2 * P}, -P, 1},          {1, {0, P, -P}, 0, 0},
        {1, {0, -2 * P, -P}, P, 2},
    };
    Make(3);
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("move " + std::to_string(i));
        Move(steps[i].distance);
        EXPECT_EQ(Xs(), steps[i].xs);
        EXPECT_FLOAT_EQ(pager->ContentX(), steps[i].content);
        EXPECT_EQ(pager->centerIndex, steps[i].center);
        EXPECT_EQ(ActiveDot(), steps[i].center);
        // The ring: exactly one card left of the centred one.
        int left = 0;
        // The centred card stands at minus the content's x, and the 1 keeps rounding from counting
        // that card itself. In the second row the centre is at 2P: card 1 at P counts, card 0 at
        // 3P doesn't.
        for (float x : Xs()) left += x < -pager->ContentX() - 1;
        EXPECT_EQ(left, 1);
    }
}

TEST_F(PagerTest, TwoPagesComeBackAndOnePageStaysCentred) {
    Make(2);
    Move(-1);
    Move(-1);
    EXPECT_EQ(pager->centerIndex, 0);
    // With two pages the same card has to serve as both neighbours. The checks are relative
    // because wrapping shifts both cards along, so their absolute positions aren't part of the
    // rule.
    EXPECT_FLOAT_EQ(pager->CardX(1), pager->CardX(0) - P);
    EXPECT_FLOAT_EQ(pager->ContentX(), -pager->CardX(0));
    Make(1);
    for (int i = 0; i < 3; ++i) {
        Move(-1);
        // A single card may be shifted by a move as long as the content follows it, so the two are
        // compared with each other and not with 0.
        EXPECT_FLOAT_EQ(pager->ContentX(), -pager->CardX(0));
        EXPECT_EQ(pager->centerIndex, 0);
    }
}

// Pages handed over again replace the cards and dots, as a fresh pager would show them, whatever
// the old ones were doing.
TEST_F(PagerTest, PagesPreparedAgainReplaceTheOldCards) {
    struct Case {
        const char* caption;
        int before, after;
        bool midMove, suspended;
    };
    const Case cases[] = {
        {"the same pages again", 3, 3, false, false},
        {"fewer pages", 3, 2, false, false},
        {"more pages, a move under way", 2, 4, true, false},
        {"while the tab is hidden", 3, 3, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Make(c.before);
        // Rules out an automatic turn during the frames stepped below, so a changed centre can
        // only come from the old move or the new pages.
        pager->timeDelayAfterCenter = 1000;
        // Leaves page 1 centred and the content at -P, so the later checks for 0 prove a reset and
        // not just an untouched start.
        Move(-1);
        // Starts a second move and stops two frames in, before its five frames are over, so its
        // coroutine is still alive when the pages are replaced.
        if (c.midMove) {
            pager->m_CenterProgress = true;
            pager->StartCoroutine(pager->AsyncCenterPage(-1));
            Engine::Instance().Step(DT);
            Engine::Instance().Step(DT);
        }
        if (c.suspended) pager->SuspendLayout();
        std::vector<PageItem> pages(c.after);
        for (int i = 0; i < c.after; ++i) {
            pages[i].ItemKind = PageItem::PAGE_ITEM_KIND_OPEN_URL;
            pages[i].Title = "New " + std::to_string(i);
        }
        pager->PreparePages(pages);
        // Twenty frames are more than the interrupted move had left. Were it still running, it
        // would push the new content away from 0 in this time.
        for (int i = 0; i < 20; ++i) Engine::Instance().Step(DT);

        ASSERT_EQ(pager->pageItems.size(), static_cast<size_t>(c.after));
        EXPECT_EQ(pager->pageIndicators.size(), static_cast<size_t>(c.after));
        // Counting the children as well as the lists catches old cards or dots that were dropped
        // from the lists but left in the scene.
        EXPECT_EQ(pager->m_Content->children().size(), static_cast<size_t>(c.after));
        EXPECT_EQ(pager->m_Indicator->children().size(), static_cast<size_t>(c.after));
        std::vector<float> fresh;
        // The starting layout for any count: 0, -P for two pages, 0, P, -P for three and 0, P, 2P,
        // -P for four. A lone page would stay at 0.
        for (int i = 0; i < c.after; ++i) fresh.push_back(i == c.after - 1 && c.after > 1 ? -P : i * P);
        EXPECT_EQ(Xs(), fresh);
        EXPECT_FLOAT_EQ(pager->ContentX(), 0);
        EXPECT_EQ(pager->centerIndex, 0);
        EXPECT_EQ(ActiveDot(), 0);
        EXPECT_EQ(pager->pageItems[0]->lbTitle->text, "New 0");
        // Replacing the pages must not wake a pager whose tab is hidden, so the suspended state
        // has to survive PreparePages.
        EXPECT_EQ(pager->suspendLayout, c.suspended);
        // It turns as before.
        pager->ResumeLayout();
        Move(-1);
        EXPECT_EQ(pager->centerIndex, 1);
        EXPECT_FLOAT_EQ(pager->ContentX(), -P);
    }
}

TEST_F(PagerTest, MovesTakeFrameCountFramesAndASlowFirstFrameStillMoves) {
    Make(3);
    EXPECT_EQ(pager->frameCount, 5) << "0.1 s at 0.02 s a frame";
    pager->m_CenterProgress = true;
    pager->StartCoroutine(pager->AsyncCenterPage(-1));
    // This frame isn't recorded; the positions collected below are those of the five frames after
    // it.
    Engine::Instance().Step(DT);
    std::vector<float> xs;
    while (pager->m_CenterProgress && xs.size() < 20) {
        Engine::Instance().Step(DT);
        xs.push_back(pager->ContentX());
    }
    EXPECT_EQ(xs.size(), 5u);
    // The content travels from 0 down to -P, so a value greater than -P means it hasn't arrived
    // yet.
    EXPECT_GT(xs[0], -P) << "part of the way after the first step";
    EXPECT_FLOAT_EQ(xs.back(), -P);

    Make(3, 0.5);  // a first frame five times the move's length
    // 0.1 s divided by 0.5 s is less than one frame, yet the count must be at least 1, or the
    // content would never reach the next card.
    EXPECT_EQ(pager->frameCount, 1);
    Move(-1);
    EXPECT_FLOAT_EQ(pager->ContentX(), -P) << "the content reaches the card it centres";
}

TEST_F(PagerTest, AutoAdvanceAboutOnceASecondAndNotWhileSuspended) {
    Make(3);
    std::vector<double> moves;
    int last = pager->centerIndex;
    // 250 frames of 0.02 s are 5 s, enough for about four turns, of which three are required.
    for (int i = 0; i < 250; ++i) {
        Engine::Instance().Step(DT);
        if (pager->centerIndex != last) {
            moves.push_back(Engine::Instance().time());
            last = pager->centerIndex;
        }
    }
    ASSERT_GE(moves.size(), 3u);
    // The gap between turns is the one-second delay plus about six frames for the move itself:
    // 1.12 s, give or take 0.04 s.
    for (size_t i = 1; i < moves.size(); ++i) EXPECT_NEAR(moves[i] - moves[i - 1], 1.0 + 6 * DT, 2 * DT);
    pager->SuspendLayout();
    const int held = pager->centerIndex;
    // Three seconds, long enough for two turns if the suspension didn't hold. The 80 frames after
    // resuming are 1.6 s, enough for one.
    for (int i = 0; i < 150; ++i) Engine::Instance().Step(DT);
    EXPECT_EQ(pager->centerIndex, held);
    pager->ResumeLayout();
    for (int i = 0; i < 80; ++i) Engine::Instance().Step(DT);
    EXPECT_NE(pager->centerIndex, held);
}

TEST_F(PagerTest, DragsSnapToTheNearestCard) {
    struct Case {
        float units;
        bool release;
        int center;
        const char* why;
    } cases[] = {
        {-300, true, 0, "300 units springs back"},
        {300, true, 0, "300 units the other way springs back"},
        {-400, true, 1, "400 units to the left: the next card"},
        {400, true, 2, "400 units to the right: the previous card"},
        {-710, false, 1, "710 units moves on before the finger lifts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Make(3);
        // A hundred seconds keep the automatic turn out, so the centre changes by the drag alone.
        pager->timeDelayAfterCenter = 100;
        Drag(c.units, c.release);
        EXPECT_EQ(pager->centerIndex, c.center);
        // Checks that the content has settled on the remembered centre, and the next line that
        // this centre is where the expected card really stands.
        EXPECT_FLOAT_EQ(pager->ContentX(), -pager->centerX);
        EXPECT_FLOAT_EQ(pager->ContentX(), -pager->CardX(c.center));
        if (!c.release) {
            // Ends the press left open by the unreleased drag, so the next case starts with no
            // finger down.
            Pointer::Queue({Pointer::EventKind::Up, {0, 0}});
            Engine::Instance().Step(DT);
        }
    }
}

TEST_F(PagerTest, CardsOpenTheirAddressOrPlayTheirPicture) {
    Make(2);
    Tap(UiLayout::Find(pager->pageItems[0]->gameObject, "Open"));
    EXPECT_EQ(opened->opened, std::vector<std::string>{"https://shardlume.example/news/0"});

    int played = 0;
    // The handler is static and captures a local by reference, so it is cleared right after the
    // tap; left in place, it would refer to a dead variable in later tests.
    SnapPagerController::playGame = [&played] { ++played; };
    Make(2, DT, PageItem::PAGE_ITEM_KIND_GAME_DATA);
    Tap(UiLayout::Find(pager->pageItems[0]->gameObject, "Open"));
    SnapPagerController::playGame = nullptr;
    EXPECT_EQ(played, 1);
    ASSERT_TRUE(GlobalGameState::pickedItem);
    // 100 is the id Make gave page 0, which shows that the tapped card's own page was picked.
    EXPECT_EQ(GlobalGameState::pickedItem->itemID, 100);
    EXPECT_TRUE(GlobalGameState::playGameDataFromTopPage);
    EXPECT_EQ(GlobalGameState::selectedGameItemIndex, 0);
}

TEST_F(PagerTest, PicturePagesShowTheirThumbnailOnlyOnceSolved) {
    std::string error;
    SceneObject* canvas = MakeCanvas();
    pager = UiLayout::Instantiate("top_pager.json", canvas, error)->AddComponent<SnapPagerController>();
    PageItem today, undated;
    today.ItemKind = undated.ItemKind = PageItem::PAGE_ITEM_KIND_GAME_DATA;
    today.ItemID = 7;
    today.Day = 23;
    undated.ItemID = 8;
    // A 4 by 4 picture, 64 bytes of RGBA. Its width of 4 is what tells it apart from the built-in
    // picture in the checks below.
    std::vector<uint8_t> rgba(4 * 4 * 4, 200);
    // The file is there before the first PreparePages, so the unsolved check proves that a stored
    // thumbnail alone isn't enough to be shown.
    FileSystem::WriteAllBytes(FileSystem::DataPath("thumb_7"), PngEncoder::EncodeRgba(4, 4, rgba));
    pager->PreparePages({today, undated});
    const auto* templateSprite = pager->pageItems[1]->imageThumb->sprite.get();
    EXPECT_NE(pager->pageItems[0]->imageThumb->sprite->texture->width, 4) << "unsolved: the built-in picture";
    // Caching a game under id 7 is what makes the first page count as solved; id 8 gets none.
    GlobalData::CacheNewGame([] {
        GameData g;
        g.itemID = 7;
        return g;
    }());
    // The cards are rebuilt so that they look up the solved state afresh.
    pager->Clean();
    pager->PreparePages({today, undated});
    EXPECT_EQ(pager->pageItems[0]->imageThumb->sprite->texture->width, 4) << "solved: its own thumbnail";
    // Only the addresses are compared; the old pointer isn't followed after Clean.
    EXPECT_EQ(pager->pageItems[1]->imageThumb->sprite.get(), templateSprite) << "day 0 keeps the template's picture";
    EXPECT_EQ(pager->pageItems[0]->imageThumb->color, glm::vec4(1)) << "a solved picture shows as it is";
}

// Two unsolved picture cards of other categories show the built-in picture in other colours; a
// card of no category shows it as it is.
TEST_F(PagerTest, UnsolvedPictureCardsTakeTheirCategorysColour) {
    std::string error;
    SceneObject* canvas = MakeCanvas();
    pager = UiLayout::Instantiate("top_pager.json", canvas, error)->AddComponent<SnapPagerController>();
    // The list is shared static data, so it is emptied here to leave just the two categories
    // below, and again at the end for the tests that follow.
    GlobalData::ListCategory.clear();
    for (int32_t id : {11, 12}) {
        Category c;
        c.categoryID = id;
        GlobalData::ListCategory.push_back(c);
    }
    std::vector<PageItem> pages(3);
    for (size_t i = 0; i < pages.size(); ++i) {
        pages[i].ItemKind = PageItem::PAGE_ITEM_KIND_GAME_DATA;
        pages[i].ItemID = static_cast<int32_t>(20 + i);
        pages[i].Day = 25;
    }
    // The third page gets no category on purpose: it is the one expected to stay white, meaning
    // untinted.
    pages[0].categoryids = {11};
    pages[1].categoryids = {12};
    pager->PreparePages(pages);
    const auto& cards = pager->pageItems;
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0]->imageThumb->sprite, cards[1]->imageThumb->sprite) << "the same built-in picture";
    EXPECT_NE(cards[0]->imageThumb->color, cards[1]->imageThumb->color);
    EXPECT_EQ(cards[2]->imageThumb->color, glm::vec4(1));
    GlobalData::ListCategory.clear();
}

// A captive portal's sign-in page comes with a 200: a card shows and keeps only a picture, and
// fetches it again once the network is back. A file the data folder cannot take is shown all the same.
TEST_F(PagerTest, ACardKeepsOnlyAPicture) {
    std::string error;
    SceneObject* canvas = MakeCanvas();
    pager = UiLayout::Instantiate("top_pager.json", canvas, error)->AddComponent<SnapPagerController>();
    const std::string served = (data.path / "card").string();
    PageItem page;
    page.ItemKind = PageItem::PAGE_ITEM_KIND_OPEN_URL;
    page.ItemID = 5;
    page.ThumbUrl = "file://" + served;
    const std::string kept = FileSystem::DataPath("thumb_5");
    std::vector<uint8_t> rgba(4 * 4 * 4, 200);
    const std::vector<uint8_t> png = PngEncoder::EncodeRgba(4, 4, rgba);
    struct Case {
        const char* caption;
        bool portal, keptBefore, folderInTheWay;
        bool shown, stored;
    };
    const Case cases[] = {
        {"behind the portal", true, false, false, false, false},
        {"signed in", false, false, false, true, true},
        {"signed in, with a sign-in page kept by an earlier release", false, true, false, true, true},
        {"a folder where the file goes", false, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // Removes whatever the previous case left, including a whole folder, so the cases don't
        // depend on one another.
        std::filesystem::remove_all(kept);
        if (c.keptBefore) FileSystem::WriteAllText(kept, "<html><body>Sign in to continue</body></html>");
        // A folder at the target path stops a file from being written there, and the folder inside
        // it keeps it from being removed as an empty one.
        if (c.folderInTheWay) std::filesystem::create_directories(std::filesystem::path(kept) / "in the way");
        if (c.portal)
            FileSystem::WriteAllText(served, "<html><body>Sign in to the Wi-Fi to continue</body></html>");
        else
            FileSystem::WriteAllBytes(served, png);
        pager->Clean();
        pager->PreparePages({page});
        // The sprite before any frame has run. A loaded picture must differ from it and be 4 wide,
        // so a placeholder can't pass for the served one.
        const auto* before = pager->pageItems[0]->imageThumb->sprite.get();
        for (int i = 0; i < 50; ++i) Engine::Instance().Step(DT);
        const auto& sprite = pager->pageItems[0]->imageThumb->sprite;
        EXPECT_EQ(sprite.get() != before && sprite && sprite->texture->width == 4, c.shown);
        EXPECT_EQ(FileSystem::Exists(kept), c.stored);
        if (c.stored) {
            // A byte-for-byte match shows that the kept sign-in page was overwritten by the
            // picture and that the picture was stored as it was served.
            EXPECT_EQ(FileSystem::ReadAllBytes(kept), png);
        }
    }
}

// Link and notice cards carry no id: each shows its own picture, and none is cached under a shared name.
TEST_F(PagerTest, CardsWithoutAnIdShowTheirOwnThumbnails) {
    std::string error;
    SceneObject* canvas = MakeCanvas();
    pager = UiLayout::Instantiate("top_pager.json", canvas, error)->AddComponent<SnapPagerController>();
    std::vector<PageItem> pages(2);
    for (int i = 0; i < 2; ++i) {
        // Sides of 4 and 8 make the two pictures distinguishable by width. If both cards shared
        // one cache entry, they would end up with the same width.
        const int side = 4 + 4 * i;
        std::vector<uint8_t> rgba(side * side * 4, 200);
        const std::string file = FileSystem::DataPath("card" + std::to_string(i) + ".png");
        FileSystem::WriteAllBytes(file, PngEncoder::EncodeRgba(side, side, rgba));
        pages[i].ItemKind = PageItem::PAGE_ITEM_KIND_OPEN_URL;
        pages[i].ThumbUrl = "file://" + file;
    }
    pager->PreparePages(pages);
    // Loading takes an unknown number of frames, so this waits for both pictures but gives up
    // after 200; the checks after the loop then report which one is missing.
    for (int i = 0; i < 200; ++i) {
        Engine::Instance().Step(DT);
        const auto& a = pager->pageItems[0]->imageThumb->sprite;
        const auto& b = pager->pageItems[1]->imageThumb->sprite;
        if (a && b && a->texture->width == 4 && b->texture->width == 8) break;
    }
    EXPECT_EQ(pager->pageItems[0]->imageThumb->sprite->texture->width, 4);
    EXPECT_EQ(pager->pageItems[1]->imageThumb->sprite->texture->width, 8);
    // Pages without an id have 0 there, so this is the name under which both pictures would have
    // collided.
    EXPECT_FALSE(FileSystem::Exists(FileSystem::DataPath(GameData::GetThumbUrl(0))));
}

// A card's button only where it leads somewhere; its labels on one line each, clear of the button
// (or of the card's edge), however long they are.
TEST_F(PagerTest, CardsShowAButtonOnlyWithAnActionAndLabelsClearOfIt) {
    struct Case {
        const char* name;
        int kind;
        const char* url;
        const char* title;
        const char* subTitle;
        bool button;
    };
    const Case cases[] = {
        {"a link", PageItem::PAGE_ITEM_KIND_OPEN_URL, "https://www.debian.org/", "Made with Debian",
         "Photos from gnome-backgrounds", true},
        {"a picture, titled as the daily one", PageItem::PAGE_ITEM_KIND_GAME_DATA, "", "25\nDecember",
         "Today's picture is ready to play", true},
        {"a notice of no kind", 0, "", "Balloon Festival", "A new pack in Sky", false},
        {"a link without an address", PageItem::PAGE_ITEM_KIND_OPEN_URL, "", "Winter Storms",
         "Until the end of January, and a subtitle far too long for any card", false},
    };
    SceneObject* canvas = MakeCanvas();
    std::string error;
    pager = UiLayout::Instantiate("top_pager.json", canvas, error)->AddComponent<SnapPagerController>();
    std::vector<PageItem> pages;
    for (const Case& c : cases) {
        PageItem page;
        page.ItemKind = c.kind;
        page.RequestUrl = c.url;
        page.Title = c.title;
        page.SubTitle = c.subTitle;
        page.Action = c.button ? "OPEN" : "";
        pages.push_back(page);
    }
    pager->PreparePages(pages);
    // One frame lets the layout place buttons and labels before their boxes are read.
    Engine::Instance().Step(DT);
    for (size_t i = 0; i < pages.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        UIPageItem* card = pager->pageItems[i];
        SceneObject* open = UiLayout::Find(card->gameObject, "Open");
        // The button must be found even on cards that hide it: it is switched off, not taken out
        // of the card.
        ASSERT_TRUE(open);
        EXPECT_EQ(open->activeInHierarchy(), c.button);
        const PixelBox cardBox = RectTransform::Of(card->gameObject)->layout().screenBox;
        // The limit for the labels is the button's left edge when it shows, otherwise the card's
        // right edge.
        const float right = c.button ? RectTransform::Of(open)->layout().screenBox.min.x : cardBox.max.x;
        for (Text* label : {card->lbTitle, card->lbSubTitle}) {
            // The daily title arrives as "25\nDecember", so the line break has to be replaced by a
            // space for the label to fit on one line.
            EXPECT_EQ(label->text.find('\n'), std::string::npos) << label->text;
            EXPECT_EQ(label->LineCount(), 1) << label->text;
            const PixelBox box = RectTransform::Of(label->gameObject)->layout().screenBox;
            EXPECT_LT(box.max.x, right) << label->text;
            // A label could stay inside its box and still have its text run over, so the text's
            // own width is checked too, with half a unit for rounding.
            EXPECT_LE(label->PreferredWidth(), RectTransform::Of(label->gameObject)->rect().size.x + 0.5f)
                << label->text;
        }
    }
    EXPECT_EQ(pager->pageItems[1]->lbTitle->text, "25 December");
    const std::string& cut = pager->pageItems[3]->lbSubTitle->text;
    // The ellipsis is one character but three bytes in UTF-8, hence the last three bytes of the
    // string.
    EXPECT_EQ(cut.substr(cut.size() - 3), "\u2026") << "a subtitle too long for the card ends in an ellipsis";
}

}  // namespace
