#pragma once

#include <memory>
#include <string>
#include <vector>

// Links the game was opened with, waiting for the game to take them. A phone's activity puts the
// link of its intent here; the desktop puts the one on its command line, a script's `link` lines
// and the links later launches hand over. The deep-link handler takes them once a frame, so a link
// that arrives before the handler exists (at launch) waits for it instead of being lost.
class DeepLinks {
public:
    // Something that hears of links from outside the process; asked for news once a frame.
    class Source {
    public:
        virtual ~Source() = default;
        virtual void Poll() = 0;
    };

    // Main thread only.
    static void Open(std::string link);
    // Asks the source for news, then hands over every waiting link, oldest first.
    static std::vector<std::string> Take();
    static size_t Pending();

    // A later launch with no link asks the running game to come to the front (a phone brings its one
    // app forward). The window's owner takes the request once a frame.
    static void RequestForeground();
    static bool TakeForegroundRequest();

    static void SetSource(std::unique_ptr<Source> source);
    static Source* CurrentSource();
    // No links waiting and no source (a fresh process, for tests).
    static void Reset();
};
