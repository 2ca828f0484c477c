/*
 * Drives a scroll view frame by frame with set velocities, drags and wheel steps, and checks where
 * its content ends up. The fixture builds one vertical list; a test sets a state or queues input
 * and then calls Frame so that the view can act on it. Position is read through Y(): 0 with the
 * content at its top, growing as the list is scrolled down, to 3000 - 800 = 2200 at the bottom
 * end. Values outside that range mean the content was pulled past an end. StopMovement comes
 * before the content is placed anew, so that leftover speed does not carry it off.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/scroll_view.h"
#include "platform/ui/ui_group.h"
#include "ui_fixture.h"

namespace {

// A vertical list: an 800-unit viewport over 3000 units of content hanging from its top.
class ScrollViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        SceneObject* canvas = MakeCanvas();
        view = Element("List", canvas, {0, 0}, {600, 800});
        scroll = view->gameObject->AddComponent<ScrollView>();
        scroll->horizontal = false;
        content = Element("Content", view->gameObject, {0, 0}, {0, 3000});
        // Anchored across the top edge with the pivot there too, so y is 0 when the content's top
        // meets the view's. The width of 0 given above is added to the stretched span, which makes
        // the content as wide as the view, 600.
        content->anchorMin = {0, 1};
        content->anchorMax = {1, 1};
        content->pivot = {0.5f, 1};
        scroll->content = content;
        // One frame up front, so that the view and its content have been laid out before a test
        // reads or moves them.
        Frame();
    }
    float Y() const { return content->anchoredPosition().y; }
    RectTransform* view = nullptr;
    RectTransform* content = nullptr;
    ScrollView* scroll = nullptr;
};

TEST_F(ScrollViewTest, InertiaDecaysAndStopMovementStopsIt) {
    // Slowing down from this speed, the content covers about 630 units in the half second below,
    // well short of 2200, so neither end takes part.
    scroll->velocity = {0, 2000};
    // lastStep starts far above any real step, so the first comparison passes.
    float lastStep = 1e9f, lastY = Y();
    for (int i = 0; i < 30; ++i) {
        Frame();
        const float step = Y() - lastY;
        EXPECT_GT(step, 0) << "frame " << i;
        EXPECT_LT(step, lastStep) << "frame " << i << ": every step shorter than the one before";
        lastStep = step;
        lastY = Y();
    }
    // Half a second at a rate of 0.135 a second: sqrt(0.135) of the speed is left.
    EXPECT_NEAR(scroll->velocity.y, 2000 * std::sqrt(0.135f), 20);
    scroll->StopMovement();
    const float stopped = Y();
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(Y(), stopped);
    EXPECT_EQ(scroll->velocity, glm::vec2(0));
}

TEST_F(ScrollViewTest, ElasticEndsPullTheContentBack) {
    struct Case {
        const char* caption;
        // start lies 300 units beyond the top in one case and 400 beyond the bottom in the other;
        // rest is the end the content has to return to.
        float start, rest;
    } cases[] = {{"pulled down past the top", -300, 0}, {"pushed up past the bottom", 2200 + 400, 2200}};
    for (const Case& c : cases) {
        scroll->StopMovement();
        content->SetAnchoredPosition({0, c.start});
        Frame();
        float gap = std::abs(Y() - c.rest);
        for (int i = 0; i < 30; ++i) {
            Frame();
            const float now = std::abs(Y() - c.rest);
            // Equal gaps are allowed because the content may have arrived already; what must not
            // happen is a swing away from the end.
            EXPECT_LE(now, gap) << c.caption << ", frame " << i;
            gap = now;
        }
        EXPECT_LT(gap, 1.0f) << c.caption << ": half a second later it is nearly home";
        for (int i = 0; i < 30; ++i) Frame();
        EXPECT_NEAR(Y(), c.rest, 1e-3) << c.caption;
        // The comparison is with exact zero, so the pull has to finish and not creep on at an ever
        // smaller speed.
        EXPECT_EQ(scroll->velocity, glm::vec2(0)) << c.caption << ": and at rest";
    }
}

TEST_F(ScrollViewTest, DraggingPastAnEndFollowsLessAndLess) {
    // Grabbed at the centre and pulled down 400 and then 800 pixels from the top.
    Press({540, 960});
    Frame();
    // A first move of 20 pixels gets the drag going. The 400 and 800 are counted from here: 940 -
    // 540 and 940 - 140.
    MoveTo({540, 940});
    Frame();
    MoveTo({540, 540});
    Frame();
    // With the content pulled below the top, Y is negative, so the sign is turned to get the
    // overshoot.
    const float at400 = -Y();
    MoveTo({540, 140});
    Frame();
    const float at800 = -Y();
    Release({540, 140});
    Frame();
    EXPECT_GT(at400, 0);
    EXPECT_LT(at400, 400);
    EXPECT_GT(at800, at400);
    EXPECT_LT(at800 - at400, at400) << "the second 400 pixels move it less than the first";
    EXPECT_LT(at800, 400) << "never more than half the view";
}

// Wheel bursts of a step a frame that reach far past an end: the content stops at the end and
// rests there, and while it moves its velocity says which way, as after a drag (a list that makes
// its cells ahead of the view goes by it).
TEST_F(ScrollViewTest, TheWheelStopsAtTheEndsAndMovesWithAVelocity) {
    using Movement = ScrollView::Movement;
    // A wheel step moves the content 80 units: in the last case 3 steps from 2200 - 240 - 30 =
    // 1930 come to rest at 2170. The bursts of 40 steps ask for 3200 units, more than the 2200
    // there are, so they have to run into an end.
    struct Case {
        const char* caption;
        Movement movement;
        float start;
        int steps;  // negative: towards the user, down the list
        float rest;
    } cases[] = {{"elastic, down to the end", Movement::Elastic, 0, -40, 2200},
                 {"elastic, up to the top", Movement::Elastic, 2200, 40, 0},
                 {"clamped, down to the end", Movement::Clamped, 1000, -40, 2200},
                 {"clamped, up to the top", Movement::Clamped, 1000, 40, 0},
                 {"a step short of the end", Movement::Elastic, 2200 - 80 * 3 - 30, -3, 2200 - 30}};
    // Puts the pointer over the list, since the wheel steps queued below carry no position of
    // their own.
    Pointer::Queue({Pointer::EventKind::Move, {540, 960}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        scroll->StopMovement();
        scroll->movement = c.movement;
        content->SetAnchoredPosition({0, c.start});
        Frame();
        int moving = 0, unsaid = 0;
        float lowest = Y(), highest = Y();
        // One wheel step goes in per frame, and 60 more frames let the motion settle.
        for (int i = 0; i < std::abs(c.steps) + 60; ++i) {
            if (i < std::abs(c.steps)) Pointer::QueueWheel({0, c.steps < 0 ? -1.0f : 1.0f});
            const float before = Y();
            Frame();
            lowest = std::min(lowest, Y());
            highest = std::max(highest, Y());
            // Moves under a tenth of a unit are not held to the velocity rule.
            if (std::abs(Y() - before) < 0.1f) continue;
            ++moving;
            // A product of zero or less means the velocity was zero or pointed against the
            // movement; the bool adds 1 for such a frame.
            unsaid += scroll->velocity.y * (Y() - before) <= 0;
        }
        // Without this, a list that ignored the wheel would pass the velocity check with no frames
        // to judge.
        EXPECT_GT(moving, 0);
        EXPECT_EQ(unsaid, 0) << "frames in which the content moved with no velocity that way";
        EXPECT_GE(lowest, -0.01f) << "past the top";
        EXPECT_LE(highest, 2200.01f) << "past the end";
        EXPECT_FLOAT_EQ(Y(), c.rest);
        EXPECT_EQ(scroll->velocity, glm::vec2(0)) << "at rest";
    }
}

TEST_F(ScrollViewTest, VelocityIsSettableAndPositionIsReportedAsItChanges) {
    std::vector<glm::vec2> seen;
    scroll->onValueChanged = [&](glm::vec2 n) { seen.push_back(n); };
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 1.0f) << "at the top";
    // The normalized y runs from 1 at the top to 0 at the bottom end, the reverse of Y(). The
    // setter reports at once, before a frame has passed.
    scroll->SetNormalizedPosition({0, 0});
    EXPECT_FLOAT_EQ(Y(), 2200);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen.back().y, 0.0f);
    Frame();
    EXPECT_EQ(seen.size(), 1u) << "nothing moved, nothing reported";
    // A negative velocity scrolls back towards the top, and one frame of movement makes one
    // report.
    scroll->velocity = {0, -600};
    Frame();
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_LT(Y(), 2200);
}

TEST_F(ScrollViewTest, AOneAxisViewHandsCrossDragsToTheViewAbove) {
    // A horizontal pager inside the list: a vertical drag on the pager scrolls the list.
    RectTransform* pager = Element("Pager", content->gameObject, {0, -200}, {600, 300}, {0.5f, 1});
    auto* pagerScroll = pager->gameObject->AddComponent<ScrollView>();
    pagerScroll->vertical = false;
    // Anchor and pivot are both on the left, so x is 0 at the row's start and goes negative as the
    // row moves left.
    RectTransform* row = Element("Row", pager->gameObject, {0, 0}, {3000, 300}, {0, 0.5f});
    row->pivot = {0, 0.5f};
    pagerScroll->content = row;
    Frame();
    // The list's top edge is at 960 + 400 = 1360 pixels, and the pager is placed 200 below it.
    const glm::vec2 at{540, 1360 - 200};
    Press(at);
    Frame();
    // 5 pixels across against 100 up makes this a vertical drag, which the pager cannot follow.
    MoveTo(at + glm::vec2(5, 100));
    Frame();
    MoveTo(at + glm::vec2(5, 200));
    Frame();
    Release(at + glm::vec2(5, 200));
    Frame();
    EXPECT_GT(Y(), 90) << "the list scrolled";
    EXPECT_FLOAT_EQ(row->anchoredPosition().x, 0) << "the pager did not";
    // Brings the pager back under the starting point; if the list were left scrolled or coasting,
    // it would have carried the pager away.
    scroll->StopMovement();
    content->SetAnchoredPosition({0, 0});
    Frame();
    Press(at);
    Frame();
    MoveTo(at + glm::vec2(-100, 5));
    Frame();
    MoveTo(at + glm::vec2(-200, 5));
    Frame();
    Release(at + glm::vec2(-200, 5));
    Frame();
    EXPECT_LT(row->anchoredPosition().x, -90) << "a sideways drag moves the pager";
}

}  // namespace
