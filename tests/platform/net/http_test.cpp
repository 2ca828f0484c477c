/*
 * Runs a real HTTP server on the loopback interface and checks what the Http client reports for
 * good answers, HTTP errors, transport failures, size limits, cancellation and file addresses.
 * Requests are started first and then make progress while StepUntilDone steps engine frames, so a
 * test reads the results only after that loop. The server is shared by the whole suite and answers
 * on its own threads; the engine is a singleton that the fixture resets around each test. Fetcher
 * and Fetch cover the coroutine side, where a task awaits a request and records that it went on.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <sys/stat.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/net/http.h"
#include "platform/runtime/engine.h"
#include "platform/scene/scene.h"
#include "temp_folder.h"

namespace {

using namespace std::chrono_literals;

// A real server on 127.0.0.1 with the faults the client must survive.
class LocalServer {
public:
    LocalServer() {
        server.Get("/ok", [](const httplib::Request&, httplib::Response& r) { r.set_content("hello", "text/plain"); });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& r) {
            r.status = 404;
            r.set_content("no such picture", "text/plain");
        });
        // The 2.5 s sleep outlasts the 1 s total time-out used against it, and a request that is
        // to be cancelled is still open when the cancel comes.
        server.Get("/stall", [](const httplib::Request&, httplib::Response& r) {
            std::this_thread::sleep_for(2500ms);
            r.set_content("late", "text/plain");
        });
        server.Get("/big", [](const httplib::Request&, httplib::Response& r) {
            // 2 MiB, twice the 1 MiB limit that the failure test sets for this address.
            r.set_content(std::string(2u << 20, 'b'), "application/octet-stream");
        });
        // n bytes, with their length announced, or (chunked=1) without it.
        server.Get("/sized", [](const httplib::Request& q, httplib::Response& r) {
            const size_t n = std::stoul(q.get_param_value("n"));
            // set_content knows the size, so the client is told the length before the body comes.
            if (q.get_param_value("chunked") != "1") return r.set_content(std::string(n, 's'), "text/plain");
            r.set_chunked_content_provider("text/plain",
                                           [n, sent = size_t(0)](size_t, httplib::DataSink& sink) mutable {
                                               // Sends at most 64 KiB per call; `sent` lives in the
                                               // mutable lambda and so carries over between calls.
                                               // For n = 150000 the parts are 65536, 65536 and
                                               // 18928 bytes.
                                               const std::string part(std::min<size_t>(n - sent, 64 * 1024), 's');
                                               sent += part.size();
                                               if (!part.empty()) sink.write(part.data(), part.size());
                                               // Without done() a chunked answer has no end and the
                                               // provider would be called again. With n = 0 the
                                               // first call writes nothing and ends here.
                                               if (sent == n) sink.done();
                                               return true;
                                           });
        });
        server.Get("/reset", [](const httplib::Request&, httplib::Response& r) {
            // Promises 100,000 bytes, sends 1,000, then drops the connection.
            r.set_content_provider(100000, "application/octet-stream",
                                   [](size_t offset, size_t, httplib::DataSink& sink) {
                                       // The second call comes with offset 1000, and returning
                                       // false makes the server give up the connection. The status
                                       // line has gone out by then, which is why the client is
                                       // expected to report status 200 together with a network
                                       // error.
                                       if (offset > 0) return false;
                                       const std::string part(1000, 'r');
                                       sink.write(part.data(), part.size());
                                       return true;
                                   });
        });
        server.Get("/slow", [](const httplib::Request& q, httplib::Response& r) {
            // Long enough that a request is still under way after a single frame, which the tests
            // of pending requests rely on.
            std::this_thread::sleep_for(200ms);
            r.set_content("slow " + q.get_param_value("n"), "text/plain");
        });
        // One request per connection: a kept-alive connection would hold one of the server's threads.
        server.set_keep_alive_max_count(1);
        // Binding comes before the thread starts, so the port is known to Url() and a free one is
        // picked by the system instead of a fixed number that might be taken.
        port = server.bind_to_any_port("127.0.0.1");
        // listen_after_bind blocks until the server is stopped, so it needs a thread of its own.
        // The constructor then waits until the server runs, so that no test connects too early.
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~LocalServer() {
        // Stopping must come before the join: it makes listen_after_bind return, and without it
        // the join would wait for ever.
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

private:
    httplib::Server server;
    std::thread thread;
    int port = 0;
};

class HttpTest : public ::testing::Test {
protected:
    // One server for all tests of the suite, created before the first and deleted after the last;
    // it holds no state that a test changes.
    static inline LocalServer* server = nullptr;
    static void SetUpTestSuite() { server = new LocalServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override { Engine::Instance().Reset(); }
    void TearDown() override { Engine::Instance().Reset(); }

    // Steps frames until every request is done (at most 15 s of wall time); returns the frame count.
    static long long StepUntilDone(const std::vector<std::shared_ptr<HttpRequest>>& requests) {
        // Wall time and not frame time, because the network runs in real time while each step
        // advances the engine by a fixed 0.016. Passing the deadline is not reported here, so
        // callers must check `done` or the results themselves.
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        while (std::chrono::steady_clock::now() < deadline) {
            Engine::Instance().Step(0.016);
            // Tested after the step, so at least one frame is run, even for an empty list.
            if (std::all_of(requests.begin(), requests.end(), [](const auto& r) { return r->done; })) break;
            std::this_thread::sleep_for(2ms);
        }
        return Engine::Instance().frameCount();
    }
};

struct Outcome {
    bool resumed = false;
};

// The request is taken by value, so the coroutine frame keeps it alive while suspended. `outcome`
// is a bare pointer and must outlive the task; Fetcher meets this by owning both the outcome and
// the coroutine that writes to it.
Task Fetch(std::shared_ptr<HttpRequest> request, Outcome* outcome) {
    co_await *request;
    outcome->resumed = true;
}

class Fetcher : public Component {
public:
    std::shared_ptr<HttpRequest> request;
    Outcome outcome;
    explicit Fetcher(std::shared_ptr<HttpRequest> r) : request(std::move(r)) {}
    void Start() override { StartCoroutine(Fetch(request, &outcome)); }
};

TEST_F(HttpTest, ATaskAwaitsItsRequest) {
    auto request = Http::Get(server->Url("/ok"));
    Fetcher* fetcher = Scene::Current().CreateObject("f")->AddComponent<Fetcher>(request);
    StepUntilDone({request});
    // The loop above stops in the very frame that finds the request done; one more frame gives the
    // waiting task its chance to go on.
    Engine::Instance().Step(0.016);
    EXPECT_TRUE(fetcher->outcome.resumed);
    EXPECT_FALSE(request->isNetworkError);
    EXPECT_FALSE(request->isHttpError);
    EXPECT_EQ(request->statusCode, 200);
    EXPECT_EQ(request->text(), "hello");
}

// A network error means that no complete, acceptable answer arrived, an HTTP error that the server
// answered with an error status. Each case must set exactly the flag it names and also give a
// reason in `error`.
TEST_F(HttpTest, FailuresAreToldApart) {
    HttpRequest::Options quick;
    quick.connectTimeoutSeconds = 3;
    quick.totalTimeoutSeconds = 1;
    HttpRequest::Options small;
    small.maxBodyBytes = 1u << 20;
    struct Case {
        std::shared_ptr<HttpRequest> request;
        bool network, http;
        // 0 means that the status is not checked, for the cases where no answer came.
        long status;
    };
    std::vector<Case> cases = {
        {Http::Get(server->Url("/missing")), false, true, 404},
        {Http::Get("http://127.0.0.1:9/"), true, false, 0},                  // refused
        {Http::Get("http://no-such-host.invalid/", quick), true, false, 0},  // does not resolve
        {Http::Get(server->Url("/stall"), quick), true, false, 0},           // past the time-out
        {Http::Get(server->Url("/big"), small), true, false, 200},           // over the size limit
        {Http::Get(server->Url("/reset")), true, false, 200},                // reset mid-body
    };
    std::vector<std::shared_ptr<HttpRequest>> all;
    for (const Case& c : cases) all.push_back(c.request);
    StepUntilDone(all);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request->url);
        ASSERT_TRUE(c.request->done);
        EXPECT_EQ(c.request->isNetworkError, c.network) << c.request->error;
        EXPECT_EQ(c.request->isHttpError, c.http) << c.request->error;
        if (c.status) {
            EXPECT_EQ(c.request->statusCode, c.status);
        }
        EXPECT_FALSE(c.request->error.empty());
    }
    EXPECT_EQ(cases[0].request->text(), "no such picture");  // an error status still has its body
    // The part received before the limit was passed is dropped, although the status is already
    // known to be 200.
    EXPECT_TRUE(cases[4].request->body.empty());
}

// Each kind of download has its own limit: feeds and images a few MiB, a picture's SVG more. A body
// past it fails like a network failure, whether the server announced its length or not.
TEST_F(HttpTest, BodyLimitsByWhatTheBodyIsFor) {
    using Body = HttpRequest::Body;
    struct Case {
        // With no value the request goes through Http::Get without options, which must apply the
        // feed limit.
        std::optional<Body> body;  // none: the caller does not say
        size_t bytes;
        bool chunked;
        bool refused;
    };
    const size_t feed = HttpRequest::MAX_FEED_BYTES, image = HttpRequest::MAX_IMAGE_BYTES,
                 picture = HttpRequest::MAX_PICTURE_BYTES;
    EXPECT_LE(feed, 8u << 20);
    EXPECT_LE(image, 8u << 20);
    EXPECT_GE(picture, 4u << 20);  // the biggest pictures the import builds, written verbosely
    // The limits are inclusive: exactly the limit passes and one byte more is refused. A picture
    // of feed + 1 bytes must pass, which shows that the kind really selects the limit.
    const Case cases[] = {
        {std::nullopt, feed, false, false},       {std::nullopt, feed + 1, false, true},
        {std::nullopt, feed + 1, true, true},     {Body::Feed, feed + 1, false, true},
        {Body::Image, image, true, false},        {Body::Image, image + 1, false, true},
        {Body::Image, image + 1, true, true},     {Body::Picture, feed + 1, false, false},
        {Body::Picture, picture, true, false},    {Body::Picture, picture + 1, false, true},
        {Body::Picture, picture + 1, true, true},
    };
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (const Case& c : cases) {
        const std::string url = server->Url("/sized?n=" + std::to_string(c.bytes) + (c.chunked ? "&chunked=1" : ""));
        HttpRequest::Options options;
        if (c.body) options.body = *c.body;
        requests.push_back(c.body ? Http::Get(url, options) : Http::Get(url));
    }
    StepUntilDone(requests);
    for (size_t i = 0; i < requests.size(); ++i) {
        // The kind is added because several cases share one address, such as the three that ask
        // for feed + 1 bytes with an announced length.
        SCOPED_TRACE(requests[i]->url + (cases[i].body ? " kind " + std::to_string(int(*cases[i].body)) : ""));
        ASSERT_TRUE(requests[i]->done);
        EXPECT_EQ(requests[i]->isNetworkError, cases[i].refused) << requests[i]->error;
        EXPECT_EQ(requests[i]->body.size(), cases[i].refused ? 0 : cases[i].bytes);
        if (cases[i].refused) {
            EXPECT_NE(requests[i]->error.find("larger than"), std::string::npos) << requests[i]->error;
        }
    }
}

TEST_F(HttpTest, FiftyRequestsInFlightWhileFramesStep) {
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (int i = 0; i < 50; ++i) requests.push_back(Http::Get(server->Url("/slow?n=" + std::to_string(i))));
    Engine::Instance().Step(0.016);
    // Each answer takes at least 200 ms, so after one step requests must still be open.
    EXPECT_GT(Http::Pending(), 0u);  // the frame did not wait for them
    const long long frames = StepUntilDone(requests);
    EXPECT_GT(frames, 5);
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(requests[i]->done);
        // The number sent in the query comes back in the body, so answers handed to the wrong
        // request would show.
        EXPECT_EQ(requests[i]->text(), "slow " + std::to_string(i)) << requests[i]->error;
    }
}

TEST_F(HttpTest, ACancelledRequestEndsAtOnceAndLeavesTheOthers) {
    auto stalled = Http::Get(server->Url("/stall"));
    auto other = Http::Get(server->Url("/slow?n=1"));
    Fetcher* fetcher = Scene::Current().CreateObject("f")->AddComponent<Fetcher>(stalled);
    // Lets the component start, so that its task is already waiting when the request is cancelled.
    Engine::Instance().Step(0.016);
    ASSERT_FALSE(stalled->done);
    Http::Cancel(*stalled);
    // Cancel must finish the request itself; no frame has been stepped since the call.
    EXPECT_TRUE(stalled->done);
    EXPECT_TRUE(stalled->isNetworkError);
    EXPECT_EQ(stalled->error, "cancelled");
    EXPECT_TRUE(stalled->body.empty());
    // The cancelled request no longer counts, and the other one is untouched and still open.
    EXPECT_EQ(Http::Pending(), 1u);
    Engine::Instance().Step(0.016);
    EXPECT_TRUE(fetcher->outcome.resumed) << "its task goes on";
    StepUntilDone({other});
    EXPECT_EQ(other->text(), "slow 1");
    // Cancelling a finished request changes nothing.
    Http::Cancel(*other);
    EXPECT_FALSE(other->isNetworkError);
    EXPECT_EQ(other->text(), "slow 1");
}

TEST_F(HttpTest, FileAddresses) {
    TempFolder folder;
    const auto path = folder.Write("feed.json", "{\"dataList\":[]}");
    // The absolute path supplies the third slash. It is joined unescaped, so the folder's name
    // must hold no character with a meaning in an address.
    auto request = Http::Get("file://" + path.string());
    auto missing = Http::Get("file://" + (folder.path / "none.json").string());
    StepUntilDone({request, missing});
    EXPECT_EQ(request->text(), "{\"dataList\":[]}");
    EXPECT_FALSE(request->isNetworkError);
    EXPECT_TRUE(missing->isNetworkError);
}

// A catalogue folder can hold anything: a named pipe nobody writes to (it would hold a read for
// ever), a folder, a device, a file past the limit. Each fails at once, without holding up the frame
// or the regular file asked for beside them; only a regular file is read.
TEST_F(HttpTest, FileAddressesReadOnlyRegularFilesAndNeverBlock) {
    TempFolder folder;
    const auto pipe = folder.path / "thumb.png";
    // Opening a pipe for reading normally blocks until a writer opens it, so a plain open would
    // hang here.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const auto good = folder.Write("feed.json", "{}");
    // One byte past the feed limit, which applies since the request names no kind of body.
    const auto big = folder.Write("big.json", std::string(HttpRequest::MAX_FEED_BYTES + 1, ' '));
    struct Case {
        const char* caption;
        std::string path;
        const char* error;  // part of the reason, or null for a read
    };
    const Case cases[] = {
        {"a named pipe", pipe.string(), "not a regular file"},
        {"a folder", folder.path.string(), "not a regular file"},
        {"a device", "/dev/zero", "not a regular file"},
        {"past the limit", big.string(), "larger than"},
        {"a regular file", good.string(), nullptr},
    };
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (const Case& c : cases) requests.push_back(Http::Get("file://" + c.path));
    const auto started = std::chrono::steady_clock::now();
    StepUntilDone(requests);
    // Well below the 15 s after which StepUntilDone gives up, so a request that never ends cannot
    // pass.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(cases[i].caption);
        ASSERT_TRUE(requests[i]->done);
        if (cases[i].error) {
            EXPECT_TRUE(requests[i]->isNetworkError);
            EXPECT_NE(requests[i]->error.find(cases[i].error), std::string::npos) << requests[i]->error;
            EXPECT_TRUE(requests[i]->body.empty());
        } else {
            EXPECT_FALSE(requests[i]->isNetworkError) << requests[i]->error;
            EXPECT_EQ(requests[i]->text(), "{}");
        }
    }
}

}  // namespace
