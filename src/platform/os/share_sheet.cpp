/*
 * Checks package names, then hands queries and shares to one replaceable backend, which is a
 * recorder until SetBackend installs another.
 */
#include "platform/os/share_sheet.h"

#include <cctype>

namespace {

std::unique_ptr<ShareSheetBackend>& Current() {
    static std::unique_ptr<ShareSheetBackend> backend = std::make_unique<RecordingShareSheet>();
    return backend;
}

}  // namespace

// segmentStart is true while a segment still needs its first character, so "com..app" fails at the
// second dot, "com.1a" at the digit and "com." at the end.
bool ShareSheet::IsPackageName(const std::string& package) {
    if (package.empty() || package.size() > 255) return false;
    bool segmentStart = true;
    // unsigned char, because isalpha and isdigit are undefined for negative values other than EOF.
    for (unsigned char c : package) {
        if (c == '.') {
            if (segmentStart) return false;
            segmentStart = true;
        } else if (std::isalpha(c) || c == '_' || (!segmentStart && std::isdigit(c))) {
            segmentStart = false;
        } else {
            return false;
        }
    }
    return !segmentStart;
}

bool ShareSheet::IsAppInstalled(const std::string& package) {
    return IsPackageName(package) && Backend().IsAppInstalled(package);
}

bool ShareSheet::Share(const ShareRequest& request, std::string& error) {
    if (!request.targetPackage.empty() && !IsPackageName(request.targetPackage)) {
        error = "\"" + request.targetPackage + "\" is not a package name";
        return false;
    }
    return Backend().Share(request, error);
}

void ShareSheet::SetBackend(std::unique_ptr<ShareSheetBackend> backend) {
    // Null brings back a new recorder. The old backend is destroyed here, so earlier references
    // from Backend no longer hold.
    Current() = backend ? std::move(backend) : std::make_unique<RecordingShareSheet>();
}

ShareSheetBackend& ShareSheet::Backend() { return *Current(); }
