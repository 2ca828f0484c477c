#include "platform/os/deep_link.h"

namespace {

struct Waiting {
    std::vector<std::string> links;
    std::unique_ptr<DeepLinks::Source> source;
};

Waiting& State() {
    static Waiting waiting;
    return waiting;
}

}  // namespace

void DeepLinks::Open(std::string link) { State().links.push_back(std::move(link)); }

std::vector<std::string> DeepLinks::Take() {
    if (State().source) State().source->Poll();
    std::vector<std::string> taken;
    taken.swap(State().links);
    return taken;
}

size_t DeepLinks::Pending() { return State().links.size(); }

void DeepLinks::SetSource(std::unique_ptr<Source> source) { State().source = std::move(source); }

DeepLinks::Source* DeepLinks::CurrentSource() { return State().source.get(); }

void DeepLinks::Reset() {
    State().links.clear();
    State().source.reset();
}
