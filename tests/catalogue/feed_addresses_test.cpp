/*
 * Checks how the addresses a feed writes become the ones in its records: relative ones are joined
 * to the feed's folder, absolute ones stay, and those the feed may not name become empty. Resolve
 * changes records, pages and categories in place, with the feed's own address as the base.
 * ConfineAddresses is tried on addresses that are already absolute. What a local feed may name
 * also depends on the catalogue base, state shared by the whole process, which the last test sets
 * and resets.
 */
#include "catalogue/feed_addresses.h"

#include <gtest/gtest.h>

#include "catalogue/catalogue_base.h"

namespace {

TEST(FeedAddressesTest, AddressesAreReadAgainstTheirFeed) {
    struct Case {
        const char* caption;
        std::string feed, value, expected;
    };
    // In the first case the feed's file name drops off, leaving /cat/categories/, and ".." steps
    // up to /cat/ before thumbs/a.png is added.
    const Case cases[] = {
        {"relative to the feed's folder", "http://cdn.example/cat/categories/sea.json", "../thumbs/a.png",
         "http://cdn.example/cat/thumbs/a.png"},
        {"an absolute address stays", "http://cdn.example/cat/daily.json", "https://img.example/b.png",
         "https://img.example/b.png"},
        {"empty means none", "http://cdn.example/cat/daily.json", "", ""},
        {"a network feed may not name the device's files", "http://cdn.example/daily.json", "file:///etc/passwd", ""},
        {"a local feed may", "file:///srv/Cat/daily.json", "thumbs/c.png", "file:///srv/Cat/thumbs/c.png"},
    };
    for (const Case& c : cases) {
        std::vector<GameData> records(1);
        // The same value goes into all four fields, so a field that Resolve passed over would fail
        // by itself.
        records[0].thumbUrl = records[0].mapUrl = records[0].imageUrl = records[0].childUrl = c.value;
        FeedAddresses::Resolve(records, c.feed);
        for (const std::string* a :
             {&records[0].thumbUrl, &records[0].mapUrl, &records[0].imageUrl, &records[0].childUrl})
            EXPECT_EQ(*a, c.expected) << c.caption;
        std::vector<PageItem> pages(1);
        pages[0].ThumbUrl = pages[0].MapUrl = pages[0].ImageUrl = pages[0].RequestUrl = c.value;
        FeedAddresses::Resolve(pages, c.feed);
        for (const std::string* a : {&pages[0].ThumbUrl, &pages[0].MapUrl, &pages[0].ImageUrl, &pages[0].RequestUrl})
            EXPECT_EQ(*a, c.expected) << c.caption << " (page)";
    }
}

TEST(FeedAddressesTest, CategoryAddressIsLoweredAsWrittenThenResolved) {
    std::vector<Category> categories(2);
    categories[0].requestUrl = "Lists/Sea.JSON";
    categories[1].requestUrl = "HTTP://CDN.example/Other/Sky.json";
    // Lowering after joining would turn /home/Ann/My%20Catalogue/ into another folder wherever
    // file names are case-sensitive.
    FeedAddresses::Resolve(categories, "file:///home/Ann/My%20Catalogue/categories.json");
    // The folder keeps its capitals: only the reference the feed wrote is lowered.
    EXPECT_EQ(categories[0].requestUrl, "file:///home/Ann/My%20Catalogue/lists/sea.json");
    // An absolute reference is lowered whole, host and path included, and takes nothing from the
    // feed's address.
    EXPECT_EQ(categories[1].requestUrl, "http://cdn.example/other/sky.json");
}

// A list from the network may not point into local files; one read from a file may.
TEST(FeedAddressesTest, ListsFromTheNetworkKeepOnlyWebAddresses) {
    GameData g;
    g.thumbUrl = "file:///etc/passwd";
    g.imageUrl = "https://cdn.example/banner.png";
    g.mapUrl = "ftp://cdn.example/map.svg";
    g.childUrl = "http://cdn.example/pack.json";
    std::vector<GameData> remote = {g}, local = {g};
    FeedAddresses::ConfineAddresses(remote, "https://cdn.example/list.json");
    EXPECT_EQ(remote[0].thumbUrl, "");
    EXPECT_EQ(remote[0].imageUrl, g.imageUrl);
    // An ftp address is neither a local file nor http(s), and it is emptied as well.
    EXPECT_EQ(remote[0].mapUrl, "");
    EXPECT_EQ(remote[0].childUrl, g.childUrl);
    FeedAddresses::ConfineAddresses(local, "file:///home/player/list.json");
    // The whole record is compared, so the ftp address has to survive in a local list too.
    EXPECT_EQ(local[0], g);
}

// A folder catalogue's feeds may name its own files only: a list reaches the catalogue's thumbnails
// through "..", but nothing leads out to the device's other files, however the steps are written. A
// feed outside the catalogue keeps to its own folder.
TEST(FeedAddressesTest, ALocalFeedNamesOnlyFilesOfItsCatalogue) {
    std::string error;
    // The base must be set before resolving: from /srv/Cat/lists/, "../thumbs/a.png" leaves the
    // feed's own folder and is allowed only because it stays under /srv/Cat/. The escaped case
    // climbs two steps to /srv/secret, outside it.
    ASSERT_TRUE(CatalogueBase::Set("file:///srv/Cat/", error)) << error;
    const struct {
        const char* caption;
        std::string feed, value, expected;
    } cases[] = {
        {"a thumbnail of the catalogue", "file:///srv/Cat/lists/sea.json", "../thumbs/a.png",
         "file:///srv/Cat/thumbs/a.png"},
        {"out of the catalogue", "file:///srv/Cat/lists/sea.json", "../../../etc/passwd", ""},
        {"out, with escaped dots", "file:///srv/Cat/lists/sea.json", "%2e%2e/%2e%2e/secret", ""},
        {"an absolute file elsewhere", "file:///srv/Cat/daily.json", "file:///home/ann/.ssh/id_rsa", ""},
        {"the web stays", "file:///srv/Cat/daily.json", "https://cdn.example/b.png", "https://cdn.example/b.png"},
        {"a feed of its own folder", "file:///tmp/feed/list.json", "pictures/c.svg", "file:///tmp/feed/pictures/c.svg"},
        {"and no higher", "file:///tmp/feed/list.json", "../other/c.svg", ""},
    };
    for (const auto& c : cases) {
        std::vector<GameData> records(1);
        records[0].thumbUrl = c.value;
        FeedAddresses::Resolve(records, c.feed);
        EXPECT_EQ(records[0].thumbUrl, c.expected) << c.caption;
        std::vector<PageItem> pages(1);
        pages[0].ThumbUrl = c.value;
        FeedAddresses::Resolve(pages, c.feed);
        EXPECT_EQ(pages[0].ThumbUrl, c.expected) << c.caption << " (page)";
    }
    // The loop uses EXPECT, so a failing case still reaches this reset and later tests do not
    // inherit the base.
    CatalogueBase::Reset();
}

}  // namespace
