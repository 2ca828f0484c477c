#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// Every block from the heap, so that the sanitizer sees each one's life.
inline constexpr bool POOLED_SCENE_BLOCKS = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool POOLED_SCENE_BLOCKS = false;
#else
inline constexpr bool POOLED_SCENE_BLOCKS = true;
#endif
#else
inline constexpr bool POOLED_SCENE_BLOCKS = true;
#endif

// Blocks of up to a few hundred bytes from pools by size, larger ones from the heap (main thread only).
// A cloud makes and frees tens of thousands of small things at once: taking and giving back a block is a
// few instructions, and blocks taken one after another lie one after another.
void* TakeSceneBlock(size_t size);
void GiveSceneBlock(void* block, size_t size) noexcept;

// Small lists of scene data from those pools.
template <typename T>
struct SceneAllocator {
    using value_type = T;
    SceneAllocator() = default;
    template <typename U>
    SceneAllocator(const SceneAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(TakeSceneBlock(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { GiveSceneBlock(p, n * sizeof(T)); }
    friend bool operator==(const SceneAllocator&, const SceneAllocator&) { return true; }
};
template <typename T>
using SceneList = std::vector<T, SceneAllocator<T>>;

// Blocks of one size cut from large chunks and reused through a list of free ones: taking and giving
// back are a few instructions, and blocks taken one after another lie one after another. The chunks
// are kept for the next blocks and never given back.
class BlockPool {
public:
    explicit BlockPool(size_t blockSize) : size(blockSize) {}
    void* Take() {
        if (!free) Grow();
        Node* block = free;
        free = block->next;
        return block;
    }
    void Give(void* block) {
        Node* node = static_cast<Node*>(block);
        node->next = free;
        free = node;
    }

private:
    struct Node {
        Node* next;
    };
    static constexpr size_t CHUNK = 64 * 1024;
    void Grow() {
        const size_t count = std::max<size_t>(16, CHUNK / size);
        char* chunk = static_cast<char*>(::operator new(size* count, std::align_val_t(64)));
        for (size_t i = count; i-- > 0;) Give(chunk + i * size);  // the first block is taken first
    }
    size_t size;
    Node* free = nullptr;
};
