// The state of one parse, shared by the parser's readers and the value
// setters that call them.
#pragma once

#include <string>

#include "json/vozaz.h"

namespace vozaz {

// The state of one parse: one builder for every name and string, the comment
// found by the last gap between tokens, and the nesting depth. StrictJson and
// the depth limit are read once, when the parse starts.
struct TQJson::TParseContext {
  explicit TParseContext(dadevar::TDAdevarCatHelperW& ABuilder)
      : Builder(ABuilder), MaxDepth(JsonMaxNestingDepth), Strict(StrictJson) {}
  dadevar::TDAdevarCatHelperW& Builder;
  std::u16string Comment;
  int Depth = 0;
  int MaxDepth;
  bool Strict;
};

}  // namespace vozaz
