// The state of one parse, shared by the parser's readers and the value
// setters that call them.
#pragma once

#include <optional>
#include <string>

#include "json/vozaz.h"

namespace vozaz {

// One builder for the names and strings that need decoding (made on first
// use), the comment found by the last gap between tokens, and the nesting
// depth. StrictJson and the depth limit are read once, when the parse starts.
struct TQJson::TParseContext {
  TParseContext() : MaxDepth(JsonMaxNestingDepth), Strict(StrictJson) {}
  dadevar::TDAdevarCatHelperW& Builder() {
    if (!FBuilder) FBuilder.emplace();
    return *FBuilder;
  }
  std::u16string Comment;
  int Depth = 0;
  int MaxDepth;
  bool Strict;

 private:
  std::optional<dadevar::TDAdevarCatHelperW> FBuilder;
};

}  // namespace vozaz
