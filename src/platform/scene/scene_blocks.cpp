#include "platform/scene/scene_blocks.h"

namespace {

// Pools live as long as the process: objects may be freed by static destructors after any other static.
constexpr size_t POOL_STEP = 16, POOLED_UP_TO = 512;

BlockPool& PoolFor(size_t size) {
    static BlockPool* pools[POOLED_UP_TO / POOL_STEP + 1] = {};
    const size_t index = std::max<size_t>(1, (size + POOL_STEP - 1) / POOL_STEP);
    if (!pools[index]) pools[index] = new BlockPool(index * POOL_STEP);
    return *pools[index];
}

}  // namespace

void* TakeSceneBlock(size_t size) {
    if (!POOLED_SCENE_BLOCKS || size > POOLED_UP_TO) return ::operator new(size);
    return PoolFor(size).Take();
}

void GiveSceneBlock(void* block, size_t size) noexcept {
    if (!block) return;
    if (!POOLED_SCENE_BLOCKS || size > POOLED_UP_TO) return ::operator delete(block);
    PoolFor(size).Give(block);
}
