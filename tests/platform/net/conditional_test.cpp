// Conditional requests and compressed answers against the system's nginx with our configuration,
// and the kept copies they answer with.
#include <gtest/gtest.h>
#include <zlib.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "nginx_server.h"
#include "platform/core/file_system.h"
#include "platform/net/http.h"
#include "platform/net/kept_copy.h"
#include "platform/runtime/engine.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Gzip(const std::string& text) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, text.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// When and where a file was written: a rewrite (even of the same bytes) changes it.
std::pair<long long, ino_t> Written(const fs::path& file) {
    struct stat s {};
    if (stat(file.c_str(), &s) != 0) return {-1, 0};
    return {s.st_mtim.tv_sec * 1000000000LL + s.st_mtim.tv_nsec, s.st_ino};
}

std::string Bytes(const std::vector<uint8_t>& body) { return std::string(body.begin(), body.end()); }

class ConditionalTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (NginxServer::Binary().empty()) GTEST_SKIP() << "nginx is not installed (./x setup installs it)";
        Engine::Instance().Reset();
        fs::create_directories(site.path / "site");
        fs::create_directories(site.path / "kept");
    }
    void TearDown() override { Engine::Instance().Reset(); }

    void Serve(const std::function<void(std::string&)>& edit = {}) {
        nginx = std::make_unique<NginxServer>(site.path / "site", edit);
        ASSERT_TRUE(nginx->Running()) << nginx->ErrorLog();
    }
    void Put(const std::string& name, const std::string& bytes) const {
        std::ofstream(site.path / "site" / name, std::ios::binary) << bytes;
    }
    std::string Kept(const std::string& name) const { return (site.path / "kept" / name).string(); }

    std::shared_ptr<HttpRequest> Fetch(const std::string& path, HttpRequest::Options options = {}) const {
        auto request = Http::Get(nginx->Base() + path, options);
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        while (!request->done && std::chrono::steady_clock::now() < deadline) {
            Engine::Instance().Step(0.016);
            std::this_thread::sleep_for(1ms);
        }
        return request;
    }
    int LastStatus() const {
        const auto log = nginx->Log();
        return log.empty() ? 0 : log.back().status;
    }

    TempFolder site;
    std::unique_ptr<NginxServer> nginx;
};

// A feed (sent compressed) and a thumbnail (sent as it is): kept, asked for again with validators,
// a 304 answered from the copy without a write, and a changed file fetched whole and kept instead.
TEST_F(ConditionalTest, AKeptCopyIsAskedForWithItsValidatorsAndA304LeavesItAlone) {
    std::string feed = "{\"dataList\":[";
    for (int i = 0; i < 400; ++i) feed += "{\"itemID\":" + std::to_string(i) + ",\"thumbUrl\":\"../thumbs/a.png\"},";
    feed += "{}]}";
    std::string thumb(30000, '\0');
    for (size_t i = 0; i < thumb.size(); ++i) thumb[i] = static_cast<char>((i * 7919) % 251);
    Put("feed.json", feed);
    Put("thumb.png", thumb);
    Serve();
    struct Case {
        const char* path;
        HttpRequest::Body body;
        std::string bytes;
        bool compressed;
    };
    const Case cases[] = {{"feed.json", HttpRequest::Body::Feed, feed, true},
                          {"thumb.png", HttpRequest::Body::Image, thumb, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HttpRequest::Options options;
        options.body = c.body;
        options.keepIn = Kept(c.path);
        const auto first = Fetch(c.path, options);
        ASSERT_TRUE(first->done);
        EXPECT_EQ(first->statusCode, 200) << first->error;
        EXPECT_FALSE(first->notModified);
        EXPECT_EQ(Bytes(first->body), c.bytes);
        EXPECT_FALSE(first->validators.etag.empty());
        EXPECT_FALSE(first->validators.lastModified.empty());
        if (c.compressed) {
            EXPECT_LT(first->wireBytes, c.bytes.size() / 3) << "came compressed";
        }
        EXPECT_EQ(FileSystem::ReadAllBytes(options.keepIn), first->body);
        const auto copyWritten = Written(options.keepIn);
        const auto sideWritten = Written(options.keepIn + KeptCopy::SUFFIX);

        const auto again = Fetch(c.path, options);
        EXPECT_EQ(again->statusCode, 304);
        EXPECT_TRUE(again->notModified);
        EXPECT_FALSE(again->isNetworkError || again->isHttpError) << again->error;
        EXPECT_EQ(Bytes(again->body), c.bytes) << "answered from the copy";
        EXPECT_LT(again->wireBytes, 600u) << "headers only";
        EXPECT_EQ(LastStatus(), 304);
        EXPECT_EQ(Written(options.keepIn), copyWritten) << "the copy is not written again";
        EXPECT_EQ(Written(options.keepIn + KeptCopy::SUFFIX), sideWritten);

        // Another size, so that the ETag changes even within the same second.
        const std::string changed = c.bytes + " ";
        Put(c.path, changed);
        const auto fresh = Fetch(c.path, options);
        EXPECT_EQ(fresh->statusCode, 200);
        EXPECT_FALSE(fresh->notModified);
        EXPECT_EQ(Bytes(fresh->body), changed);
        EXPECT_EQ(Bytes(FileSystem::ReadAllBytes(options.keepIn)), changed);
        EXPECT_EQ(KeptCopy::Validators(options.keepIn, first->url).etag, fresh->validators.etag);
        EXPECT_NE(fresh->validators.etag, first->validators.etag);
    }
}

// A small compressed answer that inflates past its kind's limit is refused as a large one is,
// and nothing of it is kept; one that stays within passes.
TEST_F(ConditionalTest, ACompressedBodyIsHeldToTheLimitOnceDecompressed) {
    using Body = HttpRequest::Body;
    struct Case {
        Body body;
        size_t decoded;
        bool refused;
    };
    const Case cases[] = {
        {Body::Feed, HttpRequest::MAX_FEED_BYTES, false},
        {Body::Feed, HttpRequest::MAX_FEED_BYTES + 1, true},
        {Body::Feed, 64 * HttpRequest::MAX_FEED_BYTES, true},
        {Body::Picture, HttpRequest::MAX_FEED_BYTES + 1, false},
        {Body::Picture, HttpRequest::MAX_PICTURE_BYTES + 1, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Only NAME.gz: the server sends it, compressed, for NAME.
        const std::string packed = Gzip("[" + std::string(cases[i].decoded - 2, ' ') + "]");
        ASSERT_LT(packed.size(), 300000u);
        Put("bomb-" + std::to_string(i) + ".json.gz", packed);
    }
    Serve();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i) + ": " + std::to_string(c.decoded) + " bytes decoded");
        HttpRequest::Options options;
        options.body = c.body;
        options.keepIn = Kept("bomb-" + std::to_string(i));
        const auto request = Fetch("bomb-" + std::to_string(i) + ".json", options);
        ASSERT_TRUE(request->done);
        EXPECT_EQ(request->isNetworkError, c.refused) << request->error;
        EXPECT_EQ(request->body.size(), c.refused ? 0 : c.decoded);
        EXPECT_LT(request->wireBytes, 300000u);
        EXPECT_EQ(FileSystem::Exists(options.keepIn), !c.refused);
        if (c.refused) {
            EXPECT_NE(request->error.find("larger than"), std::string::npos) << request->error;
        }
    }
}

// A server that sends no ETag and does not look at If-Modified-Since answers in full every time:
// each answer is taken, and the copy follows it.
TEST_F(ConditionalTest, AServerThatIgnoresConditionsStillWorks) {
    Put("feed.json", "{\"dataList\":[]}");
    Serve([](std::string& conf) {
        conf.replace(conf.find("etag on;"), 8, "etag off;");
        conf.replace(conf.find("if_modified_since exact;"), 24, "if_modified_since off;");
    });
    HttpRequest::Options options;
    options.keepIn = Kept("feed");
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit));
        const auto request = Fetch("feed.json", options);
        EXPECT_EQ(request->statusCode, 200);
        EXPECT_FALSE(request->notModified || request->isNetworkError || request->isHttpError) << request->error;
        EXPECT_EQ(request->text(), "{\"dataList\":[]}");
        EXPECT_TRUE(request->validators.etag.empty());
        EXPECT_EQ(LastStatus(), 200);
    }
    EXPECT_EQ(FileSystem::ReadAllText(options.keepIn), "{\"dataList\":[]}");
    EXPECT_FALSE(KeptCopy::Validators(options.keepIn, nginx->Base() + "feed.json").lastModified.empty())
        << "asked with the date it sent, which it ignores";
}

// What a side file gives, by what it holds and what is beside it.
TEST(KeptCopyTest, ValidatorsAreTheAddresssAndSendableOnly) {
    TempFolder folder;
    const std::string copy = (folder.path / "copy").string();
    const std::string address = "http://127.0.0.1/feed.json";
    const HttpValidators good{"W/\"5f-1a\"", "Fri, 25 Dec 2026 11:30:56 GMT"};
    struct Case {
        const char* caption;
        std::string side;  // empty: Store's own
        bool copyThere;
        bool given;
    };
    const Case cases[] = {
        {"as stored", "", true, true},
        {"the copy is gone", "", false, false},
        {"kept for another address", "http://127.0.0.1/other.json\n\"1\"\n\n", true, false},
        {"a line that would be a second header", address + "\n\"1\"\r\nX-Evil: 1\n\n", true, false},
        {"a line too long to be one", address + "\n\"" + std::string(5000, 'a') + "\"\n\n", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        KeptCopy::Store(copy, address, {'{', '}'}, good);
        if (!c.side.empty()) std::ofstream(copy + KeptCopy::SUFFIX, std::ios::binary) << c.side;
        if (!c.copyThere) fs::remove(copy);
        const HttpValidators v = KeptCopy::Validators(copy, address);
        EXPECT_EQ(v.etag, c.given ? good.etag : "");
        EXPECT_EQ(v.lastModified, c.given ? good.lastModified : "");
    }
    // An answer without validators is nothing to ask with: no copy is kept.
    KeptCopy::Store(copy, address, {'{', '}'}, {});
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(copy + KeptCopy::SUFFIX));
}

// A child stores copy after copy, each with validators that name its bytes, and is killed at a
// random moment: whatever it was doing, validators that are there must be the copy's own.
TEST(KeptCopyTest, AKillMidWriteNeverLeavesACopyWithAnotherAnswersValidators) {
    TempFolder folder;
    const std::string copy = (folder.path / "copy").string();
    const std::string address = "http://127.0.0.1/feed.json";
    const auto answer = [](int n) {
        return std::string(static_cast<size_t>(n % 3000 + 1), static_cast<char>('a' + n % 26));
    };
    const auto etagOf = [](const std::string& bytes) {
        return "\"" + std::to_string(bytes.size()) + bytes.substr(0, 1) + "\"";
    };
    std::mt19937 random(7);
    int checked = 0;
    for (int round = 0; round < 150; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                for (int n = round * 100000;; ++n) {
                    const std::string bytes = answer(n);
                    KeptCopy::Store(copy, address, std::vector<uint8_t>(bytes.begin(), bytes.end()),
                                    {etagOf(bytes), "Fri, 25 Dec 2026 11:30:56 GMT"});
                    // Answers come apart in time: the kill lands between two of them too.
                    usleep(2000);
                }
            } catch (...) {
            }
            _exit(3);  // never back into the test runner
        }
        usleep(static_cast<useconds_t>(random() % 20000));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        const HttpValidators v = KeptCopy::Validators(copy, address);
        if (v.empty()) continue;
        const auto bytes = FileSystem::ReadAllBytes(copy);
        ASSERT_EQ(v.etag, etagOf(std::string(bytes.begin(), bytes.end()))) << "round " << round;
        ++checked;
    }
    EXPECT_GT(checked, 30) << "too few rounds found validators to check";
}

}  // namespace
