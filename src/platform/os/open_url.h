#pragma once

#include <memory>
#include <string>
#include <vector>

// Where an opened address goes: the system's handler on the desktop, a recorder in tests.
class UrlOpenerBackend {
public:
    virtual ~UrlOpenerBackend() = default;
    // True when the system took the address.
    virtual bool Open(const std::string& url) = 0;
};

// Remembers the addresses it was asked to open (the headless backend, and tests).
class RecordingUrlOpener : public UrlOpenerBackend {
public:
    std::vector<std::string> opened;
    bool Open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
};

// Opening an address with the system's handler (a browser, a mail client, a store page).
class Application {
public:
    // Addresses come from feeds and settings: only web and mail addresses are handed on, never a
    // file or another program's scheme. False when refused or when the system did not take it.
    static bool OpenURL(const std::string& url);
    static bool IsOpenableAddress(const std::string& url);

    // Installs a backend (the desktop one at start); without one, addresses are recorded.
    static void SetUrlOpener(std::unique_ptr<UrlOpenerBackend> backend);
    static UrlOpenerBackend& UrlOpener();
};
