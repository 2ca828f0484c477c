#pragma once

#include <cstddef>

namespace Meshform {

// Readies the allocator before an import of `textBytes` of SVG text. A fresh process would otherwise
// take each 4 KB page the import touches with a fault of its own (thousands for a big picture, more
// than the import's own work); this asks the system for that memory in 2 MB pages instead, once a
// thread, and keeps it for the imports after.
void PrepareImportMemory(size_t textBytes);

}  // namespace Meshform
