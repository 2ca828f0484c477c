/*
 * Checks how anchors, pivots, offsets, scales and screen size turn into rectangles, first as plain
 * arithmetic and then through a live canvas. PlaceRect is called directly with a parent rectangle
 * and needs no scene. The canvas tests build a small tree of elements, run UiSystem::Layout and
 * read the results from an element's layout(): its box in pixels, opacity, touch flags and clip.
 * After a change, Layout runs again before the results are read. Pixel y points up, and on a 1080
 * x 1920 screen the centre is 540, 960.
 */
#include <gtest/gtest.h>

#include "platform/ui/ui_group.h"
#include "ui_fixture.h"

namespace {

// One placement and its expected outcome. anchorMin and anchorMax are fractions of the parent's
// size, pivot is a fraction of the element's own, and position and sizeDelta are in units.
struct PlaceCase {
    const char* caption;
    glm::vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    glm::vec2 expectedMin, expectedSize;  // in the parent's units, parent 0,0 .. 1000 x 500
};

TEST(PlaceRect, AnchorsPivotPositionAndSizeDeltaGiveTheRectangle) {
    const UiRect parent{{0, 0}, {1000, 500}};
    // Size is the anchor span plus sizeDelta, and the pivot lands at position, measured from the
    // matching point between the anchors. For the uneven margins the width is 1000 - 40 = 960 and
    // the pivot sits at 500 - 10 = 490, so the left edge is 490 - 480 = 10 and the right edge 970,
    // which leaves 30.
    const PlaceCase cases[] = {
        {"centred point anchor", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {450, 225}, {100, 50}},
        {"offset from the centre",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {20, -10},
         {100, 50},
         {470, 215},
         {100, 50}},
        {"pivot at the lower left", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 50}, {500, 250}, {100, 50}},
        {"pivot at the upper right", {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 1}, {0, 0}, {100, 50}, {400, 200}, {100, 50}},
        {"top-left corner, pivot top-left", {0, 1}, {0, 1}, {0, 1}, {10, -10}, {100, 50}, {10, 440}, {100, 50}},
        {"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, {1000, 500}},
        {"stretch with 20-unit margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {20, 20}, {960, 460}},
        {"uneven margins: left 10, right 30", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-10, 0}, {-40, 0}, {10, 0}, {960, 500}},
        {"stretched along the top edge", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}, {0, 420}, {1000, 80}},
        {"half width, bottom", {0, 0}, {0.5f, 0}, {0.5f, 0}, {0, 0}, {0, 100}, {0, 0}, {500, 100}},
    };
    for (const PlaceCase& c : cases) {
        const RectPlacement p = PlaceRect(parent, c.anchorMin, c.anchorMax, c.pivot, c.position, c.sizeDelta);
        // p.rect is measured from the element's pivot, so the pivot's place in the parent is added
        // to get a corner. For the case offset from the centre that is 520 - 50 = 470 and 240 - 25
        // = 215.
        const glm::vec2 min = p.pivotInParent + p.rect.min;
        EXPECT_FLOAT_EQ(min.x, c.expectedMin.x) << c.caption;
        EXPECT_FLOAT_EQ(min.y, c.expectedMin.y) << c.caption;
        EXPECT_FLOAT_EQ(p.rect.size.x, c.expectedSize.x) << c.caption;
        EXPECT_FLOAT_EQ(p.rect.size.y, c.expectedSize.y) << c.caption;
    }
}

// Adds nothing to UiTest; it gives the tests that need a canvas a suite name of their own.
class CanvasLayoutTest : public UiTest {};

// parentScale applies to x and y alike, and parentRotation is in degrees about z.
struct ScreenCase {
    const char* caption;
    int screenWidth, screenHeight;
    bool tablet;
    float parentScale;
    float parentRotation;
    PixelBox expected;  // the child's box in pixels
};

// A 200 x 100 parent at the canvas centre with a 50 x 50 child 50 units right of the parent's centre.
TEST_F(CanvasLayoutTest, ScreenBoxesFollowCanvasScaleNestedScaleAndRotation) {
    // In the first case the child's centre is at 540 + 50 = 590, so its box runs from 565 to 615.
    // Doubling the parent doubles both offset and size: 540 + 100 = 640, give or take 50. A
    // quarter turn carries the offset from the right to above, which moves the centre to 540,
    // 1010. The canvas is 1536 units wide in both tablet cases, so in a window of 1080 pixels a
    // unit covers 1080 / 1536 of a pixel.
    const ScreenCase cases[] = {
        {"phone, one unit a pixel", 1080, 1920, false, 1, 0, {{565, 935}, {615, 985}}},
        {"half-size window", 540, 960, false, 1, 0, {{282.5f, 467.5f}, {307.5f, 492.5f}}},
        {"parent scaled twice", 1080, 1920, false, 2, 0, {{590, 910}, {690, 1010}}},
        {"tablet: 1536 units over 1536 pixels", 1536, 2048, true, 1, 0, {{793, 999}, {843, 1049}}},
        {"tablet units in a phone-wide window",
         1080,
         1440,
         true,
         1,
         0,
         {{1080 * (793 / 1536.f), 1440 / 2.f - 25 * 1080 / 1536.f},
          {1080 * (843 / 1536.f), 1440 / 2.f + 25 * 1080 / 1536.f}}},
        {"parent turned a quarter", 1080, 1920, false, 1, 90, {{515, 985}, {565, 1035}}},
    };
    for (const ScreenCase& c : cases) {
        // Starts the case from a fresh engine, so the canvas of the one before does not carry
        // over. The screen size and the tablet flag are set before the new canvas is made.
        Engine::Instance().Reset();
        Screen::width = c.screenWidth;
        Screen::height = c.screenHeight;
        Canvas::tablet = c.tablet;
        SceneObject* canvas = MakeCanvas();
        RectTransform* parent = Element("Parent", canvas, {0, 0}, {200, 100});
        parent->gameObject->localScale = {c.parentScale, c.parentScale, 1};
        parent->gameObject->SetLocalEulerAngles({0, 0, c.parentRotation});
        RectTransform* child = Element("Child", parent->gameObject, {50, 0}, {50, 50});
        UiSystem::Instance().Layout();
        const PixelBox b = child->layout().screenBox;
        EXPECT_NEAR(b.min.x, c.expected.min.x, 1e-3) << c.caption;
        EXPECT_NEAR(b.min.y, c.expected.min.y, 1e-3) << c.caption;
        EXPECT_NEAR(b.max.x, c.expected.max.x, 1e-3) << c.caption;
        EXPECT_NEAR(b.max.y, c.expected.max.y, 1e-3) << c.caption;
    }
}

TEST_F(CanvasLayoutTest, ScreenPointsComeBackInTheElementsOwnUnits) {
    SceneObject* canvas = MakeCanvas();
    RectTransform* parent = Element("Parent", canvas, {0, 0}, {200, 100});
    parent->gameObject->localScale = {2, 2, 1};
    RectTransform* child = Element("Child", parent->gameObject, {50, 0}, {50, 50});
    UiSystem::Instance().Layout();
    glm::vec2 local;
    // The child's pivot sits at 540 + 2 * 50 = 640 px; 10 px right of it is 5 of its units.
    ASSERT_TRUE(child->ScreenToLocal({650, 960}, local));
    EXPECT_NEAR(local.x, 5, 1e-4);
    EXPECT_NEAR(local.y, 0, 1e-4);
    // At a scale of zero the whole element falls on one point, so there is no way back from pixels
    // to its units and the call has to report false.
    parent->gameObject->localScale = {0, 0, 1};
    UiSystem::Instance().Layout();
    EXPECT_FALSE(child->ScreenToLocal({650, 960}, local)) << "a collapsed element has no local coordinates";
}

TEST_F(CanvasLayoutTest, OnlyWhatChangedIsLaidOutAgain) {
    SceneObject* canvas = MakeCanvas();
    RectTransform* a = Element("A", canvas, {0, 0}, {200, 100});
    Element("A1", a->gameObject, {0, 0}, {10, 10});
    Element("A2", a->gameObject, {0, 0}, {10, 10});
    RectTransform* b = Element("B", canvas, {0, 300}, {200, 100});
    UiSystem& ui = UiSystem::Instance();
    ui.Layout();
    // rectsComputed is a running total that Layout does not reset, so the later checks compare it
    // with this value.
    const auto first = ui.rectsComputed;
    ui.Layout();
    EXPECT_EQ(ui.rectsComputed, first) << "nothing moved";
    b->SetAnchoredPosition({0, 310});
    ui.Layout();
    EXPECT_EQ(ui.rectsComputed, first + 1) << "B alone";
    // sizeDelta is written as a plain field, with no setter to announce the change, and Layout
    // still has to notice it. The 3 rectangles redone here come on top of the 1 for B.
    a->sizeDelta = {220, 100};
    ui.Layout();
    EXPECT_EQ(ui.rectsComputed, first + 4) << "A and its two children";
    // Five rectangles are redone: the canvas root, A, A1, A2 and B.
    Screen::width = 540;
    ui.Layout();
    EXPECT_EQ(ui.rectsComputed, first + 4 + 5) << "a new window size moves everything (the root too)";
}

TEST_F(CanvasLayoutTest, NestedGroupsMultiplyOpacityAndCombineFlags) {
    SceneObject* canvas = MakeCanvas();
    RectTransform* outer = Element("Outer", canvas, {0, 0}, {500, 500});
    outer->gameObject->AddComponent<UiGroup>()->SetAlpha(0.5f);
    RectTransform* inner = Element("Inner", outer->gameObject, {0, 0}, {100, 100});
    auto* innerGroup = inner->gameObject->AddComponent<UiGroup>();
    innerGroup->SetAlpha(0.5f);
    innerGroup->interactive = false;
    RectTransform* leaf = Element("Leaf", inner->gameObject, {0, 0}, {10, 10});
    leaf->gameObject->opacity = 0.8f;
    // The flags are switched off at different levels, interactive by the inner group and
    // blocksTouches by the outer. The leaf gets both, while outer stays interactive, since a group
    // acts on its own element and what is below it, not on what is above.
    outer->gameObject->GetComponent<UiGroup>()->blocksTouches = false;
    UiSystem::Instance().Layout();
    // 0.5 from each group times the leaf's own 0.8 gives 0.2.
    EXPECT_FLOAT_EQ(leaf->layout().opacity, 0.5f * 0.5f * 0.8f);
    EXPECT_FALSE(leaf->layout().interactive);
    EXPECT_FALSE(leaf->layout().blocksTouches);
    EXPECT_TRUE(outer->layout().interactive);
    EXPECT_FALSE(outer->layout().blocksTouches);
    // Show brings a group back to full alpha with both flags on, so the leaf's own 0.8 is what
    // remains of the product.
    innerGroup->Show();
    outer->gameObject->GetComponent<UiGroup>()->Show();
    UiSystem::Instance().Layout();
    EXPECT_FLOAT_EQ(leaf->layout().opacity, 0.8f);
    EXPECT_TRUE(leaf->layout().interactive && leaf->layout().blocksTouches);
}

TEST_F(CanvasLayoutTest, NestedMasksIntersectTheirRectangles) {
    SceneObject* canvas = MakeCanvas();
    RectTransform* screen = Element("Screen", canvas, {0, 0}, {600, 600});  // 240..840 x 660..1260
    screen->gameObject->AddComponent<RectMask>();
    RectTransform* pager = Element("Pager", screen->gameObject, {200, 0}, {400, 200});  // 540..940 x 860..1060
    pager->gameObject->AddComponent<RectMask>();
    RectTransform* list = Element("List", pager->gameObject, {0, -50}, {300, 200});  // 590..890 x 810..1010
    list->gameObject->AddComponent<RectMask>();
    // The cell spans 240..1240 x 410..1410 and covers the area the masks share, so the clip is set
    // by the masks alone.
    RectTransform* cell = Element("Cell", list->gameObject, {0, 0}, {1000, 1000});
    UiSystem::Instance().Layout();
    // The left edge is the largest of 240, 540 and 590, and the right edge the smallest of 840,
    // 940 and 890; the same rule gives 860 and 1010 in y. The edges come from different masks, so
    // no single mask would produce this box.
    const PixelBox clip = cell->layout().clip;
    EXPECT_EQ(clip, (PixelBox{{590, 860}, {840, 1010}}));
    EXPECT_TRUE(cell->HitsScreenPoint({600, 900}));
    // 850 lies within the list and the pager, which reach 890 and 940, but past the screen's 840.
    EXPECT_FALSE(cell->HitsScreenPoint({850, 900})) << "outside the screen's mask though inside the cell";
}

}  // namespace
