#pragma once

#include <string>

// What names the version of an answer a client keeps: sent back as If-None-Match and
// If-Modified-Since, so that a server whose copy is the same answers 304 with no body.
struct HttpValidators {
    std::string etag;          // as the server wrote it, quotes and W/ included
    std::string lastModified;  // an HTTP date, as the server wrote it
    bool empty() const { return etag.empty() && lastModified.empty(); }
};
