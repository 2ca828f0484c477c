/*
 * Checks the readers for colours, url ids and numbers, and the conversions to and from integer
 * coordinates in steps of 1/8192. The readers fail in different ways: HexToColor gives transparent
 * black for a wrong length but throws for a wrong digit, ParseIdFromURL returns false and empties
 * its output, and ParseNumber returns an empty optional. ParseShortDecimal is a faster path whose
 * results are compared with std::from_chars, and whose refusals leave the text to the general
 * reading.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <optional>
#include <random>
#include <string>

#include "import_fixtures.h"
#include "vector_import/attributes/import_utilities.h"

using namespace Meshform;

namespace {

TEST(HexToColorTest, ReadsHexAndKeywords) {
    struct Case {
        const char* text;
        Color expected;
    };
    // Every # is dropped wherever it stands, so ##a#bc leaves abc and #red still matches its
    // keyword. Six digits give an opaque colour; with eight, the last two are the alpha, so 80
    // becomes 128 / 255.
    const Case cases[] = {
        {"#F80", {1, 0x88 / 255.0f, 0, 1}},
        {"F80", {1, 0x88 / 255.0f, 0, 1}},
        {"#ff8800", {1, 0x88 / 255.0f, 0, 1}},
        {"#FF880080", {1, 0x88 / 255.0f, 0, 128 / 255.0f}},
        {"red", {1, 0, 0, 1}},
        {"#red", {1, 0, 0, 1}},
        {"navy", {0, 0, 128 / 255.0f, 1}},
        {"aqua", {0, 1, 1, 1}},
        {"silver", {192 / 255.0f, 192 / 255.0f, 192 / 255.0f, 1}},
        {"#none", {0, 0, 0, 0}},
        {"##a#bc", {0xaa / 255.0f, 0xbb / 255.0f, 0xcc / 255.0f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ImportUtilities::HexToColor(c.text), c.expected);
    }
}

TEST(HexToColorTest, WrongLengthLogsAtErrorLevelAndGivesTransparentBlack) {
    // Lengths count after # is dropped: #12345 leaves five characters. The space in " red" makes
    // it four, and also keeps it from matching the keyword.
    for (const char* text : {"url(#grad)", "rgb(1,2,3)", "transparent", "#12345", "", " red"}) {
        SCOPED_TRACE(text);
        {
            // The inner block ends this level and this capture before the quiet half starts, so
            // the lines logged here cannot be counted there.
            ScopedImportLogLevel level(LogLevel::ERRORS);
            LogCapture log;
            EXPECT_EQ(ImportUtilities::HexToColor(text), (Color{0, 0, 0, 0}));
            EXPECT_TRUE(
                log.Contains(Log::Severity::Error, "Hex number must be 6 or 8 digit lenght for color. Input was: \""));
        }
        ScopedImportLogLevel quiet(LogLevel::CRITICALS);
        LogCapture log;
        ImportUtilities::HexToColor(text);
        EXPECT_TRUE(log.lines.empty());
    }
}

TEST(HexToColorTest, NonHexDigitsThrow) {
    ScopedImportLogLevel quiet(LogLevel::CRITICALS);
    // Each text has an accepted length, so it gets past the length check and fails on a digit:
    // 0x1234 has six characters, one of them x.
    for (const char* text : {"Red", "orange", "#GGGGGG", "#12345z", "0x1234"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ImportUtilities::HexToColor(text), ColorFormatException);
    }
}

TEST(ParseIdFromURLTest, Cases) {
    struct Case {
        const char* text;
        std::optional<std::string> id;
    };
    // The id runs from after url(# to the last closing parenthesis, which is why two references
    // give "a) url(#b". Quotes are kept. An empty id, a space before # or a parenthesis that only
    // comes earlier is refused.
    const Case cases[] = {
        {"url(#c1)", "c1"},       {"url(#a) url(#b)", "a) url(#b"}, {"url(#'q')", "'q'"},   {"url( #c)", std::nullopt},
        {"url(#)", std::nullopt}, {"url(#c", std::nullopt},         {"none", std::nullopt}, {")url(#x", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts filled, so a failing call that left the output untouched would be caught.
        std::optional<std::string> id = "stale";
        EXPECT_EQ(ImportUtilities::ParseIdFromURL(c.text, id), c.id.has_value());
        EXPECT_EQ(id, c.id);
    }
}

TEST(ParseNumberTest, Grammar) {
    struct Case {
        const char* text;
        std::optional<float> value;
    };
    // White space may surround the number, and one side of the point may lack digits, but an
    // exponent needs them. Too small a number reads as 0 (1e-50), while too large a one is refused
    // (1e50).
    const Case cases[] = {
        {"1.5", 1.5f},
        {" 2 ", 2.0f},
        {"\t-3\n", -3.0f},
        {"+4", 4.0f},
        {".5", 0.5f},
        {"-.25", -0.25f},
        {"5.", 5.0f},
        {"1e3", 1000.0f},
        {"1E-2", 0.01f},
        {"2e+1", 20.0f},
        {"0.3333333", 0.3333333f},
        {"1e-50", 0.0f},
        {"", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"1e", std::nullopt},
        {"1,5", std::nullopt},
        {"0x10", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1 2", std::nullopt},
        {"2px", std::nullopt},
        {"50%", std::nullopt},
        {"1e50", std::nullopt},
        {"++1", std::nullopt},
        {"1.5.5", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ImportUtilities::ParseNumber(c.text), c.value);
    }
}

// The shortcut for plain decimals must round exactly as the general reading does, or pictures would
// move by a bit wherever it applies.
TEST(ParseNumberTest, ShortDecimalsReadBitForBitAsFromChars) {
    std::mt19937 random(5);
    // pointAt can reach or pass the digit count. Then no point is written, so whole numbers are
    // covered as well.
    std::uniform_int_distribution<int> digitCount(1, 9), pointAt(0, 9), digit(0, 9), sign(0, 2);
    int taken = 0;
    for (int n = 0; n < 200000; ++n) {
        std::string text = sign(random) == 0 ? "-" : "";
        const int digits = digitCount(random), point = pointAt(random);
        for (int i = 0; i < digits; ++i) {
            if (i == point) text += '.';
            text += static_cast<char>('0' + digit(random));
        }
        float shortcut = 0;
        // Refused texts are not failures, since the shortcut may decline; the count after the loop
        // checks that it does not decline too often.
        if (!ImportUtilities::ParseShortDecimal(text, shortcut)) continue;
        ++taken;
        float expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        // Bits are compared because == holds -0 and 0 to be equal.
        ASSERT_EQ(std::bit_cast<uint32_t>(shortcut), std::bit_cast<uint32_t>(expected)) << text;
        ASSERT_EQ(ImportUtilities::ParseNumber(text), shortcut) << text;
    }
    // Without this, a shortcut that refused everything would pass the loop.
    EXPECT_GT(taken, 100000);

    struct Case {
        const char* text;
        bool taken;
    };
    // The limits from both sides: seven digits are taken and eight are not, but leading zeros do
    // not count, so 00000001.25 is taken. Ten decimal places are taken, eleven are not.
    for (const Case& c : {Case{"+.5", true}, Case{"5.", true}, Case{"00000001.25", true}, Case{"1234567", true},
                          Case{"0.0000000001", true}, Case{"12345678", false}, Case{"0.00000000001", false},
                          Case{"1e3", false}, Case{" 1", false}, Case{"1.5.5", false}, Case{"-", false},
                          Case{".", false}, Case{"", false}, Case{"--1", false}}) {
        SCOPED_TRACE(c.text);
        float value = 0;
        EXPECT_EQ(ImportUtilities::ParseShortDecimal(c.text, value), c.taken);
    }
    float negativeZero = 0;
    ASSERT_TRUE(ImportUtilities::ParseShortDecimal("-0.0", negativeZero));
    EXPECT_TRUE(std::signbit(negativeZero));
}

TEST(ParseNumberTest, DecimalPointIsAlwaysADot) {
    // A locale with a decimal comma must not change how numbers read.
    const char* chosen = nullptr;
    // The first locale installed on the machine is used, and the failure message below names it.
    // C.UTF-8 comes last because its decimal point is a dot.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "C.UTF-8"}) {
        if (std::setlocale(LC_ALL, name)) {
            chosen = name;
            break;
        }
    }
    EXPECT_EQ(ImportUtilities::ParseNumber("1.25"), 1.25f) << (chosen ? chosen : "C");
    EXPECT_EQ(ImportUtilities::ParseNumber("1,25"), std::nullopt);
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

TEST(FixedPointTest, ConversionsTruncateTowardZero) {
    const auto p = ImportUtilities::ConvertToScaledPoint({1.5f, -0.00006f});
    // 1.5 * 8192.
    EXPECT_EQ(p.X, 12288);
    EXPECT_EQ(p.Y, 0);  // -0.49 of a unit truncates to 0, not -1
    // -0.0002 * 8192 is about -1.64 and goes to -1; 2.0001 * 8192 is about 16384.8 and goes to
    // 16384.
    const auto q = ImportUtilities::ConvertToScaledPoint({-0.0002f, 2.0001f});
    EXPECT_EQ(q.X, static_cast<long long>(-0.0002f * 8192.0));
    EXPECT_EQ(q.X, -1);
    EXPECT_EQ(q.Y, 16384);
    const auto t = ImportUtilities::ConvertToTriangulationPoint(ClipperLib::IntPoint(-4096, 8193));
    EXPECT_DOUBLE_EQ(t.x, -0.5);
    EXPECT_DOUBLE_EQ(t.y, 8193.0 / 8192.0);
}

}  // namespace
