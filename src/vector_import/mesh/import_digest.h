#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Meshform {

// A fingerprint of everything an import hands out: every piece (vertex, colour and uv bit patterns,
// in order), the bounds, success or failure, the failure's message, the unsupported-feature report,
// the layers and every log line. A change that is meant to leave the results alone (a faster
// reader, a cheaper piece list) must leave the digest of every picture alone too.
struct ImportDigest {
    uint64_t hash = 0;
    bool built = false;  // the game's path gave pieces
    size_t pieces = 0;

    // "HASH built|failed PIECES", the form the digest tool prints and the golden tests keep.
    std::string Line() const;
};

// Imports `svg` twice: as the game does (default settings, silent) and as the tools do (every
// diagnostic, the report, layers split). The process-wide log settings and log sink are restored.
ImportDigest DigestImport(const std::string& svg);

}  // namespace Meshform
