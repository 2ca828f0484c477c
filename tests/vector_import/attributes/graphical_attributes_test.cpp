/*
 * Pins how attribute text becomes optional typed fields, and how the fields of an outer element
 * reach an inner one. AddAttribute returns true for a name it takes, false for one it does not,
 * and throws ImportException when it takes the name but cannot read the value. A style value is
 * cut into declarations that behave like attributes of their own. Gather then folds one set of
 * fields into another, so the cascade test calls it from the outermost element inward.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "import_fixtures.h"
#include "vector_import/attributes/graphical_attributes.h"
#include "vector_import/reader/import_error.h"

using namespace Meshform;

namespace {

class GraphicalAttributesTest : public ::testing::Test {
protected:
    // A member rather than a local, so the level holds from before the test body starts until the
    // fixture is destroyed. Colours of a wrong length, such as url(#grad), log at error level,
    // which CRITICALS keeps silent.
    ScopedImportLogLevel quiet{LogLevel::CRITICALS};
};

TEST_F(GraphicalAttributesTest, AcceptedValues) {
    struct Case {
        const char* name;
        const char* value;
        // What AddAttribute must return. It tells whether the name was taken, not whether a field
        // was filled: a stroke-width of 0 is accepted and leaves the field empty.
        bool accepted;
        // Also run for refused names, so the row for Fill can show that fillColor stayed empty.
        std::function<void(const GraphicalAttributes&)> check;
    };
    const Case cases[] = {
        {"opacity", "1.5", true, [](auto& a) { EXPECT_EQ(a.opacity, 1.5f); }},  // not clamped
        {"fill", "none", true,
         [](auto& a) {
             // Comparing with false needs a value that is present. EXPECT_FALSE would pass on an
             // empty optional too, and so could not tell "switched off" from "never set".
             EXPECT_EQ(a.useFill, false);
             EXPECT_FALSE(a.fillColor);
         }},
        {"fill", "#F80", true,
         [](auto& a) {
             EXPECT_EQ(a.useFill, true);
             // Each of three digits is doubled, so F80 reads as FF8800 and its middle part is
             // 0x88, or 136, out of 255.
             EXPECT_EQ(a.fillColor, (Color{1, 0x88 / 255.0f, 0, 1}));
         }},
        {"fill", "url(#grad)", true,
         [](auto& a) {
             // The reference is not followed. It is read as a colour, and the nine characters left
             // without the # are no valid length, so the result is transparent black.
             EXPECT_EQ(a.fillColor, (Color{0, 0, 0, 0}));
         }},
        {"fill-opacity", "0.8", true, [](auto& a) { EXPECT_EQ(a.fillOpacity, 0.8f); }},
        {"stroke-width", "2px", true, [](auto& a) { EXPECT_EQ(a.strokeWidth, 2.0f); }},
        {"stroke-width", "2.5", true, [](auto& a) { EXPECT_EQ(a.strokeWidth, 2.5f); }},
        {"stroke-width", "0", true, [](auto& a) { EXPECT_FALSE(a.strokeWidth); }},
        {"stroke-width", "-3px", true, [](auto& a) { EXPECT_FALSE(a.strokeWidth); }},
        {"stroke", "none", true, [](auto& a) { EXPECT_EQ(a.useStroke, false); }},
        {"stroke", "blue", true,
         [](auto& a) {
             EXPECT_EQ(a.useStroke, true);
             EXPECT_EQ(a.strokeColor, (Color{0, 0, 1, 1}));
         }},
        {"stroke-opacity", ".5", true, [](auto& a) { EXPECT_EQ(a.strokeOpacity, 0.5f); }},
        {"stroke-miterlimit", "10", true, [](auto& a) { EXPECT_EQ(a.strokeMiterLimit, 10.0f); }},
        {"fill-rule", "evenodd", true, [](auto& a) { EXPECT_EQ(a.fillRule, FillRule::EvenOdd); }},
        {"fill-rule", "nonzero", true, [](auto& a) { EXPECT_EQ(a.fillRule, FillRule::NonZero); }},
        {"clip-path", "url(#c1)", true, [](auto& a) { EXPECT_EQ(a.clipPath, "c1"); }},
        {"clip-rule", "evenodd", true, [](auto& a) { EXPECT_EQ(a.clipRule, FillRule::EvenOdd); }},
        {"Fill", "red", false, [](auto& a) { EXPECT_FALSE(a.fillColor); }},
        {"stop-color", "red", false, [](auto&) {}},
        {"transform", "scale(2)", false, [](auto&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        // A new object for each row, so a field filled by an earlier row cannot satisfy a later
        // check.
        GraphicalAttributes a;
        EXPECT_EQ(a.AddAttribute(c.name, c.value), c.accepted);
        c.check(a);
    }
}

TEST_F(GraphicalAttributesTest, UnreadableValuesFailWithTheirMessage) {
    struct Case {
        const char* name;
        const char* value;
        const char* message;
    };
    // Most rows are near misses of accepted forms. One px may follow a width, so 2px reads, but
    // 2pxpx, 2em and a bare px do not. Keywords are case-sensitive: Red is not red, so it is taken
    // as three hex digits, and R is none.
    const Case cases[] = {
        {"opacity", "50%", "Failed to parse Presentation Attribute opacity with value 50%"},
        {"fill", "Red", "Failed to parse Presentation Attribute fill with value Red"},
        {"stroke", "#xyz", "Failed to parse Presentation Attribute stroke with value #xyz"},
        {"stroke-width", "px", "Failed to parse Presentation Attribute stroke-width with value px"},
        {"stroke-width", "2em", "Failed to parse Presentation Attribute stroke-width with value 2em"},
        {"stroke-width", "2pxpx", "Failed to parse Presentation Attribute stroke-width with value 2pxpx"},
        {"fill-rule", "inherit", "Failed to parse Presentation Attribute fill-rule with value inherit"},
        {"clip-path", "none", "Failed to parse Presentation Attribute clip-path with value none"},
        {"clip-rule", "EvenOdd", "Failed to parse Presentation Attribute clip-rule with value EvenOdd"},
        // Inside style the message names the declaration, not the style attribute.
        {"style", "fill:red;stroke-width:abc", "Failed to parse Presentation Attribute stroke-width with value abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        GraphicalAttributes a;
        try {
            a.AddAttribute(c.name, c.value);
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining rows still run.
            ADD_FAILURE() << "accepted";
        } catch (const ImportException& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST_F(GraphicalAttributesTest, StyleSplitting) {
    {
        GraphicalAttributes a;
        EXPECT_TRUE(a.AddAttribute("style", "fill:#00ff00;stroke:none"));
        EXPECT_EQ(a.fillColor, (Color{0, 1, 0, 1}));
        EXPECT_EQ(a.useStroke, false);
    }
    {
        // The space after ';' makes the name " stroke": not accepted, but the fill still counts.
        GraphicalAttributes a;
        EXPECT_FALSE(a.AddAttribute("style", "fill:#00ff00; stroke:none"));
        EXPECT_EQ(a.fillColor, (Color{0, 1, 0, 1}));
        // Here the field must be empty, unlike the comparison with false above: the refused
        // declaration may not write anything.
        EXPECT_FALSE(a.useStroke);
    }
    {
        // Declarations after an unknown one still take effect; empty pieces and extra parts are ignored.
        GraphicalAttributes a;
        EXPECT_FALSE(a.AddAttribute("style", ";;font-size:12;opacity:0.5:junk;;"));
        EXPECT_EQ(a.opacity, 0.5f);
    }
    {
        // A value with a leading space is read as a colour of the wrong length: transparent black.
        GraphicalAttributes a;
        EXPECT_TRUE(a.AddAttribute("style", "fill: red"));
        EXPECT_EQ(a.fillColor, (Color{0, 0, 0, 0}));
    }
    {
        GraphicalAttributes a;
        // No declarations means none was refused, so the answer is true.
        EXPECT_TRUE(a.AddAttribute("style", ""));
    }
    // A non-empty piece without a colon has no value and throws, even after a readable declaration
    // as in fill:red;stroke. Empty pieces are merely skipped.
    for (const char* bad : {"fill", "fill:red;stroke", "style"}) {
        SCOPED_TRACE(bad);
        GraphicalAttributes a;
        EXPECT_THROW(a.AddAttribute("style", bad), ImportException);
    }
}

TEST_F(GraphicalAttributesTest, CascadeMultipliesOpacitiesAndInheritsTheRest) {
    GraphicalAttributes group;
    group.AddAttribute("opacity", "0.5");
    group.AddAttribute("fill", "#ff0000");
    group.AddAttribute("clip-path", "url(#outer)");
    group.AddAttribute("stroke-width", "3");
    GraphicalAttributes polygon;
    polygon.AddAttribute("opacity", "0.5");
    polygon.AddAttribute("fill-opacity", "0.8");
    polygon.AddAttribute("stroke", "#00f");

    // Starting from the defaults matters for opacity, which is multiplied: the starting 1 gives
    // the group's 0.5 something to act on.
    GraphicalAttributes groupMerged = GraphicalAttributes::CreateDefault();
    groupMerged.Gather(group);
    GraphicalAttributes merged = GraphicalAttributes::CreateDefault();
    // Outer before inner, because for fields that are not multiplied the later Gather wins
    // wherever it has a value.
    merged.Gather(groupMerged);
    merged.Gather(polygon);

    // 1 * 0.5 from the group * 0.5 from the polygon.
    EXPECT_EQ(merged.opacity, 0.25f);
    EXPECT_EQ(merged.fillOpacity, 0.8f);
    EXPECT_EQ(merged.strokeOpacity, 1.0f);
    EXPECT_EQ(merged.fillColor, (Color{1, 0, 0, 1}));
    EXPECT_EQ(merged.useFill, true);
    EXPECT_EQ(merged.useStroke, true);
    EXPECT_EQ(merged.strokeColor, (Color{0, 0, 1, 1}));
    EXPECT_EQ(merged.strokeWidth, 3.0f);
    // Neither element sets the miter limit or the fill rule, so both still come from
    // CreateDefault.
    EXPECT_EQ(merged.strokeMiterLimit, 4.0f);
    EXPECT_EQ(merged.fillRule, FillRule::NonZero);
    EXPECT_EQ(merged.clipPath, "outer");

    // A child's own clip path replaces the inherited one; an opacity onto an absent one stays absent.
    GraphicalAttributes child;
    child.AddAttribute("clip-path", "url(#inner)");
    merged.Gather(child);
    EXPECT_EQ(merged.clipPath, "inner");
    GraphicalAttributes bare;
    // Gathered onto an object without defaults: there is no opacity to multiply, while useStroke
    // is simply taken over.
    bare.Gather(polygon);
    EXPECT_FALSE(bare.opacity);
    EXPECT_EQ(bare.useStroke, true);
}

}  // namespace
