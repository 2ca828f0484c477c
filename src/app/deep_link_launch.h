#pragma once

#include <optional>
#include <string>

// How links reach the desktop game: the one on the command line, and the ones later launches hand
// over while this game runs.
namespace DeepLinkLaunch {

// Called before the window opens. One game runs per data folder: with one already running (or
// starting), `link` goes to it, or with no link it comes to the front, and this launch is over: its
// exit status is returned (0 when the game took the hand-over). Otherwise this game listens for later
// launches, `link` (when given) waits for the deep-link handler, and none is returned.
std::optional<int> Start(const std::string& link);

}  // namespace DeepLinkLaunch
