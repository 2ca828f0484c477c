/*
 * Checks which addresses Application::OpenURL passes on, by putting a recorder in place of the
 * system opener and comparing both the returned flag and the recorded list.
 */
#include <gtest/gtest.h>

#include "platform/os/open_url.h"

namespace {

// Addresses from feeds reach the system's handler only when they are web or mail addresses.
TEST(OpenUrlTest, OnlyWebAndMailAddressesAreHandedOn) {
    auto recorder = std::make_unique<RecordingUrlOpener>();
    // Taken before the move, because the recorder is owned by Application afterwards; it must not
    // be used once the opener is reset.
    RecordingUrlOpener* record = recorder.get();
    Application::SetUrlOpener(std::move(recorder));
    const struct {
        const char* url;
        bool opened;
    } cases[] = {
        {"https://example.org/page?x=1", true},
        {"HTTP://example.org", true},
        {"mailto:support@example.org?subject=Hello", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"mailto:", false},
        {"example.org", false},
        {"", false},
        {"https://example.org/\n--flag", false},
        {"-https://example.org", false},
    };
    size_t expected = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(Application::OpenURL(c.url), c.opened) << c.url;
        if (c.opened) {
            // The count rises only for accepted addresses, so a refused one that was recorded
            // anyway breaks this check or the final one.
            ASSERT_EQ(record->opened.size(), ++expected) << c.url;
            EXPECT_EQ(record->opened.back(), c.url);
        }
    }
    EXPECT_EQ(record->opened.size(), expected);
    Application::SetUrlOpener(nullptr);
}

}  // namespace
