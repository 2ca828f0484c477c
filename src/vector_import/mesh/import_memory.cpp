#include "vector_import/mesh/import_memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace Meshform {

namespace {

// An import touches about this many bytes per byte of text (a low-poly picture: 10 to 11).
constexpr size_t BYTES_PER_TEXT_BYTE = 14;
constexpr size_t MOST_PREPARED = 30u << 20;  // under the heap threshold below
// Where the allocator's own sliding thresholds end up once a large block has been freed: allocations
// under 32 MB from the heap, and up to 64 MB of freed memory kept at its top.
constexpr int HEAP_THRESHOLD = 32 << 20;
constexpr int KEPT_AT_TOP = 64 << 20;
constexpr uintptr_t LARGE_PAGE = 2u << 20;

// What this thread's allocator arena already holds ready.
thread_local size_t prepared = 0;

}  // namespace

void PrepareImportMemory(size_t textBytes) {
    const size_t wanted = std::min(textBytes * BYTES_PER_TEXT_BYTE, MOST_PREPARED);
    if (wanted <= prepared || wanted < 2 * LARGE_PAGE) return;
    // The import's big arrays come from the heap rather than from a fresh mapping each (faulted in
    // page by page, and given back when freed), and freed memory stays in the heap for the next one.
    mallopt(M_MMAP_THRESHOLD, HEAP_THRESHOLD);
    mallopt(M_TRIM_THRESHOLD, KEPT_AT_TOP);
    // Growing the heap by the whole amount and freeing it again leaves it at the heap's top, untouched:
    // the large pages are asked for before any of it is faulted in.
    void* block = std::malloc(wanted);
    if (!block) return;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(block);
    const uintptr_t start = (begin + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
    const uintptr_t end = (begin + wanted) & ~(LARGE_PAGE - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    std::free(block);
    prepared = wanted;
}

}  // namespace Meshform
