// JSON text in, catalogue records out: bad text may fail the read, but only with RecordFormatError,
// and whatever reads must write back to the same record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "catalogue/records.h"

namespace {

template <typename Record>
void Check(const std::string& text) {
    try {
        const Record record = FromJson<Record>(text);
        if (!(FromJson<Record>(ToJson(record)) == record)) __builtin_trap();
    } catch (const RecordFormatError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Check<GameDataList>(text);
    Check<CategoryList>(text);
    Check<PageItemDataList>(text);
    Check<GameFinishedDataList>(text);
    Check<DataCacheDataList>(text);
    Check<AdDisplayConfig>(text);
    return 0;
}
