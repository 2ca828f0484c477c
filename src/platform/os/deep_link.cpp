/*
 * Queues opened links and one foreground flag in a single static state until the game collects
 * them, keeping links in order while repeated foreground requests merge into one.
 */
#include "platform/os/deep_link.h"

namespace {

struct Waiting {
    std::vector<std::string> links;
    std::unique_ptr<DeepLinks::Source> source;
    bool foreground = false;
};

Waiting& State() {
    static Waiting waiting;
    return waiting;
}

}  // namespace

void DeepLinks::Open(std::string link) { State().links.push_back(std::move(link)); }

std::vector<std::string> DeepLinks::Take() {
    // Polling comes before the swap, so links the source reports through Open now go out in this
    // batch; the swap leaves the queue empty, so none is handed over twice.
    if (State().source) State().source->Poll();
    std::vector<std::string> taken;
    taken.swap(State().links);
    return taken;
}

void DeepLinks::RequestForeground() { State().foreground = true; }

bool DeepLinks::TakeForegroundRequest() {
    if (State().source) State().source->Poll();
    const bool asked = State().foreground;
    State().foreground = false;
    return asked;
}

size_t DeepLinks::Pending() { return State().links.size(); }

void DeepLinks::SetSource(std::unique_ptr<Source> source) { State().source = std::move(source); }

DeepLinks::Source* DeepLinks::CurrentSource() { return State().source.get(); }

void DeepLinks::Reset() {
    State().links.clear();
    State().source.reset();
    State().foreground = false;
}
