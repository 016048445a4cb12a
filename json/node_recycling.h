// The shortcuts of the parser and the teardown around the shared node pool:
// while the pool makes and frees nodes only through its own events (a plain
// new node, a plain delete) and has no hook around Pop or Push, new and
// delete stand in for those event calls.
#pragma once

#include "json/node_allocator.h"
#include "json/vozaz.h"

namespace vozaz::detail {

// A node from a plain pool: a kept one when there is one, else a new one,
// made inline (the block from the thread's store, the constructor's few
// stores), as the child of AParent under its case rule; its place in the
// parent's list is the caller's.
inline TQJson* TakePlainNode(TQJsonPool* APool, TQJson* AParent) {
  if (void* kept = APool->TakeKept()) {
    auto* node = static_cast<TQJson*>(kept);
    node->FParent = AParent;
    node->FIgnoreCase = AParent->FIgnoreCase;
    return node;
  }
  return ::new (AllocateNodeBlock()) TQJson(AParent, AParent->FIgnoreCase);
}

// A node from a plain pool as its Pop would hand it out, without the calls
// through its events: a kept one when there is one, else a new one.
inline TQJson* TakeUnattachedPlainNode(TQJsonPool* APool) {
  if (void* kept = APool->TakeKept()) return static_cast<TQJson*>(kept);
  return new TQJson();
}

}  // namespace vozaz::detail
