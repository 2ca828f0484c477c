/*
 * Checks how transform lists and x and y offsets become matrices, and in what order those matrices
 * act. ParseTransform appends one matrix for each command it reads, and combinedTransform
 * multiplies them so that the last one reaches the point first. Text that does not have the form
 * of a command is skipped, while a well-formed command with an unknown name or wrong arguments
 * fails the list, which AddAttribute turns into an ImportException. The scanner is also compared
 * with a reference built on regular expressions, over random lists, and run on very long ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "import_fixtures.h"
#include "vector_import/attributes/import_utilities.h"
#include "vector_import/attributes/pcre_regex.h"
#include "vector_import/attributes/transform_attributes.h"
#include "vector_import/matrix/matrix_utils.h"
#include "vector_import/reader/import_error.h"
#include "vector_import/shapes/shape_elements.h"

using namespace Meshform;

namespace {

// Where a user-space point lands, in user units, after the fixed-point transform.
std::pair<double, double> Apply(const Matrix& m, float x, float y) {
    // Truncation happens twice, on conversion and after the product. Whole numbers under
    // whole-number matrices pass through unchanged, so some tests below can compare exactly.
    const auto p = MatrixUtils::MultiplyScaledPoint(m, ImportUtilities::ConvertToScaledPoint({x, y}));
    return {p.X / 8192.0, p.Y / 8192.0};
}

Matrix Combined(const char* list) {
    TransformAttributes t;
    // EXPECT rather than ASSERT, as this function returns a value. A refused list is reported, and
    // the matrices read so far are still combined.
    EXPECT_TRUE(TransformAttributes::ParseTransform(list, t.transforms)) << list;
    return t.combinedTransform();
}

TEST(TransformListTest, MapsPoints) {
    struct Case {
        const char* list;
        float x, y;
        double ex, ey;
    };
    // In the first row (1, 1) is scaled to (2, 2) and then moved to (12, 22). In the second, (20,
    // 10) lies 10 to the right of the centre (10, 10), and a quarter turn puts it 10 along y, at
    // (10, 20). A missing second argument of translate is 0, and skewY ignores its second one.
    const Case cases[] = {
        {"translate(10,20) scale(2)", 1, 1, 12, 22},
        {"rotate(90 10 10)", 20, 10, 10, 20},
        {"scale(1e-1)", 10, 20, 1, 2},
        {"scale(2, 3)", 1, 1, 2, 3},
        {"translate(7)", 1, 1, 8, 1},
        {"matrix(1 0 0 1 5 6)", 1, 1, 6, 7},
        {"matrix(0,1,-1,0,0,0)", 1, 0, 0, 1},
        {"skewX(45)", 0, 2, 2, 2},
        {"skewY(45, 99)", 2, 0, 2, 2},
        {"TRANSLATE(1 2)", 0, 0, 1, 2},
        {"translate(5px)", 1, 1, 1, 1},  // skipped: a unit is not a number
        {"translate(5px) translate(1,1)", 1, 1, 2, 2},
        {"translate(.5)", 0, 0, 0.5, 0},
        {"translate(-.5 0)", 0, 0, -0.5, 0},
        {"", 3, 4, 3, 4},
        {"rubbish", 3, 4, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const auto [x, y] = Apply(Combined(c.list), c.x, c.y);
        // Single-precision cos/sin/tan and truncation to 1/8192 leave a few fixed-point units of error.
        EXPECT_NEAR(x, c.ex, 1e-3);
        EXPECT_NEAR(y, c.ey, 1e-3);
    }
}

// Argument lists read as SVG number lists: no digit is needed before the point, and a number ends
// where the next one begins.
TEST(TransformListTest, ArgumentsAreSvgNumberLists) {
    struct Case {
        const char* list;
        float a, b, c, d, e, f;
    };
    // A sign or a second point starts a new number: 1.5.5 is 1.5 and .5, and 1-2 is 1 and -2.
    // Repeated commas and white space of several kinds count as one gap.
    const Case cases[] = {
        {"matrix(.5 -.5 +.5 1.5.5 0)", 0.5f, -0.5f, 0.5f, 1.5f, 0.5f, 0},
        {"matrix(1-2-3-4-5-6)", 1, -2, -3, -4, -5, -6},
        {"matrix(0.5.5.5.5.5.25)", 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.25f},
        {"matrix(1e2,1E-2 1e+1 -1.5e1 2. -.25)", 100, 0.01f, 10, -15, 2, -0.25f},
        {"matrix(.1e1-.2E1+3 0,0 0)", 1, -2, 3, 0, 0, 0},
        {"matrix( 1 ,\t2\n,3 4,,5 6 )", 1, 2, 3, 4, 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        std::vector<Matrix> out;
        ASSERT_TRUE(TransformAttributes::ParseTransform(c.list, out));
        // Must stop the test on failure, since the first element is read next.
        ASSERT_EQ(out.size(), 1u);
        const Matrix& m = out[0];
        EXPECT_EQ(m(0, 0), c.a);
        // The six numbers fill the matrix column by column, so the second one lands in row 1,
        // column 0.
        EXPECT_EQ(m(1, 0), c.b);
        EXPECT_EQ(m(0, 1), c.c);
        EXPECT_EQ(m(1, 1), c.d);
        EXPECT_EQ(m(0, 2), c.e);
        EXPECT_EQ(m(1, 2), c.f);
    }
}

TEST(TransformListTest, RefusedLists) {
    for (const char* list :
         {"rotate(10 20)", "rotate(1 2 3 4)", "foo(1)", "none(1)", "matrix(1 2 3)", "matrix(1 2 3 4 5 6 7)",
          "translate(1 2 3)", "translate(1.5.5.5)", "scale(1 2 3)", "rotate()", "scale( , )", "scale(1e39)"}) {
        SCOPED_TRACE(list);
        std::vector<Matrix> out;
        EXPECT_FALSE(TransformAttributes::ParseTransform(list, out));
    }
    // What came before the failing command stays in the list.
    std::vector<Matrix> out;
    // Reading stops at foo, so scale(4) adds nothing.
    EXPECT_FALSE(TransformAttributes::ParseTransform("translate(1) scale(2) foo(3) scale(4)", out));
    EXPECT_EQ(out.size(), 2u);
}

TEST(TransformListTest, RotationUsesSinglePrecisionConstants) {
    const Matrix m = Combined("rotate(30)");
    // The order and the float type matter: dividing first, then multiplying by a float pi, can
    // differ in the last bit from the same sum in double.
    const float radians = (30.0f / 180.0f) * 3.1415927f;
    // The cosine is taken in double, rounded to float and widened again, and the matrix element
    // must equal exactly that.
    EXPECT_EQ(m(0, 0), static_cast<double>(static_cast<float>(std::cos(static_cast<double>(radians)))));
    EXPECT_EQ(m(0, 1), -static_cast<double>(static_cast<float>(std::sin(static_cast<double>(radians)))));
    EXPECT_EQ(m(1, 0), static_cast<double>(static_cast<float>(std::sin(static_cast<double>(radians)))));
}

TEST(TransformAttributesTest, AttributesAndTheirFailures) {
    TransformAttributes t;
    EXPECT_TRUE(t.AddAttribute("x", "5"));
    EXPECT_TRUE(t.AddAttribute("y", "-2"));
    // Accepted although its only command is skipped. It adds no movement, so the point below lands
    // where x and y put it.
    EXPECT_TRUE(t.AddAttribute("transform", "translate(5px)"));
    EXPECT_FALSE(t.AddAttribute("fill", "red"));
    const auto [x, y] = Apply(t.combinedTransform(), 0, 0);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, -2);

    struct Case {
        const char* name;
        const char* value;
    };
    // Offsets are plain numbers: unlike stroke-width, x takes no px, and an empty text is no
    // number.
    for (const Case& c :
         {Case{"transform", "foo(1)"}, Case{"transform", "rotate(10 20)"}, Case{"x", "1px"}, Case{"y", ""}}) {
        try {
            TransformAttributes u;
            u.AddAttribute(c.name, c.value);
            ADD_FAILURE() << c.name << " accepted";
        } catch (const ImportException& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("Failed to parse Transformation Attribute ") + c.name + " with value " + c.value);
        }
    }
}

TEST(TransformAttributesTest, CascadeAppliesTheChildFirst) {
    TransformAttributes parent;
    parent.AddAttribute("transform", "translate(10,0)");
    TransformAttributes child;
    child.AddAttribute("transform", "scale(2)");

    // The default must leave points where they are and hold no entries of its own, as the size
    // check at the end shows.
    TransformAttributes merged = TransformAttributes::CreateDefault();
    merged.Gather(parent);
    merged.Gather(child);
    // (1, 1) doubles to (2, 2) and then moves to (12, 2). The other order would give (22, 2).
    const auto [x, y] = Apply(merged.combinedTransform(), 1, 1);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 2);
    // Gather appends the matrices and does not multiply them into one.
    EXPECT_EQ(merged.transforms.size(), 2u);
}

TEST(TransformAttributesTest, UseOffsetAndTransformComposeInAttributeOrder) {
    ScopedImportLogLevel quiet(LogLevel::CRITICALS);
    auto importer = ImportSvg(
        "<svg><rect id='r'/>"
        "<use xlink:href='#r' x='5' transform='scale(2)'/>"
        "<use xlink:href='#r' transform='scale(2)' x='5'/></svg>");
    // Child 0 is the rect, so the two use elements are children 1 and 2.
    const auto& children = importer->document->rootElement->children;
    const auto& before = dynamic_cast<UseElement&>(*children[1]).ReadLocalTransformation().combinedTransform();
    const auto& after = dynamic_cast<UseElement&>(*children[2]).ReadLocalTransformation().combinedTransform();
    EXPECT_EQ(Apply(before, 1, 0).first, 7);  // Translate(5, 0) * Scale(2, 2): scaled, then moved
    EXPECT_EQ(Apply(after, 1, 0).first, 12);  // Scale(2, 2) * Translate(5, 0): moved, then scaled
}

// The patterns lists were once scanned with: each match is one command, whose name is the letters
// before its `(`. Kept here as the reference the one-pass scanner must agree with.
bool ParseWithPatterns(std::string_view data, std::vector<Matrix>& out) {
    // The argument part admits digits, signs, e, commas, points and white space. A unit such as px
    // therefore prevents the match, and FindAll passes over that command without failing.
    static const PcreRegex command(R"(([a-z]+\()([\-\+\de,+.\s]*)(\)))", true);
    static const PcreRegex name(R"(([a-z]+)(?=\())", true);
    std::string text(data);
    for (char& c : text) {
        // Changes ASCII letters in place, so the length stays the same. The match texts are taken
        // from this copy, not from data.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    std::vector<PcreRegex::Group> groups;
    for (const auto& match : command.FindAll(text)) {
        const std::string_view whole = match[0].Text(text);
        if (!name.Search(whole, 0, groups)) return false;
        // One command alone, its white space made plain: its own scan is then trivial, and only the
        // splitting is compared.
        std::string arguments(match[2].Text(text));
        for (char& c : arguments) {
            // The range from tab to carriage return also covers line feed, vertical tab and form
            // feed.
            if (c >= '\t' && c <= '\r') c = ' ';
        }
        // The name was searched within the one match, so its group is resolved against whole,
        // while the arguments above are resolved against text.
        const std::string single = std::string(groups[1].Text(whole)) + "(" + arguments + ")";
        // Appends to the same output and stops at the first refusal, so the earlier matrices
        // remain, as they do in the scanner.
        if (!TransformAttributes::ParseTransform(single, out)) return false;
    }
    return true;
}

std::string RandomNumber(std::mt19937& random) {
    // Some forms are traps: 1.5.5 counts as two numbers, 1e has an exponent without digits, and
    // 1e-50 is too small for a float.
    static const char* const forms[] = {"1", "-2", "+3",    ".5", "-.25",  "10.75", "1e2", "2E-1", "-3.5e+1",
                                        "0", "7.", "1.5.5", "45", "0.001", "90",    "-0",  "1e",   "1e-50"};
    return forms[random() % std::size(forms)];
}

std::string RandomList(std::mt19937& random) {
    static const char* const names[] = {"matrix", "translate", "rotate", "scale", "skewX", "skewY",
                                        "SCALE",  "Rotate",    "foo",    "e",     "none"};
    static const char* const separators[] = {" ", ",", ", ", "\t", "\n", "\v", "\f", "\r", "  ,", ""};
    // Several of these pieces merge with what follows: an e before scale( makes the unknown name
    // escale, and a parenthesis may close or open something unexpected.
    static const char* const between[] = {"", " ", ",", "  ", "\n", "x", "px ", ") ", "(", "e", "1", "a b"};
    std::string list;
    const int commands = static_cast<int>(random() % 5);
    for (int i = 0; i < commands; ++i) {
        list += between[random() % std::size(between)];
        // Mostly the commands of real pictures; now and then one the reader must refuse.
        const size_t name = random() % (random() % 8 == 0 ? std::size(names) : 6);
        list += names[name];
        // With a space before the parenthesis the name no longer touches it, so the text is not a
        // command.
        list += random() % 10 == 0 ? " (" : "(";
        // The counts each command takes, and now and then any count.
        static const int counts[] = {6, 2, 3, 2, 1, 1};
        // Often one argument fewer than the full count, except for matrix. translate with one is
        // still valid, but rotate with two or a skew with none must be refused.
        const int arguments = name < 6 && random() % 8 != 0
                                  ? counts[name] - static_cast<int>(random() % 2) * (name != 0)
                                  : static_cast<int>(random() % 8);
        for (int a = 0; a < arguments; ++a) {
            // The empty separator can join numbers, so 1 and 45 become 145 while 1 and -2 stay
            // apart. The count actually read may thus differ from the count written.
            if (a > 0) list += separators[random() % std::size(separators)];
            list += RandomNumber(random);
        }
        if (random() % 12 == 0) list += "px";
        list += random() % 15 == 0 ? "" : ")";
    }
    return list;
}

// The one-pass scanner gives exactly the old patterns' answer (matrices and result) on lists as
// pictures write them, and on their near misses.
TEST(TransformListTest, OnePassScanAgreesWithThePatterns) {
    std::mt19937 random(21);
    int accepted = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string list = RandomList(random);
        std::vector<Matrix> expected, got;
        const bool expectedOk = ParseWithPatterns(list, expected);
        const bool gotOk = TransformAttributes::ParseTransform(list, got);
        ASSERT_EQ(gotOk, expectedOk) << list;
        // The sizes must agree before the loop below indexes both lists.
        ASSERT_EQ(got.size(), expected.size()) << list;
        for (size_t m = 0; m < got.size(); ++m) {
            for (int r = 0; r < 3; ++r) {
                // Exact equality is possible because the reference hands each single command to
                // the same ParseTransform.
                for (int c = 0; c < 3; ++c) ASSERT_EQ(got[m](r, c), expected[m](r, c)) << list;
            }
        }
        // Adds 1 only for lists that succeed and hold a matrix. Lists with nothing to read succeed
        // too, and would otherwise satisfy the minimum below.
        accepted += gotOk && !got.empty();
    }
    EXPECT_GT(accepted, 3000) << "the generator should mostly write lists that are read";
}

// Long hostile lists: each gets its answer in one pass (their times are in bench/).
TEST(TransformListTest, LongHostileLists) {
    const std::string ones(10000, '1');
    // Ten thousand ones exceed a float and fail the list, but after "0." they are only decimals
    // and read as about 0.111. Letters followed by (1x never form a command, so they are skipped
    // with success. Surplus exponent markers do not spoil the 1 before them.
    const struct {
        const char* caption;
        std::string list;
        bool ok;
        size_t matrices;
    } cases[] = {
        {"a 10,000-digit number before a bare exponent marker", "scale(" + ones + "e)", false, 0},
        {"a 10,000-digit number before -5", "translate(" + ones + "-5)", false, 0},
        {"the same number read in range", "translate(0." + ones + "-5)", true, 1},
        {"40,000 letters and a unit", std::string(40000, 'a') + "(1x", true, 0},
        {"40,000 exponent markers", "scale(1" + std::string(40000, 'e') + ")", true, 1},
        {"10,000 open commands",
         [] {
             std::string s;
             // The letters of the next name come before any closing parenthesis, so no command is
             // ever complete and nothing is appended.
             for (int i = 0; i < 10000; ++i) s += "scale(1 ";
             return s;
         }(),
         true, 0},
        {"10,000 commands",
         [] {
             std::string s;
             for (int i = 0; i < 10000; ++i) s += "translate(1) ";
             return s;
         }(),
         true, 10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        std::vector<Matrix> out;
        EXPECT_EQ(TransformAttributes::ParseTransform(c.list, out), c.ok);
        EXPECT_EQ(out.size(), c.matrices);
    }
    // The translation of the in-range case keeps its long number: 0.111... then -5.
    std::vector<Matrix> out;
    ASSERT_TRUE(TransformAttributes::ParseTransform("translate(0." + ones + "-5)", out));
    EXPECT_FLOAT_EQ(static_cast<float>(out[0](0, 2)), 0.11111111f);
    // The minus sign ends the long number, which makes -5 the second argument, the movement along
    // y.
    EXPECT_EQ(out[0](1, 2), -5);
}

}  // namespace
