// Comments and user data of nodes. Few nodes have either, so they are kept
// outside the node, in one process-wide table keyed by the node's address; a
// flag in the node says whether it has an entry, so nodes without one never
// look at the table. An entry belongs to its node: only the thread that
// works on the node reads or changes it, the table's lock guards the table.
#pragma once

#include "json/compact_string.h"

namespace vozaz {
class TQJson;
}

namespace vozaz::detail {

struct NodeExtras {
  CompactString comment;
  void* data = nullptr;
};

// The node's entry, made when it has none.
NodeExtras& MakeNodeExtras(const TQJson* ANode);
// The node's entry; the node must have one.
NodeExtras& NodeExtrasOf(const TQJson* ANode);
// Removes the node's entry, when it has one.
void DropNodeExtras(const TQJson* ANode) noexcept;

}  // namespace vozaz::detail
