#pragma once

#include <optional>
#include <string>

// Addresses as a browser reads them: feeds hold addresses relative to themselves, so a catalogue
// folder can be served from any base (a static server, a CDN, a file:// folder).
namespace Url {

// `reference` read against `base` (absolute), with "." and ".." segments removed. An absolute
// reference is returned as it is, its dot segments removed too; an empty one gives `base` without
// its fragment.
std::string Resolve(const std::string& base, const std::string& reference);

// "scheme" of an absolute address, lower case; empty when `address` has none.
std::string Scheme(const std::string& address);

// A file:// address for a local path (made absolute); every byte that is not unreserved or '/' is
// percent-encoded, so no part of the path reads as a query, fragment or escape.
std::string FromPath(const std::string& path);

// The local path a file:// address names, its escapes decoded and its "." and ".." steps taken
// (however they were written). None for another scheme, another host than the local one, a query,
// or an escaped NUL or bad escape.
std::optional<std::string> ToPath(const std::string& address);

// Whether the file:// address `address` names something inside the folder the file:// address
// `folder` names (the folder itself excluded), after both are read as paths.
bool FileInside(const std::string& address, const std::string& folder);

// One path segment: every byte but letters, digits and "-._~" percent-encoded, so the text cannot
// climb out of the folder it is joined to nor start a query or fragment. Empty for "", "." and
// "..", which name no file in the folder.
std::string EncodeSegment(const std::string& text);

}  // namespace Url
