#pragma once

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <new>
#include <utility>
#include <vector>

namespace Meshform {

class SVGElement;

// Bump allocation in blocks, nothing freed before the whole. A document's first blocks are small and
// each is twice the last up to BLOCK_SIZE: a layer document may hold a single group, and a picture
// may have half a million of them. A finished document's
// blocks are kept (up to MAX_SPARE_BLOCKS a thread) for the next document: a picture's tree takes
// megabytes, and memory handed back to the system comes back one page fault at a time, which costs
// more than building the tree.
class BlockMemory : public std::pmr::memory_resource {
public:
    static constexpr size_t BLOCK_SIZE = 64 * 1024;
    static constexpr size_t MAX_SPARE_BLOCKS = 256;  // 16 MB, enough for the biggest picture
    static constexpr size_t FIRST_BLOCK_SIZE = 256;

    BlockMemory() = default;
    ~BlockMemory() override;
    BlockMemory(const BlockMemory&) = delete;
    BlockMemory& operator=(const BlockMemory&) = delete;

private:
    struct Block {
        std::unique_ptr<std::byte[]> bytes;
        size_t size = 0;
    };

    void* do_allocate(size_t bytes, size_t alignment) override;
    void do_deallocate(void*, size_t, size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    void StartBlock(size_t atLeast);

    std::vector<Block> blocks;
    std::byte* next = nullptr;
    size_t left = 0;
    size_t nextBlockSize = FIRST_BLOCK_SIZE;
};

// Where the elements of one document live: one after another in large blocks, destroyed with the
// document, instead of one allocation and one free per element (a low-poly picture has tens of
// thousands). Element data that grows as it is read (a polygon's points) takes its memory here too.
class ElementArena {
public:
    ElementArena() = default;
    ~ElementArena();
    ElementArena(const ElementArena&) = delete;
    ElementArena& operator=(const ElementArena&) = delete;

    // A new T, constructed with `arguments`; the arena destroys it.
    template <typename T, typename... Arguments>
    T* Make(Arguments&&... arguments) {
        // The slot first, so that recording the element cannot fail once it exists.
        elements.push_back(nullptr);
        void* at = memory.allocate(sizeof(T), alignof(T));
        T* element;
        if constexpr (sizeof...(Arguments) == 0) {
            element = new (at) T;  // not T(): that would zero every byte before the members' own initializers
        } else {
            element = new (at) T(std::forward<Arguments>(arguments)...);
        }
        elements.back() = element;
        return element;
    }

    std::pmr::memory_resource* Memory() { return &memory; }
    size_t ElementCount() const { return elements.size(); }

private:
    BlockMemory memory;
    std::vector<SVGElement*> elements;  // in order of creation
};

}  // namespace Meshform
