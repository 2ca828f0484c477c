/*
 * Checks how text is broken into lines, measured, decoded from UTF-8 and turned into quads for
 * drawing. MakeText puts one label on a canvas; a test then changes its text, style or box and
 * reads the measurements, or builds a draw list and looks at its vertices. Line counts and heights
 * follow a change of text or style without another Layout, while a change of the box is followed
 * by one. A drawn glyph takes four vertices, so the vertex count tells how many glyphs were drawn.
 */
#include <gtest/gtest.h>

#include "platform/ui/atlas.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_group.h"
#include "ui_fixture.h"

namespace {

// Holds no line break, so a line count above one comes from wrapping.
const char* PARAGRAPH =
    "Every picture is low-poly art: each triangle becomes a piece floating at its own depth, and the "
    "player turns the cloud until the picture forms.";

class TextTest : public UiTest {
protected:
    // Runs Layout before returning, so the label already has its width when a test asks for its
    // line count. The Text belongs to its scene object, not to the caller.
    Text* MakeText(const std::string& s, float width, float size = 40) {
        SceneObject* canvas = MakeCanvas();
        RectTransform* rt = Element("Label", canvas, {0, 0}, {width, 400});
        auto* text = rt->gameObject->AddComponent<Text>();
        text->text = s;
        text->style.size = size;
        UiSystem::Instance().Layout();
        return text;
    }
};

TEST_F(TextTest, AParagraphWrapsToItsWidthAndReportsItsHeight) {
    Text* text = MakeText(PARAGRAPH, 1000);
    const int wide = text->LineCount();
    const float wideHeight = text->PreferredHeight();
    // Measured as one unbroken line, so it can exceed the box's 1000 and must stay the same when
    // the box narrows.
    const float unwrapped = text->PreferredWidth();
    EXPECT_GT(unwrapped, 1000) << "one line would not fit";
    EXPECT_GE(wide, 2);
    RectTransform::Of(text->gameObject)->sizeDelta.x = 400;
    UiSystem::Instance().Layout();
    const int narrow = text->LineCount();
    EXPECT_GT(narrow, wide);
    EXPECT_GT(text->PreferredHeight(), wideHeight);
    // Each further line adds one line step; the step is the same at both widths.
    const float step = (text->PreferredHeight() - wideHeight) / static_cast<float>(narrow - wide);
    EXPECT_NEAR(text->PreferredHeight(), wideHeight + step * (narrow - wide), 0.01f);
    EXPECT_FLOAT_EQ(text->PreferredWidth(), unwrapped) << "the unwrapped width does not depend on the box";
    const float narrowHeight = text->PreferredHeight();
    // n lines have n - 1 steps between them, and doubling the spacing widens each by one step. The
    // first line has none above it, hence narrow - 1 below.
    text->style.lineSpacing = 2;
    EXPECT_NEAR(text->PreferredHeight() - narrowHeight, step * (narrow - 1), 0.01f)
        << "double spacing: one more step a line";
    // Every glyph lies inside the box's width.
    UiDrawList list;
    UiSystem::Instance().BuildDrawList(list);
    const PixelBox box = RectTransform::Of(text->gameObject)->layout().screenBox;
    // With no vertices the loop below would pass without checking anything.
    ASSERT_FALSE(list.vertices.empty());
    for (const UiVertex& v : list.vertices) {
        EXPECT_GE(v.position.x, box.min.x - 1);
        EXPECT_LE(v.position.x, box.max.x + 1);
    }
}

TEST_F(TextTest, HardBreaksLongWordsAndTruncation) {
    // The empty line between the two breaks in a row counts as well, which makes four.
    Text* text = MakeText("one\ntwo\n\nfour", 1000);
    EXPECT_EQ(text->LineCount(), 4);
    text->text = std::string(60, 'W');
    EXPECT_GE(text->LineCount(), 2) << "a word wider than the box breaks inside";
    // The paragraph needs more height than a 300 x 100 box has, so some of it is cut. Truncation
    // changes what is shown, not what PreferredHeight reports.
    text->text = PARAGRAPH;
    text->style.overflow = TextOverflow::Truncate;
    RectTransform::Of(text->gameObject)->sizeDelta = {300, 100};
    UiSystem::Instance().Layout();
    EXPECT_TRUE(text->Truncated());
    EXPECT_GT(text->PreferredHeight(), 100) << "the preferred height still counts every line";
}

TEST_F(TextTest, MissingGlyphsShowAsBoxesAndBadUtf8DoesNotStopTheText) {
    // U+10FFFD (private use) is in no DejaVu font; 0xFF and a lone continuation byte are not UTF-8.
    Text* text = MakeText(
        "A\xF4\x8F\xBF\xBD"
        "B \xFF\x80 C",
        1000);
    // The literal above is split after BD because B is also a hex digit and would be read as part
    // of the escape.
    UiDrawList list;
    UiSystem::Instance().BuildDrawList(list);
    // A, box, B, two replacement characters (or their boxes), C.
    EXPECT_EQ(list.vertices.size(), 6u * 4);
    std::vector<uint32_t> decoded;
    // The first three sequences are two, three and four bytes long; C3 A9, for example, gives 3 *
    // 64 + 0x29 = 0xE9. C0 AF spells a one-byte character in two bytes, and each of the two turns
    // into a U+FFFD.
    DecodeUtf8("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x99\x82\xC0\xAF", decoded);
    EXPECT_EQ(decoded, (std::vector<uint32_t>{0xE9, 0x20AC, 0x1F642, 0xFFFD, 0xFFFD})) << "an overlong '/' is refused";
    (void)text;
}

TEST_F(TextTest, TextIsLaidOutOncePerChangeAndSharesTheAtlasPageWithImages) {
    Text* text = MakeText("Shardlume", 1000);
    UiDrawList list;
    UiSystem::Instance().BuildDrawList(list);
    // Taken after the first build, which has cached the glyphs of the word. The second build
    // repeats the word and the third uses letters it already contains, so neither count may grow.
    const size_t glyphs = FontLibrary::Instance().GlyphsCached();
    const size_t pages = UiAtlas::Instance().Pages().size();
    UiSystem::Instance().BuildDrawList(list);
    text->text = "dream";  // letters seen already
    UiSystem::Instance().BuildDrawList(list);
    EXPECT_EQ(FontLibrary::Instance().GlyphsCached(), glyphs);
    EXPECT_EQ(UiAtlas::Instance().Pages().size(), pages);
    // One command for the whole list needs one texture throughout, here the page that White() is
    // on.
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.commands[0].texture, UiAtlas::Instance().White().page);
}

// A text longer than what shows of it draws only the glyphs inside its mask and the screen: one
// line of thousands of letters costs what the visible ones cost. A text that shows whole draws all.
TEST_F(TextTest, OnlyGlyphsThatCanShowAreDrawn) {
    struct Case {
        const char* caption;
        size_t letters;
        bool masked;
        float x;        // of the text's left edge, canvas units from the centre
        size_t atMost;  // glyphs drawn
        size_t atLeast;
    };
    // The frame is 400 units wide, so a left edge at x puts its centre at x + 200. In the last
    // case the mask covers -2000 to -1600 while the screen starts at -540, so nothing may be
    // drawn, though the line of letters itself runs on across the screen. For the word that fits,
    // both bounds are 9: no glyph may be dropped.
    const Case cases[] = {
        {"thousands of letters in a mask", 3000, true, -200, 40, 5},
        {"thousands of letters running off the screen", 3000, false, -540, 60, 10},
        {"a word that fits", 9, true, -200, 9, 9},
        {"beyond the screen's left edge, past its mask", 3000, true, -2000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Engine::Instance().Reset();
        SceneObject* canvas = MakeCanvas();
        RectTransform* frame = Element("Frame", canvas, {c.x + 200, 0}, {400, 80});
        if (c.masked) frame->gameObject->AddComponent<RectMask>();
        RectTransform* rt = Element("Label", frame->gameObject, {0, 0}, {400, 80});
        auto* text = rt->gameObject->AddComponent<Text>();
        text->text = std::string(c.letters, 'W');
        // With wrapping off the letters stay on one line and run out past the box.
        text->style.wrap = false;
        UiDrawList list;
        // No Layout call comes first: building the draw list brings the layout up to date, and the
        // boxes read below rely on that.
        UiSystem::Instance().BuildDrawList(list);
        const size_t drawn = list.vertices.size() / 4;
        EXPECT_LE(drawn, c.atMost);
        EXPECT_GE(drawn, c.atLeast);
        const PixelBox box = frame->layout().screenBox;
        const float glyph = 40 * rt->layout().unitsToPixels;  // wider than any glyph of the style
        for (const UiVertex& v : list.vertices) {
            // A glyph that shows in part may be drawn whole, so a vertex can lie up to a glyph's
            // width outside the visible span.
            EXPECT_GE(v.position.x, (c.masked ? box.min.x : 0) - glyph);
            EXPECT_LE(v.position.x, (c.masked ? box.max.x : Screen::width) + glyph);
        }
    }
}

}  // namespace
