/*
 * Runs GETs side by side without blocking the frame loop. `Get` hands a file address to a worker
 * thread through `std::async` and gives other addresses to one shared curl multi handle. Both
 * kinds join the `active` list, whose shared references keep a request alive even when its caller
 * lets go. `Poll` moves them on, copies results into the request, sets `done` last and then drops
 * the finished ones from the list. The kept copy on disk comes in twice for a curl transfer: its
 * validators before the request is sent, its body or its replacement when the answer is in.
 */
#include "platform/net/http.h"

#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/net/kept_copy.h"
#include "platform/net/url.h"

namespace {

struct Transfers {
    CURLM* multi = nullptr;
    std::vector<std::shared_ptr<HttpRequest>> active;

    Transfers() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
    }
    ~Transfers() {
        // The requests go before the multi handle: destroying one takes its easy handle out of
        // `multi`, which must still exist then.
        active.clear();
        curl_multi_cleanup(multi);
    }
};

// Built at first use. Handles have to be removed from the same multi handle they were added to, so
// adding, polling and removing all come through here.
Transfers& TheTransfers() {
    static Transfers transfers;
    return transfers;
}

}  // namespace

// Collects the body, refusing more than the request's limit (the transfer then fails).
struct BodySink {
    // curl's write callback: `user` is the pointer set as CURLOPT_WRITEDATA, and any return value
    // other than `size * count` makes curl fail the transfer.
    static size_t Write(char* data, size_t size, size_t count, void* user) {
        auto* request = static_cast<HttpRequest*>(user);
        return Append(*request, data, size * count);
    }
    static size_t Append(HttpRequest& request, const char* data, size_t bytes);
};

size_t BodySink::Append(HttpRequest& request, const char* data, size_t bytes) {
    // Checked before the bytes are taken, so the body never grows past the limit, and one of
    // exactly the limit passes. With a limit of 4,194,304 and 4,190,000 bytes held, a piece of
    // 4,304 fits and one of 4,305 is refused.
    if (request.body.size() + bytes > request.options.maxBodyBytes) {
        // Lets `FinishTransfer` tell this refusal from other write errors, since curl reports just
        // a failed write.
        request.tooLarge = true;
        return 0;  // makes curl stop with a write error
    }
    request.body.insert(request.body.end(), data, data + bytes);
    return bytes;
}

namespace {

// Takes both pointers by reference and nulls them, so a second call does nothing: the destructor
// runs this again after `FinishTransfer` or `Cancel` already has. The easy handle leaves the multi
// handle before its cleanup, as curl requires, and the header list goes last because curl uses it
// without copying it.
void EndTransfer(void*& easy, void*& headers) {
    if (easy) {
        curl_multi_remove_handle(TheTransfers().multi, easy);
        curl_easy_cleanup(easy);
        easy = nullptr;
    }
    curl_slist_free_all(static_cast<curl_slist*>(headers));
    headers = nullptr;
}

// Index 0 is the first header of that name, and -1 picks the last request of a redirect chain, so
// the value belongs to the final answer. It is copied out, as curl's own string does not outlive
// the handle.
std::string ResponseHeader(CURL* easy, const char* name) {
    curl_header* header = nullptr;
    if (curl_easy_header(easy, name, 0, CURLH_HEADER, -1, &header) != CURLHE_OK || !header) return {};
    return header->value;
}

}  // namespace

HttpRequest::~HttpRequest() { EndTransfer(easy, requestHeaders); }

size_t HttpRequest::BodyLimit(Body body) {
    switch (body) {
        case Body::Image: return MAX_IMAGE_BYTES;
        case Body::Picture: return MAX_PICTURE_BYTES;
        // Leaves the switch for the last return, so a value outside the enum gets the feed limit
        // too.
        case Body::Feed: break;
    }
    return MAX_FEED_BYTES;
}

namespace {

// Runs on the worker thread and touches no HttpRequest: it works on its own path and limit and
// hands everything back by value, so no lock is needed.
HttpRequest::FileRead ReadRegularFile(const std::string& path, size_t limit) {
    HttpRequest::FileRead read;
    // Not blocking on open: a named pipe with no writer would hold the read for ever.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        read.error = path + ": " + std::strerror(errno);
        return read;
    }
    struct stat s {};
    // Asks the open descriptor, not the path, so the file checked is the file read even if the
    // name is given to another one in between.
    if (fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) {
        read.error = path + ": not a regular file";
    } else if (static_cast<uint64_t>(s.st_size) > limit) {
        read.error = "the body is larger than " + std::to_string(limit) + " bytes";
    } else {
        read.body.resize(static_cast<size_t>(s.st_size));
        size_t got = 0;
        // `read` may return less than asked. For a file of 10,000 bytes, a first read of 4,096 is
        // followed by one for 5,904 at offset 4,096. An interrupted call is tried again, and 0
        // means the end of the file.
        while (got < read.body.size()) {
            const ssize_t n = ::read(fd, read.body.data() + got, read.body.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        // A file that shrank meanwhile gives what it has; one that grew, no more than its size said.
        read.body.resize(got);
    }
    close(fd);
    return read;
}

// An empty `error` is the mark of success, so an empty file succeeds with an empty body.
// `statusCode` stays 0, as no server answered.
void FinishFileRead(HttpRequest& request, HttpRequest::FileRead read) {
    if (read.error.empty()) {
        request.body = std::move(read.body);
    } else {
        request.isNetworkError = true;
        request.error = std::move(read.error);
    }
}

}  // namespace

std::shared_ptr<HttpRequest> Http::Get(const std::string& url, HttpRequest::Options options) {
    auto request = std::make_shared<HttpRequest>();
    request->url = url;
    // Settled before the options are copied into the request, because the sink and
    // `FinishTransfer` read the limit from there and would take 0 as "no byte allowed".
    if (options.maxBodyBytes == 0) options.maxBodyBytes = HttpRequest::BodyLimit(options.body);
    request->options = options;
    if (Url::Scheme(url) == "file") {
        Transfers& transfers = TheTransfers();
        if (const std::optional<std::string> path = Url::ToPath(url)) {
            request->fileRead = std::async(std::launch::async, ReadRegularFile, *path, options.maxBodyBytes);
        } else {
            request->isNetworkError = true;
            request->error = url + ": not a local file address";
            // Finished before it starts: it never joins `active`, and an await on it finds `done`
            // already set.
            request->done = true;
            return request;
        }
        // `easy` stays null for a file read, which is why `EndTransfer` has nothing to release for
        // it, and `keepIn` plays no part.
        transfers.active.push_back(request);
        return request;
    }
    CURL* easy = curl_easy_init();
    request->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Narrower than the line above: a server's redirect may lead to another web address but not to
    // a file on this machine.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, options.totalTimeoutSeconds);
    // Keeps curl from using signals for its timeouts, which do not go well with a program that
    // runs several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 makes the certificate have to name the host asked for; the peer check alone covers just
    // the chain that signed it.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // A server that announces a larger body is refused before it sends it.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
    // Feeds and SVG documents are text that a server may send compressed; the sink counts what
    // it decompresses to, so a small answer that inflates past the limit is refused all the same.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip");
    // Validators given by the caller win over those on disk. When the side file yields none, the
    // request goes out without conditions.
    if (!options.keepIn.empty() && options.validators.empty())
        request->options.validators = KeptCopy::Validators(options.keepIn, url);
    // Refers to the request's options, not the parameter, which lacks what was just read from
    // disk.
    const HttpValidators& validators = request->options.validators;
    curl_slist* headers = nullptr;
    if (!validators.etag.empty()) headers = curl_slist_append(headers, ("If-None-Match: " + validators.etag).c_str());
    if (!validators.lastModified.empty())
        headers = curl_slist_append(headers, ("If-Modified-Since: " + validators.lastModified).c_str());
    // Remembered because a 304 means "use your copy" only if something was asked; `FinishTransfer`
    // treats one without conditions as an error.
    request->conditional = headers != nullptr;
    request->requestHeaders = headers;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &BodySink::Write);
    // Raw pointers are enough here: `active` holds a reference while curl may call back, and the
    // destructor takes the handle away from curl first.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
    Transfers& transfers = TheTransfers();
    // Only registers the handle; the transfer moves when `Poll` calls curl_multi_perform.
    curl_multi_add_handle(transfers.multi, easy);
    transfers.active.push_back(request);
    return request;
}

namespace {

// A 304 with a kept copy answers with the copy; a new answer replaces it.
void UseKeptCopy(HttpRequest& request, const std::string& file, size_t limit) {
    if (request.notModified) {
        try {
            std::vector<uint8_t> kept = FileSystem::ReadAllBytes(file);
            // The copy may have been stored under a larger limit. The throw lands in the handler
            // just below, so an oversized copy is dropped like an unreadable one.
            if (kept.size() > limit) throw FileError(file + ": larger than the body's limit");
            request.body = std::move(kept);
        } catch (const FileError& e) {
            // Gone meanwhile: asked for in full next time.
            KeptCopy::Forget(file);
            // The server said "unchanged" but there is nothing to show for it, so the answer
            // becomes a failure and not a success with an empty body.
            request.notModified = false;
            request.isNetworkError = true;
            request.error = std::string("the kept copy is lost: ") + e.what();
        }
        return;
    }
    // Only a 2xx answer may replace the copy: after a 404 or a timeout the old file and its
    // validators stay for the next request.
    if (request.isNetworkError || request.isHttpError || request.statusCode < 200 || request.statusCode >= 300) return;
    try {
        KeptCopy::Store(file, request.url, request.body, request.validators);
    } catch (const FileError& e) {
        // Failing to keep the copy costs only a later full download; this request still succeeds
        // with its body in memory.
        Log::Warning(std::string("http: ") + e.what());
    }
}

}  // namespace

// Turns curl's outcome into the request's fields. Everything asked of `easy` has to come before
// `EndTransfer` at the end, which frees it. `UseKeptCopy` runs after the flags are settled,
// because it chooses by them.
void Http::FinishTransfer(HttpRequest& request, int code) {
    const auto result = static_cast<CURLcode>(code);
    CURL* easy = request.easy;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &request.statusCode);
    curl_off_t bodyBytes = 0;
    long headerBytes = 0;
    curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &bodyBytes);
    curl_easy_getinfo(easy, CURLINFO_HEADER_SIZE, &headerBytes);
    request.wireBytes = static_cast<size_t>(bodyBytes) + static_cast<size_t>(headerBytes);
    request.validators.etag = ResponseHeader(easy, "ETag");
    request.validators.lastModified = ResponseHeader(easy, "Last-Modified");
    // Tested before the general failure, as the sink's refusal also arrives as a curl error and
    // would get a vaguer text. `tooLarge` covers bytes counted on arrival, the curl code a size
    // announced beforehand.
    if (request.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        request.isNetworkError = true;
        request.error = "the body is larger than " + std::to_string(request.options.maxBodyBytes) + " bytes";
        request.body.clear();
    } else if (result != CURLE_OK) {
        request.isNetworkError = true;
        request.error = curl_easy_strerror(result);
    } else if (request.statusCode == 304 && request.conditional) {
        request.notModified = true;
        // A 304 need not repeat them: the copy's stay the copy's.
        if (request.validators.empty()) request.validators = request.options.validators;
    } else if (request.statusCode >= 400 || request.statusCode == 304) {
        // A 304 to nothing asked leaves no body to read.
        request.isHttpError = true;
        // The body is left in place, so a caller can still read what the server sent with the
        // error.
        request.error = "HTTP " + std::to_string(request.statusCode);
    }
    if (!request.options.keepIn.empty()) UseKeptCopy(request, request.options.keepIn, request.options.maxBodyBytes);
    EndTransfer(request.easy, request.requestHeaders);
}

// curl_multi_poll returns early on socket activity and sleeps the full time when there are no
// handles, so a loop around it does not spin. It moves no data: `Poll` has to follow.
void Http::Wait(int milliseconds) { curl_multi_poll(TheTransfers().multi, nullptr, 0, milliseconds, nullptr); }

void Http::Poll() {
    Transfers& transfers = TheTransfers();
    if (transfers.active.empty()) return;
    // A local file is usually read in well under a millisecond: waiting that long keeps it within the
    // frame that asked, while a file that hangs costs a frame no more than the budget.
    const auto budget = std::chrono::steady_clock::now() + std::chrono::milliseconds(4);
    // The budget is one deadline shared by all reads, not 4 ms for each: if the first takes 3 ms,
    // the second can hold the frame for 1 ms more. Past the deadline, the remaining reads are
    // merely checked, and those not ready wait for a later call.
    for (const std::shared_ptr<HttpRequest>& r : transfers.active) {
        if (r->done || !r->fileRead.valid()) continue;
        if (r->fileRead.wait_until(budget) != std::future_status::ready) continue;
        FinishFileRead(*r, r->fileRead.get());
        r->done = true;
    }
    int running = 0;
    curl_multi_perform(transfers.multi, &running);
    int left = 0;
    // Several transfers may end in one perform, so the queue is emptied. A message must not be
    // touched once its handle is removed, which `FinishTransfer` does; the result is passed by
    // value before that.
    while (CURLMsg* message = curl_multi_info_read(transfers.multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        HttpRequest* request = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&request));
        if (!request) continue;
        FinishTransfer(*request, message->data.result);
        // Set after the result is complete, because an awaiting task goes by this flag alone.
        request->done = true;
    }
    // Kept out of the loops above: erasing there would upset the iteration, and dropping a
    // reference may destroy the request.
    transfers.active.erase(std::remove_if(transfers.active.begin(), transfers.active.end(),
                                          [](const std::shared_ptr<HttpRequest>& r) { return r->done; }),
                           transfers.active.end());
}

size_t Http::Pending() { return TheTransfers().active.size(); }

void Http::AbortAll() { TheTransfers().active.clear(); }

void Http::Cancel(HttpRequest& request) {
    // A finished request keeps its result; cancelling it late changes nothing.
    if (request.done) return;
    Transfers& transfers = TheTransfers();
    // From here curl has no handle for this request, so no write callback can add to the body
    // cleared below.
    EndTransfer(request.easy, request.requestHeaders);
    request.isNetworkError = true;
    request.error = "cancelled";
    request.body.clear();
    request.done = true;
    // Last: the list may hold the only other reference, and the caller's keeps it alive.
    transfers.active.erase(
        std::remove_if(transfers.active.begin(), transfers.active.end(),
                       [&request](const std::shared_ptr<HttpRequest>& r) { return r.get() == &request; }),
        transfers.active.end());
}

// Looks at the local interfaces and sends nothing, so true means that a link is up, not that a
// server answers. If the list cannot be read the answer is false.
bool Http::InternetReachable() {
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) return false;
    bool up = false;
    for (ifaddrs* i = interfaces; i && !up; i = i->ifa_next) {
        // `ifa_addr` may be null for an interface without an address, which does not count. With
        // only loopback up the result is false; one running Wi-Fi or cable interface is enough to
        // end the loop.
        up = i->ifa_addr && (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING) && !(i->ifa_flags & IFF_LOOPBACK);
    }
    freeifaddrs(interfaces);
    return up;
}
