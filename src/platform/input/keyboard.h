#pragma once

// Whether a key went down this frame (the desktop's stand-in for a tap on "next").
class Keyboard {
public:
    static bool anyKeyPressedThisFrame() { return State().pressed; }
    static void Queue() { State().queued = true; }
    static void BeginFrame() {
        State().pressed = State().queued;
        State().queued = false;
    }
    static void Reset() { State() = Data{}; }

private:
    struct Data {
        bool queued = false, pressed = false;
    };
    static Data& State() {
        static Data data;
        return data;
    }
};
