#pragma once

#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <vector>

// The primary pointer (mouse or first finger): position in pixels with the origin at the bottom
// left, whether it went down this frame, whether it is held. A backend feeds events; the frame
// loop applies them at the start of each frame.
class Pointer {
public:
    enum class EventKind { Down, Move, Up };
    struct Event {
        EventKind kind;
        glm::vec2 position;
    };

    static glm::vec2 position() { return State().position; }
    static bool pressedThisFrame() { return State().pressed; }
    static bool releasedThisFrame() { return State().released; }
    static bool held() { return State().held; }

    // A backend reports an event; it takes effect at the next frame start.
    static void Queue(Event event) { State().queued.push_back(event); }
    // The input step of the frame loop.
    static void BeginFrame();
    static void Reset() { State() = Data{}; }

private:
    struct Data {
        glm::vec2 position{0, 0};
        bool pressed = false, released = false, held = false;
        std::vector<Event> queued;
    };
    static Data& State() {
        static Data data;
        return data;
    }
};

// A script of pointer events for the headless backend (and the desktop one), one per line:
//   FRAME down|move|up X Y        e.g. "3 down 100 200"
// Blank lines and lines starting with '#' are skipped.
class PointerScript {
public:
    struct Step {
        long long frame;
        Pointer::Event event;
    };
    std::vector<Step> steps;

    // Nothing (and the reason) for a line that does not read.
    static std::optional<PointerScript> Parse(const std::string& text, std::string& error);
    // Queues the events of `frame`; called by the frame loop before the frame's input step.
    void QueueFrame(long long frame) const;
};
