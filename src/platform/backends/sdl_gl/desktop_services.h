#pragma once

#include <string>

#include "platform/os/clipboard.h"
#include "platform/os/gallery.h"
#include "platform/os/notifications.h"
#include "platform/os/share_sheet.h"
#include "platform/os/social_kit.h"

// The desktop's answers to the services a phone provides.

// Saves into $XDG_PICTURES_DIR/ALBUM (else ~/Pictures/ALBUM). No permission step on a desktop.
class DesktopGallery : public GalleryBackend {
public:
    static std::string PicturesFolder();
    bool HasWritePermission() override { return true; }
    void RequestWritePermission() override {}
    bool Save(const std::vector<uint8_t>& png, const std::string& album, const std::string& fileName,
              std::string& savedPath, std::string& error) override;
};

// No share sheet on a desktop: the file and a text file with the subject and the text go to
// "share/" in the cache folder, which is then opened with the system's file manager. No other
// app can be targeted, so every package counts as not installed.
class DesktopShareSheet : public ShareSheetBackend {
public:
    static std::string ShareFolder();
    bool IsAppInstalled(const std::string&) override { return false; }
    bool Share(const ShareRequest& request, std::string& error) override;
    bool openFolder = true;  // tests leave the file manager closed
};

class SdlClipboard : public ClipboardBackend {
public:
    bool SetText(const std::string& text) override;
    std::string GetText() override;
};

// Records the daily schedule in "daily_reminder.json" of the data folder and logs it; the desktop
// shows no notification.
class DesktopNotifications : public NotificationBackend {
public:
    static constexpr const char* FILE_NAME = "daily_reminder.json";
    void StartRepeatDayNotification(const DailyNotification& notification) override;
};

// Logs what a social kit would report.
class DesktopSocialKit : public SocialKitBackend {
public:
    bool IsInitialized() override { return initialized; }
    void Initialize(std::function<void()> completed) override;
    void ActivateApp() override;

private:
    bool initialized = false;
};
