#pragma once

#include <functional>
#include <string_view>

// The platform's diagnostic log: plain lines with a severity. Everything in the game logs through
// here, so a backend (or a test) can route the lines by replacing the sink.
class Log {
public:
    enum class Severity { Info, Warning, Error };
    using Sink = std::function<void(Severity, std::string_view)>;

    static void Info(std::string_view message) { Write(Severity::Info, message); }
    static void Warning(std::string_view message) { Write(Severity::Warning, message); }
    static void Error(std::string_view message) { Write(Severity::Error, message); }
    static void Write(Severity severity, std::string_view message);

    // Replaces the sink and returns the previous one; an empty sink restores the default (stderr).
    static Sink SetSink(Sink sink);
};
