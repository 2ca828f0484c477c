/*
 * Tests launch flags from the command line to their effect. Take removes the flags it knows from
 * the argument list and fills a LaunchFlags, then Apply and WriteSettings put the values in force.
 * The parsing tests are tables that compare plain values. The later tests change the catalogue
 * address, the clock and the settings store, which outlive a LaunchFlags object, so they use a
 * fixture that resets the catalogue after each test.
 */
#include "app/launch_flags.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "catalogue/catalogue_base.h"
#include "platform/core/file_system.h"
#include "store_fixtures.h"

namespace {

// The space added at the end flushes the last word. Runs of spaces give no empty words and an
// empty line gives an empty list, so a value in these tables cannot contain a space.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : line + " ") {
        if (c != ' ') {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

TEST(LaunchFlagsTest, TakesItsFlagsAndLeavesTheOthersInOrder) {
    // Whole numbers are read by value, so +3 becomes 3 and 007 becomes 7, while 1.5, 12ab and a
    // lone minus stay text. A repeated --catalogue keeps the last value, but repeated --set
    // entries are all kept in order.
    const struct {
        const char* line;
        const char* rest;
        const char* catalogue;
        int today;             // yyyyMMdd, 0 for none
        const char* settings;  // key=int or key:"text", joined by spaces
    } cases[] = {
        {"", "", "", 0, ""},
        {"--seed 1 --frames 9", "--seed 1 --frames 9", "", 0, ""},
        {"--catalogue http://127.0.0.1:8080/c/ --seed 1", "--seed 1", "http://127.0.0.1:8080/c/", 0, ""},
        {"--today 20240229 --list-feed x.json", "--list-feed x.json", "", 20240229, ""},
        {"--set TUT_COMPLETED_KEY=1", "", "", 0, "TUT_COMPLETED_KEY=1"},
        {"--set a=-7 --set b=+3 --set c=007", "", "", 0, "a=-7 b=3 c=7"},
        {"--set name=Ada --set empty= --set eq=x=y", "", "", 0, "name:\"Ada\" empty:\"\" eq:\"x=y\""},
        {"--set n=1.5 --set m=12ab --set s=-", "", "", 0, "n:\"1.5\" m:\"12ab\" s:\"-\""},
        {"--set k=1 --set k=word", "", "", 0, "k=1 k:\"word\""},
        {"--catalogue a --catalogue b", "", "b", 0, ""},
        {"--set big=2147483647 --set small=-2147483648", "", "", 0, "big=2147483647 small=-2147483648"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> arguments = Split(c.line);
        LaunchFlags flags;
        std::string error;
        // Fatal, because the checks below mean nothing for flags that were not taken.
        ASSERT_TRUE(LaunchFlags::Take(arguments, flags, error)) << error;
        // Take edits the list in place: the flags and their values must be gone, and the rest
        // unchanged in order.
        EXPECT_EQ(arguments, Split(c.rest));
        EXPECT_EQ(flags.catalogue, c.catalogue);
        EXPECT_EQ(flags.today ? flags.today->DayNumber() : 0, c.today);
        std::string settings;
        for (const auto& s : flags.settings) {
            if (!settings.empty()) settings += ' ';
            // The two forms differ, so a value kept as text cannot pass for the same digits read
            // as a number.
            settings += s.number ? s.key + "=" + std::to_string(*s.number) : s.key + ":\"" + s.text + "\"";
        }
        EXPECT_EQ(settings, c.settings);
    }
}

TEST(LaunchFlagsTest, RefusesAMissingOrUnreadableValueWithTheReason) {
    // Each reason is a fragment of the message. 20240230 has the right form but names no day, and
    // gets another message than a malformed date. 2147483648 is one more than an int holds and is
    // refused, not kept as text.
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"--catalogue", "--catalogue wants a value"},
        {"--seed 1 --today", "--today wants a value"},
        {"--set", "--set wants a value"},
        {"--today 20240230", "real date"},
        {"--today 2024-02-01", "yyyyMMdd"},
        {"--today 202402011", "yyyyMMdd"},
        {"--today 20241301", "yyyyMMdd"},
        {"--today tomorrow", "yyyyMMdd"},
        {"--set TUT_COMPLETED_KEY", "KEY=VALUE"},
        {"--set =1", "KEY=VALUE"},
        {"--set big=2147483648", "does not fit"},
        {"--set big=-99999999999999999999999", "does not fit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> arguments = Split(c.line);
        LaunchFlags flags;
        std::string error;
        EXPECT_FALSE(LaunchFlags::Take(arguments, flags, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

class LaunchFlagsApplyTest : public FreshStoreTest {
protected:
    // The catalogue address is static state and would otherwise carry over into the next test.
    void TearDown() override {
        CatalogueBase::Reset();
        FreshStoreTest::TearDown();
    }
};

// The flag before the environment, an empty variable as none, and a refused address named by where it came from.
TEST_F(LaunchFlagsApplyTest, TheCatalogueComesFromTheFlagThenTheEnvironment) {
    // Read before any case runs: it is what must remain when no address is given and when one is
    // refused.
    const std::string demo = CatalogueBase::Get();
    // An address without a final slash gains one, so /c becomes /c/. A bad variable does no harm
    // while the flag is set, but a bad flag is refused even when the variable is good: there is no
    // falling back.
    const struct {
        const char* flag;
        const char* environment;  // nullptr: unset
        std::string base;         // empty: refused
        const char* reason;
    } cases[] = {
        {"", nullptr, demo, ""},
        {"", "", demo, ""},
        {"http://127.0.0.1:9/c", nullptr, "http://127.0.0.1:9/c/", ""},
        {"", "https://example.org/catalogue/", "https://example.org/catalogue/", ""},
        {"http://127.0.0.1:9/flag/", "http://127.0.0.1:9/environment/", "http://127.0.0.1:9/flag/", ""},
        {"http://127.0.0.1:9/flag/", "ftp://bad", "http://127.0.0.1:9/flag/", ""},
        {"file:///srv/catalogue", nullptr, "file:///srv/catalogue/", ""},
        {"ftp://example.org/", nullptr, "", "catalogue address"},
        {"http://example.org/?page=1", "http://127.0.0.1:9/", "", "without query"},
        {"", "gopher://example.org/", "", "SHARDLUME_CATALOGUE: "},
    };
    for (const auto& c : cases) {
        // A null pointer cannot be made into a string, so the unset variable is spelled out.
        SCOPED_TRACE(std::string(c.flag) + " | " + (c.environment ? c.environment : "(unset)"));
        // Without this, an address accepted in one case would still be in place when a later
        // refusal is compared with `demo`.
        CatalogueBase::Reset();
        LaunchFlags flags;
        flags.catalogue = c.flag;
        std::string error;
        const bool applied = flags.Apply(c.environment, error);
        if (c.base.empty()) {
            EXPECT_FALSE(applied);
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            // A refusal must leave the address as it was.
            EXPECT_EQ(CatalogueBase::Get(), demo);
        } else {
            EXPECT_TRUE(applied) << error;
            EXPECT_EQ(CatalogueBase::Get(), c.base);
        }
    }
}

TEST_F(LaunchFlagsApplyTest, TheDayAndTheSettingsAreInPlaceBeforeTheGameStarts) {
    // The key k comes twice, first as a number and then as a word, to see which kind survives in
    // the file.
    std::vector<std::string> arguments =
        Split("--today 20240306 --set TUT_COMPLETED_KEY=1 --set name=Ada --set k=1 --set k=word --set n=-4");
    LaunchFlags flags;
    std::string error;
    // Each step builds on the one before, so the first failure ends the test.
    ASSERT_TRUE(LaunchFlags::Take(arguments, flags, error)) << error;
    ASSERT_TRUE(flags.Apply(nullptr, error)) << error;
    ASSERT_TRUE(flags.WriteSettings(error)) << error;
    // The extra parentheses keep the commas of the braces from splitting the macro's arguments.
    EXPECT_EQ(Clock::Today(), (DateTime{2024, 3, 6}));
    // Written to the file at once, each key as the kind its value reads as.
    const auto saved = nlohmann::json::parse(FileSystem::ReadAllText(Data(SettingsStore::FILE_NAME)));
    EXPECT_EQ(saved["ints"]["TUT_COMPLETED_KEY"], 1);
    EXPECT_EQ(saved["ints"]["n"], -4);
    EXPECT_EQ(saved["strings"]["name"], "Ada");
    EXPECT_EQ(saved["strings"]["k"], "word");
    // The later word has to remove the earlier number, or k would exist as both kinds.
    EXPECT_FALSE(saved["ints"].contains("k"));
}

TEST_F(LaunchFlagsApplyTest, ASettingsStoreThatCannotBeWrittenIsReported) {
    // The data folder is a file: the store has nowhere to go.
    const std::string blocked = (folder.path / "blocked").string();
    // A plain file now has the name that is about to be given as the data folder, so nothing can
    // be created beneath it.
    FileSystem::WriteAllText(blocked, "");
    FileSystem::SetFolders(blocked, (folder.path / "cache").string());
    // Comes after SetFolders, so that the store works with the blocked path.
    SettingsStore::Reload();
    LaunchFlags flags;
    // Built by hand as key, number and text, which keeps the parsing out of this test.
    flags.settings.push_back({"TUT_COMPLETED_KEY", 1, ""});
    std::string error;
    EXPECT_FALSE(flags.WriteSettings(error));
    EXPECT_NE(error.find("settings"), std::string::npos) << error;
}

}  // namespace
