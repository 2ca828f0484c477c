#pragma once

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

// One path segment: every byte but letters, digits and "-._~" percent-encoded, so the text cannot
// climb out of the folder it is joined to nor start a query or fragment. Empty for "", "." and
// "..", which name no file in the folder.
std::string EncodeSegment(const std::string& text);

}  // namespace Url
