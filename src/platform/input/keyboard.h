#pragma once

#include <string>
#include <vector>

// Keys that went down this frame, by name ("Escape", "Return", "A"), and whether any did (the
// desktop's stand-in for a tap on "next").
class Keyboard {
public:
    static bool anyKeyPressedThisFrame() { return State().pressed; }
    static const std::vector<std::string>& keysThisFrame() { return State().keys; }
    static void Queue(const std::string& name = "") {
        State().queued = true;
        if (!name.empty()) State().queuedKeys.push_back(name);
    }
    static void BeginFrame() {
        State().pressed = State().queued;
        State().queued = false;
        State().keys.swap(State().queuedKeys);
        State().queuedKeys.clear();
    }
    static void Reset() { State() = Data{}; }

private:
    struct Data {
        bool queued = false, pressed = false;
        std::vector<std::string> keys, queuedKeys;
    };
    static Data& State() {
        static Data data;
        return data;
    }
};
