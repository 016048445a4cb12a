// Types of the tree queries: the comparers that order children, the filter
// callbacks of the walks and searches, and the clash rules of merging.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <type_traits>  // the callable forms in TQJson
#include <utility>

#include "platform/events.h"
#include "platform/types.h"

namespace vozaz {

class TQJson;

// The equality of floats in comparisons and searches: a relative tolerance
// for large values, an absolute one near zero.
inline bool SameDouble(double a, double b) {
  return std::fabs(a - b) <= std::max(1e-12 * std::min(std::fabs(a), std::fabs(b)), 1e-12);
}
inline bool SameExtended(platform::Extended a, platform::Extended b) {
  return std::fabs(a - b) <= std::max(1e-16L * std::min(std::fabs(a), std::fabs(b)), 1e-16L);
}

// Comparers of two children given as untyped pointers to TQJson nodes:
// negative when Item1 comes first, 0 for a tie, positive when it comes after.
using TListSortCompare = int (*)(void* Item1, void* Item2);
using TListSortCompareFunc = std::function<int(void* Item1, void* Item2)>;
using TListSortCompareEvent = platform::TEvent<int(void* Item1, void* Item2)>;

// The walk and filter callbacks: ASender is the node the operation was called
// on, AItem the node offered; what Accept = false means depends on the
// operation. ATag is the caller's pointer, passed on unchanged.
using TQJsonFilterEvent = platform::TEvent<void(TQJson* ASender, TQJson* AItem, bool& Accept, void* ATag)>;
using TQJsonFilterEventA = std::function<void(TQJson* ASender, TQJson* AItem, bool& Accept, void* ATag)>;

// What Merge does with a source child that corresponds to an existing child.
enum TQJsonMergeMethod : uint8_t {
  jmmIgnore,    // merge the two recursively, keeping the existing values
  jmmAsSource,  // the existing child becomes a copy of the source child
  jmmAppend,    // look for no correspondence: every source child is added
  jmmReplace    // values become copies; containers are merged recursively
};

}  // namespace vozaz
