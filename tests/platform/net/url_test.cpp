/*
 * Checks the address functions of Url with tables of inputs and exact expected results. Resolve
 * joins a reference to a base, FromPath and EncodeSegment turn names into address text, and ToPath
 * and FileInside go the other way, from an address to a path and its place relative to a folder.
 * The functions are called without any set-up or shared state, so the cases do not depend on their
 * order.
 */
#include "platform/net/url.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The reference resolutions of RFC 3986 (section 5.4), plus the catalogue's own shapes.
TEST(UrlTest, ResolvesReferencesAsABrowserDoes) {
    // The last segment `d;p` and the query give way to a relative path, while an empty reference
    // keeps both. Steps above the root are dropped: from /b/c/, `../../../g` leaves c, then b,
    // then stays at the root and gives /g.
    const std::string base = "http://a/b/c/d;p?q";
    const struct {
        const char* reference;
        const char* expected;
    } cases[] = {
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {";x", "http://a/b/c/;x"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
    };
    for (const auto& c : cases) EXPECT_EQ(Url::Resolve(base, c.reference), c.expected) << c.reference;

    // `sea.json` is dropped as the last segment, then `..` leaves `categories`, so the result lies
    // under /srv/cat.
    EXPECT_EQ(Url::Resolve("file:///srv/cat/categories/sea.json", "../pictures/sea/bay-1.svg"),
              "file:///srv/cat/pictures/sea/bay-1.svg");
    EXPECT_EQ(Url::Resolve("http://127.0.0.1:8080/cat/", "categories.json"),
              "http://127.0.0.1:8080/cat/categories.json");
    // A base without a path still gets a slash between the host and the reference.
    EXPECT_EQ(Url::Resolve("http://127.0.0.1:8080", "top_pages.json"), "http://127.0.0.1:8080/top_pages.json");
    EXPECT_EQ(Url::Resolve("http://h/cat/", "https://cdn/x.png"), "https://cdn/x.png");
}

TEST(UrlTest, PathsAndSegmentsCannotReadAsSyntax) {
    // Slashes stay as separators here, unlike in EncodeSegment, where a slash belongs to the name
    // and becomes %2F.
    EXPECT_EQ(Url::FromPath("/tmp/a b/c#d?.json"), "file:///tmp/a%20b/c%23d%3F.json");
    EXPECT_EQ(Url::Scheme("HTTPS://x/"), "https");
    EXPECT_EQ(Url::Scheme("categories/sea.json"), "");
    // A single letter before the colon counts as a scheme too.
    EXPECT_EQ(Url::Scheme("c:d/x"), "c");
    // The names `.` and `..` give an empty result because escaping cannot help: an escaped dot
    // still reads as a dot step. `../x` can be kept, since with its slash escaped it is one
    // ordinary segment. A caller has to treat the empty result as no usable name.
    const struct {
        const char* name;
        const char* segment;
    } cases[] = {
        {"winter-gift", "winter-gift"},
        {"a/b", "a%2Fb"},
        {"../x", "..%2Fx"},
        {"x?y", "x%3Fy"},
        {"x#y", "x%23y"},
        {"50%", "50%25"},
        {"a\nb", "a%0Ab"},
        {"a\\b", "a%5Cb"},
        {"..", ""},
        {".", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Url::EncodeSegment(c.name), c.segment) << c.name;
}

// A file address as the path it names, escapes decoded and dot steps taken however they are
// written; and whether it lies inside a folder.
TEST(UrlTest, FileAddressesAsPathsAndWhatLiesInsideAFolder) {
    // Escapes are decoded before dot steps are taken: in /srv/cat/%2e%2e/%2E%2E/etc/passwd the two
    // steps leave cat and srv, giving /etc/passwd. A fragment is dropped, but a query, another
    // host, a zero byte or a broken escape gives no path at all.
    const struct {
        std::string address;
        std::optional<std::string> path;
    } paths[] = {
        {"file:///srv/My%20Cat/lists/a.json", "/srv/My Cat/lists/a.json"},
        {"file://localhost/srv/a.json", "/srv/a.json"},
        {"file:///srv/cat/%2e%2e/%2E%2E/etc/passwd", "/etc/passwd"},
        {"file:///srv/a.json#top", "/srv/a.json"},
        {"file://other-host/srv/a.json", std::nullopt},
        {"file:///srv/a.json?x=1", std::nullopt},
        {"file:///srv/a%00.json", std::nullopt},
        {"file:///srv/a%zz.json", std::nullopt},
        {"https://cdn.example/a.json", std::nullopt},
    };
    for (const auto& c : paths) EXPECT_EQ(Url::ToPath(c.address), c.path) << c.address;

    const std::string folder = "file:///srv/cat/";
    // The comparison goes by whole segments of the decoded path: `catalogue` merely begins like
    // `cat`, and `..hidden` is a plain name. The folder itself does not count as inside.
    const struct {
        std::string address;
        bool inside;
    } inside[] = {
        {"file:///srv/cat/thumbs/a.png", true},
        {"file:///srv/cat/..hidden", true},
        {"file:///srv/cat/", false},
        {"file:///srv/catalogue/a.png", false},
        {"file:///srv/cat/%2e%2e/secret", false},
        {"file:///etc/passwd", false},
        {"https://cdn.example/srv/cat/a.png", false},
    };
    for (const auto& c : inside) EXPECT_EQ(Url::FileInside(c.address, folder), c.inside) << c.address;
    // The folder means the same without its closing slash.
    EXPECT_TRUE(Url::FileInside("file:///srv/cat/a.png", "file:///srv/cat"));
}

}  // namespace
