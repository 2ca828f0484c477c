// Bytes in, text out: a compressed text file may be refused, but only with CompressedFileError,
// and what reads must survive a write and a read again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/util/util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const std::string text = Util::DecompressGzip(std::vector<uint8_t>(data, data + size));
        if (Util::DecompressGzip(Util::CompressGzip(text)) != text) __builtin_trap();
    } catch (const CompressedFileError&) {
    }
    return 0;
}
