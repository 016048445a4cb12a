// The shortcuts of the parser and the teardown around the shared node pool:
// while the pool makes and frees nodes only through its own events (a plain
// new node, a plain delete) and has no hook around Pop or Push, new and
// delete stand in for those event calls.
#pragma once

#include "json/node_allocator.h"
#include "json/vozaz.h"

namespace vozaz::detail {

// Whether `APool` has its own events only and no hooks.
bool PoolIsPlain(const TQJsonPool* APool);

// A node from a plain pool: a kept one when there is one, else a new one,
// made inline (the block from the thread's store, the constructor's few stores).
inline TQJson* TakePlainNode(TQJsonPool* APool) {
  if (void* kept = APool->TakeKept()) return static_cast<TQJson*>(kept);
  return ::new (AllocateNodeBlock()) TQJson();
}

}  // namespace vozaz::detail
