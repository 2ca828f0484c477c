/*
 * Applies queued pointer events once a frame, and plays input scripts that feed the same queues as
 * real devices. Parse turns text into steps sorted by frame, Start sets the script's clock, and
 * each Advance runs the steps that are due. Taps, keys and back presses are only queued by
 * Advance, so it has to run before the frame's input step for them to count in that frame. An
 * unmet wait stops both the clock and the steps after it.
 */
#include "platform/input/pointer.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/input/back_request.h"
#include "platform/input/keyboard.h"
#include "platform/os/deep_link.h"

// Flags for one frame are cleared first, while `held`, `taken` and the position carry over. A down
// and an up in the same frame leave both pressed and released set and held false, so a quick tap
// is not lost.
void Pointer::BeginFrame() {
    Data& d = State();
    d.pressed = d.released = false;
    d.wheel = d.queuedWheel;
    d.queuedWheel = {0, 0};
    for (const Event& e : d.queued) {
        d.position = e.position;
        if (e.kind == EventKind::Down) {
            // A new press belongs to no one until the UI takes it; a further down during a hold
            // must not undo that claim.
            if (!d.held) d.taken = false;
            d.pressed = !d.held;
            d.held = true;
        } else if (e.kind == EventKind::Up) {
            d.released = d.held;
            d.held = false;
        }
    }
    // Swapped, not copied: both keep their memory from frame to frame.
    d.frame.swap(d.queued);
    // After the swap this holds the previous frame's events, which would be applied again if they
    // stayed.
    d.queued.clear();
}

namespace {

// The kinds of step that take one word after the frame.
std::optional<PointerScript::StepKind> NamedKind(const std::string& kind) {
    using K = PointerScript::StepKind;
    if (kind == "tap") return K::Tap;
    if (kind == "key") return K::Key;
    if (kind == "wait") return K::Wait;
    if (kind == "wait-file") return K::WaitFile;
    if (kind == "shot") return K::Shot;
    return std::nullopt;
}

}  // namespace

std::optional<PointerScript> PointerScript::Parse(const std::string& text, std::string& error) {
    PointerScript script;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const size_t first = line.find_first_not_of(" \t\r");
        // Carriage returns count as blank, so empty lines of a file with Windows line ends are
        // skipped too.
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream fields(line);
        long long frame = 0;
        std::string kind;
        float x = 0, y = 0;
        std::string rest;
        {
            // A second stream over the same line, so that trying the word forms leaves `fields` at
            // the start for the pointer form. If the frame number does not read, `kind` stays
            // empty, no word form matches, and the check at the end reports the line.
            std::istringstream named(line);
            std::string name;
            if (named >> frame >> kind && kind == "quit") {
                if ((named >> rest) || frame < 0) {
                    error = "line " + std::to_string(number) + ": expected FRAME quit, got \"" + line + "\"";
                    return std::nullopt;
                }
                // The event is only a filler: Advance reads it for steps of kind Pointer alone.
                // The link and named steps below do the same.
                Step step{frame, Pointer::Event{Pointer::EventKind::Move, glm::vec2(0)}};
                step.kind = StepKind::Quit;
                script.steps.push_back(step);
                continue;
            }
            if (kind == "link") {
                // The rest of the line, as a platform hands a link over: any text, spaces included.
                std::getline(named, rest);
                const size_t from = rest.find_first_not_of(" \t"), to = rest.find_last_not_of(" \t\r");
                if (from == std::string::npos || frame < 0) {
                    error = "line " + std::to_string(number) + ": expected FRAME link LINK, got \"" + line + "\"";
                    return std::nullopt;
                }
                Step step{frame, Pointer::Event{Pointer::EventKind::Move, glm::vec2(0)}};
                step.kind = StepKind::Link;
                step.name = rest.substr(from, to - from + 1);
                script.steps.push_back(step);
                continue;
            }
            if (const auto k = NamedKind(kind)) {
                // The name is a single word; a second one makes the line an error, so a path with
                // spaces cannot be given.
                if (!(named >> name) || (named >> rest) || frame < 0) {
                    error =
                        "line " + std::to_string(number) + ": expected FRAME " + kind + " NAME, got \"" + line + "\"";
                    return std::nullopt;
                }
                Step step{frame, Pointer::Event{Pointer::EventKind::Move, glm::vec2(0)}};
                step.kind = *k;
                step.name = name;
                script.steps.push_back(step);
                continue;
            }
        }
        // Reading one more word must fail, which rejects anything after Y.
        if (!(fields >> frame >> kind >> x >> y) || (fields >> rest) || frame < 0 ||
            (kind != "down" && kind != "move" && kind != "up")) {
            error = "line " + std::to_string(number) +
                    ": expected FRAME down|move|up X Y, FRAME tap|key|wait|wait-file|shot NAME, FRAME link LINK or "
                    "FRAME quit, "
                    "got \"" +
                    line + "\"";
            return std::nullopt;
        }
        const Pointer::EventKind k = kind == "down" ? Pointer::EventKind::Down
                                     : kind == "up" ? Pointer::EventKind::Up
                                                    : Pointer::EventKind::Move;
        script.steps.push_back(Step{frame, Pointer::Event{k, glm::vec2(x, y)}});
    }
    // A wait holds back every later step: they must come in the order they run.
    std::stable_sort(script.steps.begin(), script.steps.end(),
                     [](const Step& a, const Step& b) { return a.frame < b.frame; });
    return script;
}

// Advance raises the clock before it looks for steps, so after Start(0) the first call runs the
// steps of frames 0 and 1. Steps from before the starting frame run in that call too.
void PointerScript::Start(long long frame) {
    clock = frame;
    next = 0;
    waiting = false;
}

void PointerScript::Advance() {
    // The clock stands still after a call that ended in a wait. If a wait at frame 10 is met 50
    // calls later, a step at frame 12 still runs two calls after that.
    if (!waiting) ++clock;
    waiting = false;
    // `next` moves on only when a step is finished. The return in an unmet wait skips the
    // increment, so the next call tests the same step again.
    for (; next < steps.size() && steps[next].frame <= clock; ++next) {
        const Step& step = steps[next];
        switch (step.kind) {
            case StepKind::Key:
                // As the desktop backend takes a key press.
                if (windowKey && windowKey(step.name)) break;
                Keyboard::Queue(step.name);
                if (BackRequest::IsBackKey(step.name)) BackRequest::Queue();
                break;
            case StepKind::Link: DeepLinks::Open(step.name); break;
            case StepKind::Tap: {
                const std::optional<glm::vec2> at = findTapTarget ? findTapTarget(step.name) : std::nullopt;
                // A missing target is logged and the script goes on; a wait on the same name
                // beforehand avoids tapping too early.
                if (!at) {
                    Log::Error("script: frame " + std::to_string(step.frame) + ": no visible element named " +
                               step.name + " to tap");
                    break;
                }
                Pointer::Queue({Pointer::EventKind::Down, *at});
                Pointer::Queue({Pointer::EventKind::Up, *at});
                break;
            }
            case StepKind::Wait:
            case StepKind::WaitFile: {
                std::error_code ignored;
                // Without an installed isTappable the wait is not over. The error code keeps
                // exists() from throwing, and a path that cannot be checked counts as not there
                // yet.
                const bool over = step.kind == StepKind::Wait ? isTappable && isTappable(step.name)
                                                              : std::filesystem::exists(step.name, ignored);
                if (!over) {
                    waiting = true;
                    return;
                }
                break;
            }
            case StepKind::Shot:
                if (requestShot) {
                    requestShot(step.name);
                } else {
                    Log::Error("script: frame " + std::to_string(step.frame) + ": no screenshots in this run");
                }
                break;
            case StepKind::Quit:
                if (requestQuit) requestQuit();
                break;
            case StepKind::Pointer: {
                // The script's positions are the window's, as a mouse's are; the game sees its area's.
                const glm::vec2 origin(static_cast<float>(Screen::originX), static_cast<float>(Screen::originY));
                Pointer::Queue({step.event.kind, step.event.position - origin});
                break;
            }
        }
    }
}

// While waiting, `next` still points at the unmet wait, so its step supplies the text.
std::string PointerScript::Waiting() const {
    if (!waiting || next >= steps.size()) return "";
    const Step& step = steps[next];
    return "frame " + std::to_string(step.frame) + ": " + (step.kind == StepKind::Wait ? "wait " : "wait-file ") +
           step.name;
}
