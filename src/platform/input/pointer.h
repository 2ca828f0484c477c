#pragma once

#include <functional>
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
    // This frame's events in order (the UI replays them: a tap may go down and up in one frame).
    static const std::vector<Event>& eventsThisFrame() { return State().frame; }

    // The UI took the current press (it went down on an element that takes touches): until the
    // next press, what lies behind the UI (the puzzle's rotation control) should ignore it.
    static void TakeByUi() { State().taken = true; }
    static bool takenByUi() { return State().taken; }
    static bool pressedOutsideUi() { return State().pressed && !State().taken; }
    static bool heldOutsideUi() { return State().held && !State().taken; }

    // Mouse wheel steps this frame (x right, y away from the user).
    static glm::vec2 wheelThisFrame() { return State().wheel; }
    static void QueueWheel(glm::vec2 steps) { State().queuedWheel += steps; }

    // A backend reports an event; it takes effect at the next frame start.
    static void Queue(Event event) { State().queued.push_back(event); }
    // The input step of the frame loop.
    static void BeginFrame();
    static void Reset() { State() = Data{}; }

private:
    struct Data {
        glm::vec2 position{0, 0};
        bool pressed = false, released = false, held = false, taken = false;
        std::vector<Event> queued, frame;
        glm::vec2 wheel{0, 0}, queuedWheel{0, 0};
    };
    static Data& State() {
        static Data data;
        return data;
    }
};

// A script of input events for the headless backend (and the desktop one), one per line:
//   FRAME down|move|up X Y        e.g. "3 down 100 200" (window pixels, origin bottom left)
//   FRAME tap NAME                a press and release at the centre of the visible UI element whose
//                                 name path ends with NAME
//   FRAME key KEY                 a key by its name ("Escape", "Return", "A"); Escape is also back
//   FRAME wait NAME               the script stands still until a tap on NAME would reach it (shown,
//                                 interactive, nothing over it that takes touches)
//   FRAME wait-file PATH          the script stands still until PATH exists (a test's signal)
//   FRAME shot FILE.png           a screenshot after this frame, with the UI dump beside it (FILE.json)
//   FRAME link LINK               the game is opened with LINK (the rest of the line), as by the platform
//   FRAME quit                    ends the run after this frame
// Frames count the script's own time: it starts at the engine's frame and stops while it waits,
// so the steps after a wait keep their distances to it. Blank lines and lines starting with '#'
// are skipped.
class PointerScript {
public:
    enum class StepKind { Pointer, Tap, Key, Wait, WaitFile, Shot, Link, Quit };
    struct Step {
        long long frame;
        Pointer::Event event;
        StepKind kind = StepKind::Pointer;
        std::string name = {};  // of the element to tap or wait for, of the key, a file's path, or a link
    };
    // Finds where to tap an element by name (installed by the UI); none when nothing visible matches.
    static inline std::function<std::optional<glm::vec2>(const std::string& name)> findTapTarget;
    // Whether a tap on the element would reach it (installed by the UI).
    static inline std::function<bool(const std::string& name)> isTappable;
    // Installed by a backend that can take screenshots or end its run.
    static inline std::function<void(const std::string& path)> requestShot;
    static inline std::function<void()> requestQuit;
    // The window's own keys (full screen): true when the window took the key, which the game then
    // does not see, as with a real key press.
    static inline std::function<bool(const std::string& key)> windowKey;
    std::vector<Step> steps;  // in the order they run: by frame, then as written

    // Nothing (and the reason) for a line that does not read.
    static std::optional<PointerScript> Parse(const std::string& text, std::string& error);
    // The script's time starts at `frame` (the frame it is given at).
    void Start(long long frame);
    // Queues the events of the script's next frame, unless it waits; called by the frame loop
    // before the frame's input step.
    void Advance();
    // The wait the script stands at, if any ("" when none), for a run that ended before it was over.
    std::string Waiting() const;

private:
    long long clock = 0;
    size_t next = 0;
    bool waiting = false;
};
