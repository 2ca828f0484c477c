#include "vector_import/reader/element_arena.h"

#include <algorithm>
#include <cstdint>

#include "vector_import/reader/svg_element.h"

namespace Meshform {

namespace {

struct SpareBlocks {
    std::vector<std::unique_ptr<std::byte[]>> blocks;
    ~SpareBlocks();
};

thread_local SpareBlocks spare;
// Set once the thread's spare list is gone (at thread exit), so that a document destroyed later
// frees its blocks instead of keeping them. A plain flag outlives every object of the thread.
thread_local bool spareGone = false;

SpareBlocks::~SpareBlocks() { spareGone = true; }

size_t Padding(const std::byte* at, size_t alignment) {
    const size_t misalignment = reinterpret_cast<uintptr_t>(at) % alignment;
    return misalignment ? alignment - misalignment : 0;
}

}  // namespace

BlockMemory::~BlockMemory() {
    if (spareGone) return;
    for (Block& block : blocks) {
        if (block.size == BLOCK_SIZE && spare.blocks.size() < MAX_SPARE_BLOCKS) {
            spare.blocks.push_back(std::move(block.bytes));
        }
    }
}

void BlockMemory::StartBlock(size_t atLeast) {
    Block block;
    // A request bigger than a block (a very long point list) gets a block of its own size.
    block.size = std::max(nextBlockSize, atLeast);
    nextBlockSize = std::min(BLOCK_SIZE, nextBlockSize * 2);
    if (block.size == BLOCK_SIZE && !spareGone && !spare.blocks.empty()) {
        block.bytes = std::move(spare.blocks.back());
        spare.blocks.pop_back();
    } else {
        block.bytes = std::make_unique_for_overwrite<std::byte[]>(block.size);
    }
    next = block.bytes.get();
    left = block.size;
    blocks.push_back(std::move(block));
}

void* BlockMemory::do_allocate(size_t bytes, size_t alignment) {
    if (!next || Padding(next, alignment) + bytes > left) StartBlock(bytes + alignment);
    const size_t padding = Padding(next, alignment);
    void* at = next + padding;
    next += padding + bytes;
    left -= padding + bytes;
    return at;
}

ElementArena::~ElementArena() {
    for (auto element = elements.rbegin(); element != elements.rend(); ++element) {
        if (*element) (*element)->~SVGElement();  // null: its constructor threw
    }
}

}  // namespace Meshform
