// Http on the browser's fetch (emscripten's fetch API over XMLHttpRequest): the page's own address
// and any server that allows it; a file address reads the program's in-memory file system.
#include <emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

#include "platform/core/file_system.h"
#include "platform/net/http.h"
#include "platform/net/url.h"

namespace {

// Owns the requests in flight: a fetch holds just a raw pointer to its request, which must live
// until the callback has run.
std::vector<std::shared_ptr<HttpRequest>>& Active() {
    static std::vector<std::shared_ptr<HttpRequest>> active;
    return active;
}

}  // namespace

// The fetch's answers, written into the request it was started for.
struct BodySink {
    static void Finish(emscripten_fetch_t* fetch, bool succeeded);
    static void Succeeded(emscripten_fetch_t* fetch) { Finish(fetch, true); }
    static void Failed(emscripten_fetch_t* fetch) { Finish(fetch, false); }
    static size_t Append(HttpRequest& request, const char* data, size_t bytes);
};

// Takes a chunk whole or not at all. With a limit of 10 and 8 bytes held, 2 more fit, while 3 set
// tooLarge and leave the body as it was.
size_t BodySink::Append(HttpRequest& request, const char* data, size_t bytes) {
    if (request.body.size() + bytes > request.options.maxBodyBytes) {
        request.tooLarge = true;
        return 0;
    }
    request.body.insert(request.body.end(), data, data + bytes);
    return bytes;
}

void BodySink::Finish(emscripten_fetch_t* fetch, bool succeeded) {
    auto* request = static_cast<HttpRequest*>(fetch->userData);
    // A cancelled or destroyed request has cleared userData, so there is nothing to write to and
    // just the fetch is closed.
    if (!request || request->done) {
        emscripten_fetch_close(fetch);
        return;
    }
    request->statusCode = fetch->status;
    if (fetch->status == 0) {
        // No answer at all: refused, unresolved, timed out, or not allowed across origins.
        request->isNetworkError = true;
        request->error = std::string("no answer from ") + request->url;
    } else {
        // Copied before the close below frees the fetch's data. An HTTP error keeps its body too,
        // unless that is too large, which is then the error reported.
        Append(*request, fetch->data, static_cast<size_t>(fetch->numBytes));
        if (request->tooLarge) {
            request->isNetworkError = true;
            request->error = "the body is larger than " + std::to_string(request->options.maxBodyBytes) + " bytes";
            request->body.clear();
        } else if (fetch->status >= 400) {
            request->isHttpError = true;
            request->error = "HTTP " + std::to_string(fetch->status);
        } else if (!succeeded) {
            request->isNetworkError = true;
            request->error = std::string("the transfer failed: ") + fetch->statusText;
        }
    }
    // Cleared so that neither Cancel nor the destructor closes this fetch a second time.
    request->easy = nullptr;
    request->done = true;
    emscripten_fetch_close(fetch);
}

HttpRequest::~HttpRequest() {
    if (easy) {
        auto* fetch = static_cast<emscripten_fetch_t*>(easy);
        // Detached first: a callback for this fetch must not reach the destroyed request.
        fetch->userData = nullptr;
        emscripten_fetch_close(fetch);
    }
}

size_t HttpRequest::BodyLimit(Body body) {
    switch (body) {
        case Body::Image: return MAX_IMAGE_BYTES;
        case Body::Picture: return MAX_PICTURE_BYTES;
        case Body::Feed: break;
    }
    return MAX_FEED_BYTES;
}

// Returns at once. A file request is already done and never joins the active list; a fetched one
// is done once its callback has run. Failures are reported in the request, not thrown.
std::shared_ptr<HttpRequest> Http::Get(const std::string& url, HttpRequest::Options options) {
    auto request = std::make_shared<HttpRequest>();
    request->url = url;
    // Zero asks for the limit of the body's kind.
    if (options.maxBodyBytes == 0) options.maxBodyBytes = HttpRequest::BodyLimit(options.body);
    request->options = options;
    if (Url::Scheme(url) == "file") {
        // The in-memory file system answers at once.
        const std::optional<std::string> path = Url::ToPath(url);
        try {
            if (!path) throw FileError(url + ": not a local file address");
            std::vector<uint8_t> bytes = FileSystem::ReadAllBytes(*path);
            if (bytes.size() > options.maxBodyBytes)
                throw FileError("the body is larger than " + std::to_string(options.maxBodyBytes) + " bytes");
            request->body = std::move(bytes);
        } catch (const FileError& e) {
            request->isNetworkError = true;
            request->error = e.what();
        }
        request->done = true;
        return request;
    }
    emscripten_fetch_attr_t attributes;
    emscripten_fetch_attr_init(&attributes);
    std::strcpy(attributes.requestMethod, "GET");
    attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    // The fetch counts in milliseconds: 30 seconds become 30000.
    attributes.timeoutMSecs = static_cast<unsigned long>(options.totalTimeoutSeconds) * 1000;
    attributes.onsuccess = BodySink::Succeeded;
    attributes.onerror = BodySink::Failed;
    attributes.userData = request.get();
    request->easy = emscripten_fetch(&attributes, url.c_str());
    // This reference keeps the request alive even if the caller drops the returned one.
    Active().push_back(request);
    return request;
}

// Only lets go of finished requests; the browser's callbacks complete them without it.
void Http::Poll() {
    auto& active = Active();
    active.erase(
        std::remove_if(active.begin(), active.end(), [](const std::shared_ptr<HttpRequest>& r) { return r->done; }),
        active.end());
}

// Finished requests count until the next Poll.
size_t Http::Pending() { return Active().size(); }

void Http::AbortAll() {
    // Cancel erases from the active list, so the loop walks a list moved out of it, which also
    // keeps each request alive meanwhile.
    auto active = std::move(Active());
    Active().clear();
    for (const std::shared_ptr<HttpRequest>& r : active) Cancel(*r);
}

// A finished request keeps its result. Any other ends as a network error with an empty body.
void Http::Cancel(HttpRequest& request) {
    if (request.done) return;
    if (request.easy) {
        auto* fetch = static_cast<emscripten_fetch_t*>(request.easy);
        fetch->userData = nullptr;
        emscripten_fetch_close(fetch);
        request.easy = nullptr;
    }
    request.isNetworkError = true;
    request.error = "cancelled";
    request.body.clear();
    request.done = true;
    auto& active = Active();
    // Comes last because erasing may drop the final reference and destroy the request.
    active.erase(std::remove_if(active.begin(), active.end(),
                                [&request](const std::shared_ptr<HttpRequest>& r) { return r.get() == &request; }),
                 active.end());
}

bool Http::InternetReachable() {
    // The browser's own view: true means it has a network connection, not that a given server
    // answers.
    return EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0;
}
