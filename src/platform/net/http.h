#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/http_validators.h"
#include "platform/runtime/task.h"

// One HTTP GET. Awaited by a task: `auto request = Http::Get(url); co_await *request;` and then
// read its result. Transfers run on libcurl's multi interface, polled once a frame: nothing blocks.
class HttpRequest {
public:
    // What the body is for, which sets how large it may be: a catalogue feed, an image (thumbnail,
    // banner, card), or a picture's SVG document.
    enum class Body { Feed, Image, Picture };
    static constexpr size_t MAX_FEED_BYTES = 4u << 20;
    static constexpr size_t MAX_IMAGE_BYTES = 4u << 20;
    // The import builds at most 65,534 vertices; the demo's pictures that come near it take 1.6 MB.
    static constexpr size_t MAX_PICTURE_BYTES = 8u << 20;
    static size_t BodyLimit(Body body);

    struct Options {
        long connectTimeoutSeconds = 15;
        long totalTimeoutSeconds = 60;
        Body body = Body::Feed;   // a request that does not say is held to the strictest limit
        size_t maxBodyBytes = 0;  // 0: the limit of `body`
        // Of a copy the caller keeps: a 304 then sets `notModified` and leaves the body empty.
        HttpValidators validators;
        // A file that keeps this address's last answer, its validators beside it (KeptCopy): they
        // are sent, a 304 fills the body from the file, and a new answer replaces both.
        std::string keepIn;
    };

    std::string url;
    bool done = false;
    // A failure to talk to the server at all: refused, unresolved, timed out, reset, too large.
    bool isNetworkError = false;
    // The server answered with a status of 400 or more.
    bool isHttpError = false;
    long statusCode = 0;
    std::string error;  // why, for either failure
    std::vector<uint8_t> body;
    // A 304 to the validators sent: the copy kept is current (neither failure is set).
    bool notModified = false;
    // Of this answer (the copy's, after a 304).
    HttpValidators validators;
    // Headers and body as they came over the network (the body before it was decompressed).
    size_t wireBytes = 0;

    std::string text() const { return std::string(body.begin(), body.end()); }

    // `co_await *request` inside a task.
    UntilAwaiter operator co_await() const {
        return UntilAwaiter{[](const void* r) { return static_cast<const HttpRequest*>(r)->done; }, this};
    }

    ~HttpRequest();

    // A file:// read, done on a worker thread: a file may be slow or never end (a named pipe).
    struct FileRead {
        std::vector<uint8_t> body;
        // A 304 to the validators sent: the copy kept is current (neither failure is set).
        bool notModified = false;
        // Of this answer (the copy's, after a 304).
        HttpValidators validators;
        // Headers and body as they came over the network (the body before it was decompressed).
        size_t wireBytes = 0;
        std::string error;  // empty when read
    };

private:
    friend class Http;
    friend struct BodySink;
    Options options;
    void* easy = nullptr;  // CURL*
    bool tooLarge = false;
    bool conditional = false;
    void* requestHeaders = nullptr;  // curl_slist*
    std::future<FileRead> fileRead;
};

class Http {
public:
    // Starts a GET (http, https or file addresses; TLS verification on). A file address is read off
    // the main thread, and only when it names a regular file within the body's limit. A gzip answer
    // is taken and decompressed; the limit holds for what it decompresses to.
    static std::shared_ptr<HttpRequest> Get(const std::string& url, HttpRequest::Options options = {});
    // Moves every transfer on; the frame loop calls it once a frame, before the task phase.
    static void Poll();
    // Requests still in flight.
    static size_t Pending();
    // False when no network interface other than loopback is up.
    static bool InternetReachable();
    // Ends every transfer (a fresh engine).
    static void AbortAll();
    // Waits up to `milliseconds` for a transfer to have something to do (for a loop without frames).
    static void Wait(int milliseconds);
    // Ends one transfer now: the request is done, as a network error, with nothing in its body.
    static void Cancel(HttpRequest& request);

private:
    static void FinishTransfer(HttpRequest& request, int code);
};
