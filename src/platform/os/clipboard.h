#pragma once

#include <memory>
#include <string>

class ClipboardBackend {
public:
    virtual ~ClipboardBackend() = default;
    virtual bool SetText(const std::string& text) = 0;
    virtual std::string GetText() = 0;
};

// A clipboard of the process's own (the headless backend, and tests).
class RecordingClipboard : public ClipboardBackend {
public:
    std::string text;
    bool SetText(const std::string& t) override {
        text = t;
        return true;
    }
    std::string GetText() override { return text; }
};

// The system clipboard (SDL on the desktop).
class Clipboard {
public:
    static bool SetText(const std::string& text);
    static std::string GetText();
    static void SetBackend(std::unique_ptr<ClipboardBackend> backend);
    static ClipboardBackend& Backend();
};
