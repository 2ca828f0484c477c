#pragma once

#include <string>

// The platform's "back": a phone's back button or gesture, the desktop's Escape key and the mouse's
// back button. A backend queues it; it holds for the next frame only (a back pressed while nothing
// listens is not kept for later), and only its first reader gets it, so one press does one thing.
class BackRequest {
public:
    static void Queue() { State().queued = true; }
    // A back came this frame and no one has taken it yet.
    static bool pending() { return State().pending; }
    // This frame's back, for its first reader only.
    static bool Take() {
        const bool was = State().pending;
        State().pending = false;
        return was;
    }
    // The keys that mean back, by the names keys go by ("Escape"; "AC Back" is a phone keyboard's).
    static bool IsBackKey(const std::string& keyName) { return keyName == "Escape" || keyName == "AC Back"; }
    // The input step of the frame loop.
    static void BeginFrame() {
        State().pending = State().queued;
        State().queued = false;
    }
    static void Reset() { State() = Data{}; }

private:
    struct Data {
        bool queued = false, pending = false;
    };
    static Data& State() {
        static Data data;
        return data;
    }
};
