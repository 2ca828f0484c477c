#include "platform/input/pointer.h"

#include <sstream>

#include "platform/core/log.h"
#include "platform/input/keyboard.h"

void Pointer::BeginFrame() {
    Data& d = State();
    d.pressed = d.released = false;
    d.wheel = d.queuedWheel;
    d.queuedWheel = {0, 0};
    for (const Event& e : d.queued) {
        d.position = e.position;
        if (e.kind == EventKind::Down) {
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
    d.queued.clear();
}

std::optional<PointerScript> PointerScript::Parse(const std::string& text, std::string& error) {
    PointerScript script;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream fields(line);
        long long frame = 0;
        std::string kind;
        float x = 0, y = 0;
        std::string rest;
        {
            std::istringstream named(line);
            std::string name;
            if (named >> frame >> kind && (kind == "tap" || kind == "key")) {
                if (!(named >> name) || (named >> rest) || frame < 0) {
                    error =
                        "line " + std::to_string(number) + ": expected FRAME " + kind + " NAME, got \"" + line + "\"";
                    return std::nullopt;
                }
                Step step{frame, Pointer::Event{Pointer::EventKind::Move, glm::vec2(0)}};
                step.kind = kind == "tap" ? StepKind::Tap : StepKind::Key;
                step.name = name;
                script.steps.push_back(step);
                continue;
            }
        }
        if (!(fields >> frame >> kind >> x >> y) || (fields >> rest) || frame < 0 ||
            (kind != "down" && kind != "move" && kind != "up")) {
            error = "line " + std::to_string(number) +
                    ": expected FRAME down|move|up X Y, FRAME tap NAME or FRAME key KEY, got \"" + line + "\"";
            return std::nullopt;
        }
        const Pointer::EventKind k = kind == "down" ? Pointer::EventKind::Down
                                     : kind == "up" ? Pointer::EventKind::Up
                                                    : Pointer::EventKind::Move;
        script.steps.push_back(Step{frame, Pointer::Event{k, glm::vec2(x, y)}});
    }
    return script;
}

void PointerScript::QueueFrame(long long frame) const {
    for (const Step& step : steps) {
        if (step.frame != frame) continue;
        if (step.kind == StepKind::Key) {
            Keyboard::Queue(step.name);
        } else if (step.kind == StepKind::Tap) {
            const std::optional<glm::vec2> at = findTapTarget ? findTapTarget(step.name) : std::nullopt;
            if (!at) {
                Log::Error("script: frame " + std::to_string(frame) + ": no visible element named " + step.name +
                           " to tap");
                continue;
            }
            Pointer::Queue({Pointer::EventKind::Down, *at});
            Pointer::Queue({Pointer::EventKind::Up, *at});
        } else {
            Pointer::Queue(step.event);
        }
    }
}
