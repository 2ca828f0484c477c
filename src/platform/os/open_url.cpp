/*
 * Hands web and mail addresses to a replaceable backend and refuses the rest before the backend
 * sees them. OpenURL returns false both for a refusal and for a backend failure, with a different
 * warning in the log. Installing null brings back a recorder.
 */
#include "platform/os/open_url.h"

#include <algorithm>
#include <cctype>

#include "platform/core/log.h"

namespace {

std::unique_ptr<UrlOpenerBackend>& Current() {
    static std::unique_ptr<UrlOpenerBackend> backend = std::make_unique<RecordingUrlOpener>();
    return backend;
}

}  // namespace

bool Application::IsOpenableAddress(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    // Schemes match in any letter case, so HTTPS passes; unsigned char keeps bytes above 0x7f from
    // reaching tolower as negative values.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    const bool web =
        (scheme == "http" || scheme == "https") && url.compare(colon, 3, "://") == 0 && url.size() > colon + 3;
    const bool mail = scheme == "mailto" && url.size() > colon + 1;
    // A control character could end the address early for whoever parses it next.
    const bool clean = std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
    return (web || mail) && clean;
}

bool Application::OpenURL(const std::string& url) {
    if (!IsOpenableAddress(url)) {
        Log::Warning("Not opening \"" + url + "\": only http, https and mailto addresses are opened");
        return false;
    }
    if (UrlOpener().Open(url)) return true;
    Log::Warning("The system could not open " + url);
    return false;
}

void Application::SetUrlOpener(std::unique_ptr<UrlOpenerBackend> backend) {
    Current() = backend ? std::move(backend) : std::make_unique<RecordingUrlOpener>();
}

UrlOpenerBackend& Application::UrlOpener() { return *Current(); }
