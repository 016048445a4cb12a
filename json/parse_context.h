// The state of one parse, shared by the parser's readers and the value
// setters that call them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "json/node_recycling.h"
#include "json/parsed_names.h"
#include "json/vozaz.h"

namespace vozaz {

namespace detail {

// The stack of parsed children that wait for their container's end: a plain
// growing array, so that a push is a compare and a store. Room is made
// before a node is taken (Reserve), so that no node is left unowned when
// growing fails.
class ParsedChildStack {
 public:
  ParsedChildStack() = default;
  ParsedChildStack(const ParsedChildStack&) = delete;
  ParsedChildStack& operator=(const ParsedChildStack&) = delete;
  ~ParsedChildStack() { std::free(FItems); }

  size_t Size() const noexcept { return static_cast<size_t>(FTop - FItems); }
  TQJson** Items() const noexcept { return FItems; }
  // Room for one more child; raises std::bad_alloc when there is none.
  void Reserve() {
    if (FTop == FEnd) Grow();
  }
  // Pushes a child after Reserve.
  void PushReserved(TQJson* AChild) noexcept { *FTop++ = AChild; }
  void Truncate(size_t ASize) noexcept { FTop = FItems + ASize; }

 private:
  [[gnu::noinline]] void Grow() {
    const size_t size = Size();
    const size_t capacity = size < 256 ? 256 : size * 2;
    auto* items = static_cast<TQJson**>(std::realloc(FItems, capacity * sizeof(TQJson*)));
    if (items == nullptr) throw std::bad_alloc();
    FItems = items;
    FTop = items + size;
    FEnd = items + capacity;
  }

  TQJson** FItems = nullptr;
  TQJson** FTop = nullptr;
  TQJson** FEnd = nullptr;
};

}  // namespace detail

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
  detail::ParsedChildStack Children;
  // The long member names read so far.
  detail::ParsedNames Names;
  // The lengths of gaps that the next gap of the same place likely repeats
  // (see SkipBlanksGuessed): after a member name's colon; by nesting depth,
  // before a child of a container (after the opener or a comma) and before
  // its closer.
  uint32_t NameGap = 0;
  static constexpr unsigned kGuessedDepths = 64;
  uint32_t& ChildGap(int ADepth) { return FChildGaps[static_cast<unsigned>(ADepth) % kGuessedDepths]; }
  uint32_t& ClosingGap(int ADepth) { return FClosingGaps[static_cast<unsigned>(ADepth) % kGuessedDepths]; }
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
  uint32_t FChildGaps[kGuessedDepths] = {};
  uint32_t FClosingGaps[kGuessedDepths] = {};
  TQJsonPool* FPlainPool = nullptr;
  bool FPlainPoolKnown = false;
};

}  // namespace vozaz
