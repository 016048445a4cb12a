// Helpers shared by the tests of ordering, comparison and traversal.
#pragma once

#include <memory>
#include <string>

#include "json/vozaz.h"

namespace vozaz::testing {

// A parentless node parsed from JSON text.
inline std::unique_ptr<TQJson> Parsed(const std::u16string& AText) {
  auto d = std::make_unique<TQJson>();
  d->Parse(AText);
  return d;
}

// The compact JSON text of a node.
inline std::u16string Compact(const TQJson* ANode) { return ANode->Encode(false, false, u""); }

}  // namespace vozaz::testing
