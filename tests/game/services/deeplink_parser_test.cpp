// The text of bonus links on its own: both link forms, ids, the claimed-id file, the list address.
#include "game/services/deeplink_parser.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace DeeplinkParser;

// The accepted form is white space, at most one sign, digits, white space and nothing else, with
// leading zeros allowed. The range is tested on both sides of its edges: 2147483647 passes, and
// 2147483648 is refused instead of wrapping to a negative id.
TEST(DeeplinkParser, IdsAreDecimal32BitIntegersWithASignAndWhiteSpaceAround) {
    const struct {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {"7", true, 7},
        {"+7", true, 7},
        {"-7", true, -7},
        {" \t7\r\n", true, 7},
        {"007", true, 7},
        {"2147483647", true, INT32_MAX},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {" ", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {"+-7", false, 0},
        {"7 7", false, 0},
        {"7a", false, 0},
        {"0x7", false, 0},
        {"7.0", false, 0},
        {"\xd9\xa7", false, 0},  // a digit of another script
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // No row expects -99, so a parse that reports success without writing its result fails at
        // the value check.
        int32_t value = -99;
        EXPECT_EQ(ParseInt32(c.text, value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

// A part of the query counts only if it splits at '=' into exactly two pieces. In id=3=4&id=5 the
// first part gives three and is passed over, so the claim gets 5, while in id=3&id=4 the first one
// wins. A doubled scheme prefix comes off twice, but shardlume: without the slashes is no prefix
// and stays in the name.
TEST(DeeplinkParser, CustomSchemeLinksGiveTheNameBeforeTheQuestionMarkAndTheFirstId) {
    const struct {
        const char* link;
        const char* name;  // nullptr: no claim
        int32_t id;
    } cases[] = {
        {"shardlume://spring?id=7", "spring", 7},
        {"shardlume://spring?id=3&id=4", "spring", 3},
        {"shardlume://spring?x=1&id=3", "spring", 3},
        {"shardlume://spring?id=3=4&id=5", "spring", 5},
        {"shardlume://spring?  id=7  ", "spring", 7},
        {"shardlume://spring?id= 7 &x", "spring", 7},
        {"shardlume://shardlume://spring?id=1", "spring", 1},
        {"shardlume://spring?id=1?id=2", nullptr, 0},  // "id", "1?id" and "2": three parts
        {"shardlume:spring?id=1", "shardlume:spring", 1},
        {"shardlume://spring", nullptr, 0},
        {"shardlume://?id=1", nullptr, 0},
        {"shardlume://spring?", nullptr, 0},
        {"shardlume://spring?id", nullptr, 0},
        {"shardlume://spring?id=", nullptr, 0},
        {"shardlume://spring?ID=1", nullptr, 0},
        {"shardlume://spring?id=1.5", nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const std::optional<BonusClaim> claim = ParseSchemeLink(c.link, "shardlume");
        ASSERT_EQ(claim.has_value(), c.name != nullptr);
        // Refused rows stop here: their name is a null pointer, which must not reach the string
        // comparison below.
        if (!claim) continue;
        EXPECT_EQ(claim->name, c.name);
        EXPECT_EQ(claim->id, c.id);
    }
}

// Unlike the scheme form, a later value replaces an earlier one, so id=3&id=4 gives 4. That holds
// for a blank too: bonus=a followed by bonus= ends without a claim. A malformed extra such as
// x=1=2 is ignored, while bonus=a=b leaves no name. Only the first question mark opens the query,
// so a?b is a whole name.
TEST(DeeplinkParser, WebLinksNeedTwoParametersAndTheLastOfEachCounts) {
    const struct {
        const char* link;
        const char* name;
        int32_t id;
    } cases[] = {
        {"https://shardlume.app/gift?bonus=spring&id=7", "spring", 7},
        {"https://shardlume.app/gift?id=7&bonus=spring", "spring", 7},
        {"https://shardlume.app/gift?bonus=a&id=3&id=4", "a", 4},
        {"https://shardlume.app/gift?bonus=a&bonus=b&id=3", "b", 3},
        {"https://shardlume.app/gift?bonus=a&id=3&bonus=", nullptr, 0},
        {"https://shardlume.app/gift? bonus=a&id=3 ", "a", 3},
        {"https://shardlume.app/gift?bonus=a&id=3&x=1=2", "a", 3},
        {"https://shardlume.app/gift?bonus=a?b&id=3", "a?b", 3},
        {"https://shardlume.app/gift?bonus=spring", nullptr, 0},
        {"https://shardlume.app/gift?bonus=spring&", nullptr, 0},
        {"https://shardlume.app/gift?id=7&", nullptr, 0},
        {"https://shardlume.app/gift?bonus=&id=7", nullptr, 0},
        {"https://shardlume.app/gift?bonus=a=b&id=7", nullptr, 0},
        {"https://shardlume.app/gift", nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const std::optional<BonusClaim> claim = ParseWebLink(c.link);
        ASSERT_EQ(claim.has_value(), c.name != nullptr);
        if (!claim) continue;
        EXPECT_EQ(claim->name, c.name);
        EXPECT_EQ(claim->id, c.id);
    }
}

TEST(DeeplinkParser, TheClaimedIdFileKeepsItsOrderAndSkipsWhatIsNotANumber) {
    EXPECT_EQ(ParseClaimIds("9,x,7"), (std::vector<int32_t>{9, 7}));
    EXPECT_EQ(ParseClaimIds(""), std::vector<int32_t>{});
    EXPECT_EQ(ParseClaimIds(",,"), std::vector<int32_t>{});
    // 4294967296 is 2^32, which would become 0 if cut to 32 bits. It has to be dropped, and the 5
    // behind it still read.
    EXPECT_EQ(ParseClaimIds(" 1 ,+2,-3,4294967296,5"), (std::vector<int32_t>{1, 2, -3, 5}));
    EXPECT_EQ(JoinClaimIds({}), "");
    EXPECT_EQ(JoinClaimIds({9, 7}), "9,7");
    EXPECT_EQ(JoinClaimIds({INT32_MIN, 0}), "-2147483648,0");
}

// Characters with a meaning in an address are percent-encoded, so ? becomes %3F and can't start a
// query. Names that could step out of the folder get no address: those with a slash or backslash,
// and . or .. as the whole name. ..x is an ordinary segment and passes.
TEST(DeeplinkParser, TheListAddressIsTheNameAsOneSegmentOfTheBonusFolder) {
    const struct {
        const char* base;
        // One name starts with a zero byte, and as a C string it would end right there. The
        // explicit length of 3 keeps its bytes together.
        std::string name;
        const char* address;
    } cases[] = {
        {"https://cdn.example.org/bonus/", "winter-gift", "https://cdn.example.org/bonus/winter-gift.json"},
        {"https://cdn.example.org/bonus", "winter-gift", "https://cdn.example.org/bonus/winter-gift.json"},
        {"https://cdn.example.org/bonus/", "a b?c#d%e", "https://cdn.example.org/bonus/a%20b%3Fc%23d%25e.json"},
        {"https://cdn.example.org/bonus/", "..x", "https://cdn.example.org/bonus/..x.json"},
        {"https://cdn.example.org/bonus/", std::string("\0\r\n", 3), "https://cdn.example.org/bonus/%00%0D%0A.json"},
        {"https://cdn.example.org/bonus/", "", ""},
        {"https://cdn.example.org/bonus/", ".", ""},
        {"https://cdn.example.org/bonus/", "..", ""},
        {"https://cdn.example.org/bonus/", "a/b", ""},
        {"https://cdn.example.org/bonus/", "..\\x", ""},
        {"", "winter-gift", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BonusListAddress(c.base, c.name), c.address);
    }
}

}  // namespace
