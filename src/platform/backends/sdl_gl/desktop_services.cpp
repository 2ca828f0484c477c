/*
 * Stands in for phone services with ordinary desktop means: pictures and shared files are written
 * to folders, the daily reminder becomes a JSON file, the clipboard goes through SDL and the
 * social kit only logs. Failures are reported in three ways: Save and Share return false with a
 * reason, the clipboard logs a warning, and the notification throws.
 */
#include "platform/backends/sdl_gl/desktop_services.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/core/file_system.h"
#include "platform/core/log.h"

namespace fs = std::filesystem;

std::string DesktopGallery::PicturesFolder() {
    // Only an absolute XDG value counts: a relative one would depend on the working folder.
    if (const char* xdg = std::getenv("XDG_PICTURES_DIR"); xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    // An unset or empty HOME falls back to "./Pictures" under the working folder.
    return std::string(home && home[0] ? home : ".") + "/Pictures";
}

bool DesktopGallery::Save(const std::vector<uint8_t>& png, const std::string& album, const std::string& fileName,
                          std::string& savedPath, std::string& error) {
    const fs::path folder = fs::path(PicturesFolder()) / album;
    std::error_code code;
    // An existing folder is not an error here; `code` is set only when the folder cannot be made.
    fs::create_directories(folder, code);
    if (code) {
        error = "cannot create " + folder.string() + ": " + code.message();
        return false;
    }
    // Two saves within a second must not replace one another.
    const fs::path name(fileName);
    fs::path target = folder / name;
    // The number goes between stem and extension: if "card.png" is taken, "card-2.png" is tried,
    // then "card-3.png".
    for (int n = 2; fs::exists(target) && n < 1000; ++n) {
        target = folder / (name.stem().string() + "-" + std::to_string(n) + name.extension().string());
    }
    try {
        FileSystem::WriteAllBytes(target.string(), png);
    } catch (const FileError& e) {
        error = e.what();
        return false;
    }
    savedPath = target.string();
    Log::Info("Saved picture " + savedPath);
    return true;
}

std::string DesktopShareSheet::ShareFolder() { return FileSystem::CacheFolder() + "/share"; }

namespace {

// A file address for our own folder: everything but unreserved characters and '/' is escaped.
std::string FileAddress(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    // The bytes must be unsigned, or those above 127 would give negative indexes into `hex`. A
    // space (0x20) becomes "%20", and a two-byte UTF-8 letter becomes two escapes.
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

}  // namespace

bool DesktopShareSheet::Share(const ShareRequest& request, std::string& error) {
    // Naming a target app fails before anything is written, in line with IsAppInstalled.
    if (!request.targetPackage.empty()) {
        error = request.targetPackage + " is not installed";
        return false;
    }
    const fs::path folder = ShareFolder();
    std::error_code code;
    fs::create_directories(folder, code);
    const std::string name = Gallery::PlainName(fs::path(request.filePath).filename().string(), "shared");
    try {
        FileSystem::WriteAllBytes((folder / name).string(), FileSystem::ReadAllBytes(request.filePath));
        FileSystem::WriteAllText((folder / "share.txt").string(), request.subject + "\n\n" + request.text + "\n");
    } catch (const FileError& e) {
        error = e.what();
        return false;
    }
    Log::Info("Shared " + name + " in " + folder.string());
    // The files are already in place, so a file manager that does not open brings a warning, not a
    // failed share.
    if (openFolder && SDL_OpenURL(FileAddress(folder.string()).c_str()) != 0) {
        Log::Warning(std::string("SDL_OpenURL: ") + SDL_GetError());
    }
    return true;
}

bool SdlClipboard::SetText(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    Log::Warning(std::string("SDL_SetClipboardText: ") + SDL_GetError());
    return false;
}

std::string SdlClipboard::GetText() {
    char* text = SDL_GetClipboardText();
    // SDL hands over a buffer that must be freed with SDL_free, so the text is copied first.
    std::string copy = text ? text : "";
    SDL_free(text);
    return copy;
}

void DesktopNotifications::StartRepeatDayNotification(const DailyNotification& n) {
    // ordered_json writes the keys in the order given here; the plain json type would sort them.
    const nlohmann::ordered_json schedule = {{"action", n.action}, {"hour", n.hour},       {"minute", n.minute},
                                             {"title", n.title},   {"content", n.content}, {"repeat", "daily"}};
    try {
        FileSystem::WriteAllText(FileSystem::DataPath(FILE_NAME), schedule.dump(2) + "\n");
    } catch (const FileError& e) {
        // Callers deal with one error type for notifications, whatever the file system threw.
        throw NotificationError(e.what());
    }
    // A time such as "08:05" takes 6 bytes with its terminator, and snprintf cuts off anything
    // longer than the buffer.
    char at[8];
    std::snprintf(at, sizeof at, "%02d:%02d", n.hour, n.minute);
    Log::Info(std::string("Daily reminder scheduled at ") + at + ": " + n.title);
}

void DesktopSocialKit::Initialize(std::function<void()> completed) {
    // Set before the callback, which runs inside this call and may already ask IsInitialized.
    initialized = true;
    Log::Info("Social kit initialised");
    if (completed) completed();
}

void DesktopSocialKit::ActivateApp() { Log::Info("Social kit: app activation reported"); }
