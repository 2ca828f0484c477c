#include "platform/input/pointer.h"

#include <sstream>

void Pointer::BeginFrame() {
    Data& d = State();
    d.pressed = d.released = false;
    for (const Event& e : d.queued) {
        d.position = e.position;
        if (e.kind == EventKind::Down) {
            d.pressed = !d.held;
            d.held = true;
        } else if (e.kind == EventKind::Up) {
            d.released = d.held;
            d.held = false;
        }
    }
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
        if (!(fields >> frame >> kind >> x >> y) || (fields >> rest) || frame < 0 ||
            (kind != "down" && kind != "move" && kind != "up")) {
            error = "line " + std::to_string(number) + ": expected FRAME down|move|up X Y, got \"" + line + "\"";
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
        if (step.frame == frame) Pointer::Queue(step.event);
    }
}
