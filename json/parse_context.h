// The state of one parse, shared by the parser's readers and the value
// setters that call them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "json/node_recycling.h"
#include "json/parsed_names.h"
#include "json/vozaz.h"

namespace vozaz {

// One builder for the names and strings that need decoding (made on first
// use), the long names read, the comment found by the last gap between tokens, and the nesting
// depth. StrictJson and the depth limit are read once, when the parse
// starts; the node hooks when the first container is read.
struct TQJson::TParseContext {
  TParseContext() : MaxDepth(JsonMaxNestingDepth), Strict(StrictJson) {}
  dadevar::TDAdevarCatHelperW& Builder() {
    if (!FBuilder) FBuilder.emplace();
    return *FBuilder;
  }
  std::u16string Comment;
  // Children of the containers being read from the plain pool: each
  // container's children wait here, above those of the containers around it,
  // and move into its list in one block of the right size when it ends,
  // instead of growing the list one child at a time.
  std::vector<TQJson*> Children;
  // The long member names read so far.
  detail::ParsedNames Names;
  int Depth = 0;
  int MaxDepth;
  bool Strict;
  // The shared pool when nodes may be taken from it directly (see
  // json/node_recycling.h) and no creator hook is set; else null. Looked at
  // when the first container is read.
  TQJsonPool* PlainPool() {
    if (!FPlainPoolKnown) {
      FPlainPoolKnown = true;
      if (!JsonNodeCreator && detail::PoolIsPlain(SharedNodePool())) FPlainPool = SharedNodePool();
    }
    return FPlainPool;
  }

 private:
  std::optional<dadevar::TDAdevarCatHelperW> FBuilder;
  TQJsonPool* FPlainPool = nullptr;
  bool FPlainPoolKnown = false;
};

}  // namespace vozaz
