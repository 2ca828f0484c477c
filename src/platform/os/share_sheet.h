#pragma once

#include <memory>
#include <string>
#include <vector>

struct ShareRequest {
    std::string filePath;
    std::string subject;
    std::string text;
    std::string targetPackage;  // empty: the system's chooser
};

// The system's share sheet: the desktop's folder hand-over, a recorder in tests.
class ShareSheetBackend {
public:
    virtual ~ShareSheetBackend() = default;
    virtual bool IsAppInstalled(const std::string& package) = 0;
    virtual bool Share(const ShareRequest& request, std::string& error) = 0;
};

class RecordingShareSheet : public ShareSheetBackend {
public:
    std::vector<std::string> installed;
    std::vector<ShareRequest> shared;
    bool IsAppInstalled(const std::string& package) override {
        for (const auto& p : installed)
            if (p == package) return true;
        return false;
    }
    bool Share(const ShareRequest& request, std::string& error) override {
        if (!request.targetPackage.empty() && !IsAppInstalled(request.targetPackage)) {
            error = request.targetPackage + " is not installed";
            return false;
        }
        shared.push_back(request);
        return true;
    }
};

// Sharing one file with a subject and a text, optionally to one app by its package name.
class ShareSheet {
public:
    // False for a name that is not a package name ("com.example.app": letters, digits, '_', dots
    // between segments); such a name is never handed on.
    static bool IsPackageName(const std::string& package);
    static bool IsAppInstalled(const std::string& package);
    static bool Share(const ShareRequest& request, std::string& error);

    static void SetBackend(std::unique_ptr<ShareSheetBackend> backend);
    static ShareSheetBackend& Backend();
};
