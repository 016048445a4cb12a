// Memory for the heap parts of nodes (long texts, child lists): blocks of up
// to 256 bytes in size classes 16 bytes apart, carved from slabs that are
// never returned, and kept after use in per-thread free stores
// (json/free_blocks.h), so that a block takes no more heap than its class
// and building and destroying documents over and over stops going through
// malloc. A block freed by another thread is simply kept by that thread; a
// thread over its bound for a class, and a thread that ends, hands its
// blocks to a shared store. Larger blocks are plain malloc memory. Sanitizer
// builds use malloc and free directly, so that the sanitizers keep seeing
// every block's lifetime.
#pragma once

#include <cstddef>

namespace vozaz::detail {

// A block of at least `ABytes` bytes; raises std::bad_alloc when out of memory.
void* AllocateSmallBlock(size_t ABytes);
// Frees a block of AllocateSmallBlock, given the same size it was asked with.
void FreeSmallBlock(void* ABlock, size_t ABytes) noexcept;
// The bytes a block asked for with `ABytes` really takes.
size_t SmallBlockBytes(size_t ABytes) noexcept;

}  // namespace vozaz::detail
