/*
 * Sends each log line to the installed sink, or to stderr while none is set.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <utility>

namespace {

void WriteToStderr(Log::Severity severity, std::string_view message) {
    const char* tag = severity == Log::Severity::Error     ? "error"
                      : severity == Log::Severity::Warning ? "warning"
                                                           : "info";
    // A string_view need not end in a zero byte, so the length is passed as the precision.
    std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(message.size()), message.data());
}

Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}

}  // namespace

void Log::Write(Severity severity, std::string_view message) {
    const Sink& sink = CurrentSink();
    if (sink) {
        sink(severity, message);
    } else {
        WriteToStderr(severity, message);
    }
}

// Handing the returned sink back to SetSink later restores the earlier routing.
Log::Sink Log::SetSink(Sink sink) { return std::exchange(CurrentSink(), std::move(sink)); }
