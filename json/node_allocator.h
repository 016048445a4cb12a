// Memory for nodes: fixed-size blocks carved from large slabs and recycled
// through per-thread free stores (json/free_blocks.h), so making and freeing a node costs a few
// instructions instead of a trip through malloc. Slabs are never returned to
// the system. Sanitizer builds use plain new and delete, so that the
// sanitizers keep seeing every node's lifetime.
#pragma once

#include <cstddef>

namespace vozaz::detail {

void* AllocateNodeBlock();
void FreeNodeBlock(void* block) noexcept;

}  // namespace vozaz::detail
