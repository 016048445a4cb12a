// The node: construction, the value store by kind, names and their hashes,
// the child list, building, unlinking and lookup by name.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <typeinfo>

#include "json/messages.h"
#include "json/node_allocator.h"
#include "json/node_extras.h"
#include "json/node_recycling.h"
#include "json/small_blocks.h"
#include "json/vozaz.h"
#include "platform/format.h"
#include "text/dadevar.h"

namespace vozaz {

using platform::Exception;
using platform::Format;

namespace {

constexpr uint8_t kBcdOnHeap = 0xFF;

inline char16_t FoldAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? c - 32 : c; }

bool SameName(std::u16string_view a, std::u16string_view b, bool AIgnoreCase) {
  if (a.size() != b.size()) return false;
  if (!AIgnoreCase) return detail::SameUnits(a.data(), b.data(), a.size());
  return dadevar::CompareLeadingChars(a.data(), b.data(), true, a.size()) == 0;
}

}  // namespace

// ---------------------------------------------------------------- life cycle

static_assert(sizeof(TQJson) == 48, "four nodes share three cache lines");

void* TQJson::operator new(size_t ASize) {
  return ASize == sizeof(TQJson) ? detail::AllocateNodeBlock() : ::operator new(ASize);
}

void TQJson::operator delete(void* APtr, size_t ASize) noexcept {
  if (APtr == nullptr) return;
  if (ASize == sizeof(TQJson)) detail::FreeNodeBlock(APtr);
  else ::operator delete(APtr);
}

inline void TQJson::FreeValue() noexcept {
  switch (FDataType) {
    case jdtString:
      FValue.s.~CompactString();
      break;
    case jdtBcd:
      if (FValue.bcd[0] == kBcdOnHeap) {
        TBcd* heap;
        std::memcpy(&heap, FValue.bcd + 8, sizeof heap);
        delete heap;
      }
      break;
    case jdtArray:
    case jdtObject:
      if (FChildrenInline) {
        FChildrenInline = false;
        FInlineCount = 0;
      } else {
        detail::FreeSmallBlock(FValue.list.items, sizeof(TQJson*) * static_cast<size_t>(FValue.list.capacity));
      }
      break;
    default:
      break;
  }
  FValue.i = 0;
}

inline void TQJson::DropExtras() noexcept {
  if (!FHasExtras) return;
  detail::DropNodeExtras(this);
  FHasExtras = false;
}

// The teardown of RecycleNode (Subtree::Free) does this work inline for nodes
// of this class whose children are gone: keep the two alike.
TQJson::~TQJson() {
  if (IsContainerKind(FDataType)) Clear();
  FreeValue();
  DropExtras();
}

namespace {

// How many children ahead a teardown prefetches a child, and the child list
// of a container child (read from the child, prefetched some steps before).
constexpr int kChildPrefetchDistance = 8;
constexpr int kListPrefetchDistance = 4;
// And the first and last children of a container child (read from its list):
// small containers, such as pairs of numbers, are walked before a prefetch
// from their own lists could help.
constexpr int kGrandchildPrefetchDistance = 2;
// How many recycled nodes go into a plain pool together.
constexpr int kKeptBatch = 64;

}  // namespace

void RecycleNode(TQJson* AJson) {
  AJson->Detach();
  // Where nothing outside can tell the order (the pool has no events of a
  // user, the container is of exactly this class), children go last to
  // first, each after all below it: the reverse of the order a parse makes
  // them in. The pool and the free stores hand out the block freed last
  // first, so the next document gets its nodes in the order this one had
  // them, mostly at consecutive addresses, which its parse and its teardown
  // walk far faster than scattered blocks (a document parsed again and again
  // otherwise scatters over its pages). Otherwise they go in order.
  // On the fast walk children are prefetched a few places ahead, and the
  // child lists of those that are containers a little later, as the nodes of
  // a large document are seldom in cache by the time it is destroyed.
  struct Subtree {
    // Inlined by force: a function that only prefetches counts for GCC as
    // one without effects, and its calls are dropped. The walk goes from
    // AIndex down to 0.
    [[gnu::always_inline]] static void Prefetch(TQJson* const* AItems, int AIndex) {
      if (AIndex >= kChildPrefetchDistance) __builtin_prefetch(AItems[AIndex - kChildPrefetchDistance]);
      if (AIndex >= kListPrefetchDistance) {
        const TQJson* ahead = AItems[AIndex - kListPrefetchDistance];
        if (TQJson::IsContainerKind(ahead->FDataType) && !ahead->FChildrenInline) __builtin_prefetch(ahead->FValue.list.items);
      }
      if (AIndex >= kGrandchildPrefetchDistance) {
        const TQJson* ahead = AItems[AIndex - kGrandchildPrefetchDistance];
        if (TQJson::IsContainerKind(ahead->FDataType)) {
          const int count = ahead->ChildCount();
          if (count != 0) {
            TQJson* const* items = ahead->ChildItems();
            __builtin_prefetch(items[0]);
            __builtin_prefetch(items[count - 1]);
          }
        }
      }
    }
    // Whether a node is of exactly this class. The type records are compared
    // by address: should a program hold two records of the class, a node
    // only takes the general path.
    static bool IsOfThisClass(const TQJson* ANode) { return &typeid(*ANode) == &typeid(TQJson); }
    // Deletes a node and all below it, where the pool would only free them:
    // children first, then the node. A node of exactly this class is freed
    // without the virtual destructor and the operator delete behind it, by
    // their work done inline (see Free); any other node is deleted as usual,
    // to run its own destructor.
    static void Delete(TQJson* ANode, NodeName::ReleaseBatch& ANames) {
      const bool ofThisClass = IsOfThisClass(ANode);
      if (TQJson::IsContainerKind(ANode->FDataType)) {
        TQJson* const* items = ANode->ChildItems();
        const int count = ANode->ChildCount();
        if (ofThisClass) {
          for (int i = count - 1; i >= 0; --i) {
            Prefetch(items, i);
            DeleteChild(items[i], ANames);
          }
        } else {
          for (int i = 0; i < count; ++i) DeleteChild(items[i], ANames);
        }
        ANode->ForgetChildren();
      }
      if (ofThisClass) Free(ANode, ANames);
      else delete ANode;
    }
    // Leaves, most nodes, are freed in their parent's loop rather than by a call.
    static void DeleteChild(TQJson* AChild, NodeName::ReleaseBatch& ANames) {
      if (TQJson::IsContainerKind(AChild->FDataType)) Delete(AChild, ANames);
      else if (IsOfThisClass(AChild)) Free(AChild, ANames);
      else delete AChild;
    }
    // What the destructor and operator delete do for a node of exactly this
    // class whose children are gone, inline; a shared name is let go through
    // ANames.
    static void Free(TQJson* ANode, NodeName::ReleaseBatch& ANames) noexcept {
      ANode->FreeValue();
      ANode->DropExtras();
      ANode->FName.ReleaseInto(ANames);
      ANode->FName.~NodeName();
      detail::FreeNodeBlock(ANode);
    }
    // Where recycled nodes go: to the pool's Push when it has events of a
    // user; otherwise kept in batches, each under one lock of the pool (its
    // atomic step would wait for the teardown's stores at every node), the
    // room left counted here so that no node is cleared only to be freed.
    struct Keeper {
      Keeper(TQJsonPool* APool, bool APlain) : pool(APool), plain(APlain), room(APlain ? APool->Room() : 0) {}
      TQJsonPool* pool;
      bool plain;  // the pool has its own events only (looked at once for a whole subtree)
      int room;    // plain: how many more nodes the pool takes, as far as known
      int count = 0;
      void* nodes[kKeptBatch];
    };
    // Whether the pool would free what it is given, so that nodes are
    // deleted here directly instead, with all they hold.
    static bool PoolFrees(const Keeper& AKeeper) { return AKeeper.plain && AKeeper.room == 0; }
    static void Keep(Keeper& AKeeper, TQJson* ANode, NodeName::ReleaseBatch& ANames) {
      if (!AKeeper.plain) {
        AKeeper.pool->Push(ANode);
        return;
      }
      AKeeper.nodes[AKeeper.count++] = ANode;
      --AKeeper.room;
      if (AKeeper.count == kKeptBatch) Flush(AKeeper, ANames);
    }
    // Hands the batch to the pool; nodes it has no room for after all
    // (other threads filled it meanwhile) are freed as its free event would.
    static void Flush(Keeper& AKeeper, NodeName::ReleaseBatch& ANames) {
      const int kept = AKeeper.pool->TryKeepMany(AKeeper.nodes, AKeeper.count);
      if (kept < AKeeper.count) AKeeper.room = 0;
      for (int i = kept; i < AKeeper.count; ++i) Delete(static_cast<TQJson*>(AKeeper.nodes[i]), ANames);
      AKeeper.count = 0;
    }
    // A child of a node being recycled: given to the pool with all below it,
    // or deleted once the pool would only free it.
    static void RecycleChild(TQJson* AChild, Keeper& AKeeper, NodeName::ReleaseBatch& ANames) {
      if (PoolFrees(AKeeper)) {
        Delete(AChild, ANames);
      } else {
        AChild->FParent = nullptr;
        Recycle(AChild, AKeeper, ANames);
      }
    }
    // Gives a node and all below it to the pool, children first, as long as
    // it keeps them; the rest is deleted.
    static void Recycle(TQJson* ANode, Keeper& AKeeper, NodeName::ReleaseBatch& ANames) {
      if (TQJson::IsContainerKind(ANode->FDataType)) {
        TQJson* const* items = ANode->ChildItems();
        const int count = ANode->ChildCount();
        // Should a derived node's own code raise, the list keeps only the
        // children not handed over yet.
        if (AKeeper.plain && IsOfThisClass(ANode)) {
          int i = count - 1;
          try {
            for (; i >= 0; --i) {
              Prefetch(items, i);
              RecycleChild(items[i], AKeeper, ANames);
            }
          } catch (...) {
            ANode->KeepFirstChildren(i);
            throw;
          }
        } else {
          int i = 0;
          try {
            for (; i < count; ++i) RecycleChild(items[i], AKeeper, ANames);
          } catch (...) {
            ANode->ForgetFirstChildren(i + 1);
            throw;
          }
        }
        ANode->ForgetChildren();
      }
      // A node that will not be kept is freed as it is: clearing it first
      // would be wasted work. Events of the pool's user see it cleared.
      if (PoolFrees(AKeeper)) {
        Delete(ANode, ANames);
        return;
      }
      ANode->SetDataType(jdtNull);
      // The name is emptied as the Name setter would; for a node of exactly
      // this class, whose NodeNamed does nothing, a shared name goes through
      // the batch.
      if (!ANode->FName.Empty()) {
        if (IsOfThisClass(ANode)) {
          ANode->FName.ReleaseInto(ANames);
          ANode->FNameHashed = false;
        } else {
          ANode->SetName(std::u16string_view());
        }
      }
      // A recycled node must not carry its former document's comment, user
      // data or case rule into the next use that takes it from the pool: a
      // copy or a search result, which no parent gives a rule, starts with
      // the rule of a new node.
      ANode->DropExtras();
      ANode->FCommentStyle = jcsInherited;
      ANode->FIgnoreCase = !DefaultCaseSensitive;
      Keep(AKeeper, ANode, ANames);
    }
  };
  // The names of a subtree's nodes are mostly shared: they are counted down
  // together when the subtree is gone.
  NodeName::ReleaseBatch names;
  TQJsonPool* pool = NodePool.load(std::memory_order_acquire);
  if (pool == nullptr) {
    Subtree::Delete(AJson, names);
    return;
  }
  Subtree::Keeper keeper(pool, detail::PoolIsPlain(pool));
  try {
    Subtree::Recycle(AJson, keeper, names);
  } catch (...) {
    if (keeper.count != 0) Subtree::Flush(keeper, names);  // what was gathered still goes to the pool
    throw;
  }
  if (keeper.count != 0) Subtree::Flush(keeper, names);
}

inline void TQJson::InitValue(TQJsonDataType K) {
  switch (K) {
    case jdtString:
      new (&FValue.s) CompactString();
      break;
    case jdtFloat:
    case jdtDateTime:
      FValue.f = 0.0L;
      break;
    case jdtBcd:
      StoreBcd(platform::NullBcd);
      break;
    case jdtBoolean:
      FValue.i = 0;
      FValue.b = false;
      break;
    case jdtArray:
    case jdtObject:
      FValue.list = ChildList{nullptr, 0, 0};
      break;
    default:
      FValue.i = 0;
      break;
  }
}

TBcd TQJson::LoadBcd() const {
  if (FValue.bcd[0] == kBcdOnHeap) {
    TBcd* heap;
    std::memcpy(&heap, FValue.bcd + 8, sizeof heap);
    return *heap;
  }
  TBcd v;
  v.Precision = FValue.bcd[0];
  v.SignSpecialPlaces = FValue.bcd[1];
  std::memcpy(v.Fraction, FValue.bcd + 2, 14);
  return v;
}

// Stores into a node that already is jdtBcd (its old record is replaced).
void TQJson::StoreBcd(const TBcd& AValue) {
  if (FValue.bcd[0] == kBcdOnHeap && FDataType == jdtBcd) {
    TBcd* heap;
    std::memcpy(&heap, FValue.bcd + 8, sizeof heap);
    *heap = AValue;
    return;
  }
  if (AValue.Precision <= kInlineBcdDigits) {
    FValue.bcd[0] = AValue.Precision;
    FValue.bcd[1] = AValue.SignSpecialPlaces;
    std::memcpy(FValue.bcd + 2, AValue.Fraction, 14);
  } else {
    TBcd* heap = new TBcd(AValue);
    FValue.bcd[0] = kBcdOnHeap;
    std::memcpy(FValue.bcd + 8, &heap, sizeof heap);
  }
}

void TQJson::SetDataType(TQJsonDataType K) {
  if (K == FDataType) return;
  if (FDataType <= jdtNull) {  // no value to free: the usual case of a new node
    InitValue(K);
    FDataType = K;
    return;
  }
  if (IsContainerKind(FDataType)) {
    Clear();
    if (IsContainerKind(K)) {  // the emptied list serves the other container kind
      FDataType = K;
      return;
    }
  }
  FreeValue();
  InitValue(K);
  FDataType = K;
}

void TQJson::EnsureContainer(TQJsonDataType ANewType) {
  if (IsContainerKind(FDataType)) return;
  FreeValue();
  FDataType = ANewType;
  CreateChildList();
}

void TQJson::CreateChildList() {
  if (!IsContainerKind(FDataType)) throw Exception(Format(kMsgNotContainer, FName.View()));
  FValue.list = ChildList{nullptr, 0, 0};
  FChildrenInline = false;
  FInlineCount = 0;
}

// ---------------------------------------------------------------- child list

void TQJson::MoveChildrenToArray(size_t ACapacity) {
  auto* items = static_cast<TQJson**>(detail::AllocateSmallBlock(sizeof(TQJson*) * ACapacity));
  const int count = FInlineCount;
  for (int i = 0; i < count; ++i) items[i] = FValue.inlineItems[i];
  FChildrenInline = false;
  FInlineCount = 0;
  FValue.list = ChildList{items, count, static_cast<int32_t>(ACapacity)};
}

void TQJson::ReserveChildSlot() {
  // The first children of a list without an array stay in the value store.
  if (!FChildrenInline && FValue.list.capacity == 0) {
    FChildrenInline = true;
    FInlineCount = 0;
  }
  if (FChildrenInline) {
    if (FInlineCount < kInlineChildren) return;
    MoveChildrenToArray(4);
  }
  ChildList& l = FValue.list;
  if (l.count == l.capacity) {
    const int32_t grown = l.capacity < 4 ? 4 : l.capacity * 2;
    auto* items = static_cast<TQJson**>(detail::AllocateSmallBlock(sizeof(TQJson*) * static_cast<size_t>(grown)));
    if (l.count != 0) std::memcpy(items, l.items, sizeof(TQJson*) * static_cast<size_t>(l.count));
    detail::FreeSmallBlock(l.items, sizeof(TQJson*) * static_cast<size_t>(l.capacity));
    l.items = items;
    l.capacity = grown;
  }
}

void TQJson::ListInsert(int AIndex, TQJson* AChild) {
  ReserveChildSlot();
  if (FChildrenInline) {
    const int n = FInlineCount;
    TQJson** items = FValue.inlineItems;
    for (int i = n; i > AIndex; --i) items[i] = items[i - 1];
    items[AIndex] = AChild;
    FInlineCount = n + 1;
    return;
  }
  ChildList& l = FValue.list;
  if (AIndex < l.count) {
    std::memmove(l.items + AIndex + 1, l.items + AIndex, sizeof(TQJson*) * static_cast<size_t>(l.count - AIndex));
  }
  l.items[AIndex] = AChild;
  ++l.count;
}

void TQJson::FitChildList() {
  if (FChildrenInline) return;
  ChildList& l = FValue.list;
  const size_t used = sizeof(TQJson*) * static_cast<size_t>(l.count);
  const size_t held = sizeof(TQJson*) * static_cast<size_t>(l.capacity);
  if (l.capacity != 0 && l.count <= kInlineChildren) {  // the children fit the node
    TQJson** const items = l.items;
    const auto count = static_cast<size_t>(l.count);
    l = ChildList{nullptr, 0, 0};
    TryAppendInline(items, count);
    detail::FreeSmallBlock(items, held);
    return;
  }
  if (detail::SmallBlockBytes(used) >= detail::SmallBlockBytes(held)) return;
  TQJson** items = nullptr;
  if (l.count != 0) {
    items = static_cast<TQJson**>(detail::AllocateSmallBlock(used));
    std::memcpy(items, l.items, used);
  }
  detail::FreeSmallBlock(l.items, held);
  l.items = items;
  l.capacity = l.count;
}

namespace {

// Out of line, so that the list functions that check for it need no frame
// for building the message.
[[noreturn, gnu::cold, gnu::noinline]] void RaiseNotContainer(std::u16string_view AName) {
  throw Exception(Format(kMsgNotContainer, AName));
}

}  // namespace

void TQJson::AppendToChildList(TQJson* const* AItems, size_t ACount) {
  if (!IsContainerKind(FDataType)) RaiseNotContainer(FName.View());
  if (TryAppendInline(AItems, ACount)) return;
  if (FChildrenInline) MoveChildrenToArray(static_cast<size_t>(FInlineCount) + ACount);
  ChildList& l = FValue.list;
  const size_t total = static_cast<size_t>(l.count) + ACount;
  if (total > static_cast<size_t>(l.capacity)) {
    if (total > static_cast<size_t>(INT32_MAX)) throw std::bad_alloc();
    auto* items = static_cast<TQJson**>(detail::AllocateSmallBlock(sizeof(TQJson*) * total));
    if (l.capacity != 0) {
      if (l.count != 0) std::memcpy(items, l.items, sizeof(TQJson*) * static_cast<size_t>(l.count));
      detail::FreeSmallBlock(l.items, sizeof(TQJson*) * static_cast<size_t>(l.capacity));
    }
    l.items = items;
    l.capacity = static_cast<int32_t>(total);
  }
  TQJson** const target = l.items + l.count;
  if (ACount <= 2) {
    if (ACount != 0) target[0] = AItems[0];
    if (ACount == 2) target[1] = AItems[1];
  } else {
    std::memcpy(target, AItems, sizeof(TQJson*) * ACount);
  }
  l.count = static_cast<int32_t>(total);
}

void TQJson::ForgetFirstChildren(int ACount) noexcept {
  const int rest = ChildCount() - ACount;
  TQJson** items = ChildItems();
  std::memmove(items, items + ACount, sizeof(TQJson*) * static_cast<size_t>(rest));
  KeepFirstChildren(rest);
}

void TQJson::ListDelete(int AIndex) {
  if (FChildrenInline) {
    const int n = FInlineCount - 1;
    for (int i = AIndex; i < n; ++i) FValue.inlineItems[i] = FValue.inlineItems[i + 1];
    FInlineCount = n;
    return;
  }
  ChildList& l = FValue.list;
  --l.count;
  if (AIndex < l.count) {
    std::memmove(l.items + AIndex, l.items + AIndex + 1, sizeof(TQJson*) * static_cast<size_t>(l.count - AIndex));
  }
}

TQJson* TQJson::GetItems(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw platform::EArgumentOutOfRangeException();
  return ChildItems()[AIndex];
}

int TQJson::ItemIndex() const {
  if (FParent == nullptr) return -1;
  TQJson* const* items = FParent->ChildItems();
  const int n = FParent->ChildCount();
  for (int i = 0; i < n; ++i) {
    if (items[i] == this) return i;
  }
  return -1;
}

TQJson* TQJson::Root() {
  TQJson* n = this;
  while (n->FParent != nullptr) n = n->FParent;
  return n;
}

// ---------------------------------------------------------------- properties

void* TQJson::Data() const noexcept {
  return FHasExtras ? detail::NodeExtrasOf(this).data : nullptr;
}

void TQJson::SetData(void* Value) {
  if (FHasExtras) {
    detail::NodeExtrasOf(this).data = Value;
  } else if (Value != nullptr) {
    detail::MakeNodeExtras(this).data = Value;
    FHasExtras = true;
  }
}

std::u16string TQJson::Comment() const {
  const CompactString* comment = CommentText();
  return comment != nullptr ? comment->Str() : std::u16string();
}

const CompactString* TQJson::CommentText() const noexcept {
  return FHasExtras ? &detail::NodeExtrasOf(this).comment : nullptr;
}

void TQJson::SetComment(std::u16string_view Value) {
  if (FHasExtras) {
    detail::NodeExtrasOf(this).comment = Value;
  } else if (!Value.empty()) {
    detail::MakeNodeExtras(this).comment = Value;
    FHasExtras = true;
  }
}

void TQJson::SetNameDirect(std::u16string_view AName) {
  FName = AName;
  FNameHashed = false;
}

void TQJson::SetName(std::u16string_view Value) {
  if (FName.View() == Value) return;
  if (FParent != nullptr && FParent->IndexOf(Value) != -1) {
    throw Exception(Format(kMsgDuplicateName, Value));
  }
  SetNameDirect(Value);
  NodeNamed(this);
}

void TQJson::SetIgnoreCase(bool Value) {
  if (Value != FIgnoreCase) ApplyIgnoreCase(Root(), Value);
}

void ApplyIgnoreCase(TQJson* AJson, bool AValue) {
  AJson->FIgnoreCase = AValue;
  if (AJson->FNameHashed) AJson->FName.KeepHash(AJson->HashName(AJson->FName.View()), AValue);
  for (TQJson* child : *AJson) ApplyIgnoreCase(child, AValue);
}

std::u16string TQJson::AsString() const {
  switch (FDataType) {
    case jdtString:
      return FValue.s.Str();
    case jdtUnknown:
    case jdtNull:
      return std::u16string();
    default:
      return Value();
  }
}

void TQJson::SetAsString(std::u16string_view Value) {
  if (FDataType == jdtString) {
    FValue.s = Value;
    return;
  }
  SetDataType(jdtString);
  FValue.s = Value;
}

// ---------------------------------------------------------------- names and lookup

uint32_t TQJson::HashName(std::u16string_view AName) const {
  if (!FIgnoreCase) return dadevar::HashBytes(AName.data(), AName.size() * sizeof(char16_t));
  char16_t local[64];
  std::u16string heap;
  char16_t* folded = local;
  if (AName.size() > std::size(local)) {
    heap.resize(AName.size());
    folded = heap.data();
  }
  for (size_t i = 0; i < AName.size(); ++i) folded[i] = FoldAscii(AName[i]);
  return dadevar::HashBytes(folded, AName.size() * sizeof(char16_t));
}

uint32_t TQJson::NameHash() const {
  if (!FNameHashed) return 0;
  return FName.IsHeap() ? FName.KeptHash(FIgnoreCase) : HashName(FName.View());
}

void TQJson::CopyNameHash(const TQJson* ASource) {
  // A hash under the other case rule would be wrong here: it is computed again when asked for.
  if (!ASource->FNameHashed || ASource->FIgnoreCase != FIgnoreCase) return;
  FNameHashed = true;
  FName.KeepHash(ASource->NameHash(), FIgnoreCase);
}

// A short name lives in the node: comparing it costs less than hashing it,
// so only long names are compared through their kept hash first (through
// the bits of it in the node, so other names' blocks are never read). A
// child keeps its hash under its own case rule, which differs from its
// parent's after a move or an attach of the subtree around it: its name is
// then compared directly.
bool TQJson::HasSameLengthName(TQJson* K, std::u16string_view AName, uint32_t AHash, bool AIgnoreCase) {
  if (!K->FName.IsHeap()) {
    K->FNameHashed = true;
  } else if (K->FIgnoreCase == AIgnoreCase) {
    if (!K->FNameHashed) {
      K->FName.KeepHash(K->HashName(K->FName.View()), K->FIgnoreCase);
      K->FNameHashed = true;
    }
    if (K->FName.KeptHashBits() != static_cast<uint16_t>(AHash)) return false;
  }
  return SameName(K->FName.View(), AName, AIgnoreCase);
}

int TQJson::IndexOf(std::u16string_view AName) {
  const int n = Count();
  if (n == 0) return -1;
  const uint32_t h = AName.size() > NodeName::kInlineCapacity ? HashName(AName) : 0;
  TQJson* const* items = ChildItems();
  for (int i = 0; i < n; ++i) {
    if (HasNameOf(items[i], AName, h, FIgnoreCase)) return i;
  }
  return -1;
}

TQJson* TQJson::ItemByName(std::u16string_view AName) {
  if (FDataType == jdtObject) {
    const int i = IndexOf(AName);
    if (i != -1) return ChildItems()[i];
  }
  if (!AName.empty() && AName[0] == u'[' && IsContainerKind(FDataType)) {
    const std::u16string text(AName);  // the readers need a terminated text
    const char16_t* p = text.c_str() + 1;
    dadevar::SkipWhitespace(p);
    int64_t index = 0;
    if (dadevar::ReadInteger(p, index) > 0) {
      dadevar::SkipWhitespace(p);
      if (*p == u']' && p + 1 == text.c_str() + text.size() && index >= 0 && index < Count()) {
        return ChildItems()[index];
      }
    }
  }
  return nullptr;
}

std::u16string TQJson::ValueByName(std::u16string_view AName, std::u16string_view ADefVal) {
  TQJson* m = ItemByName(AName);
  return m != nullptr ? m->AsString() : std::u16string(ADefVal);
}

// ---------------------------------------------------------------- building

TQJson* TQJson::Add() {
  TQJson* n = NewChildNode();
  try {
    Add(n);
  } catch (...) {
    ReleaseNode(n);  // the list could not take it
    throw;
  }
  return n;
}

// Refuses a node that would make the tree a cycle. Only a node with
// children can be an ancestor, so the walk up from AParent (as long as the
// tree is deep) is skipped for the usual new leaf or empty container:
// building a deep tree would otherwise take time square in its depth.
static void CheckNotSelfOrAncestor(const TQJson* AParent, const TQJson* ANode) {
  if (ANode == AParent) throw Exception(kMsgAttachSelf);
  if (ANode->Count() != 0 && ANode->IsParentOf(AParent)) throw Exception(kMsgMoveUnderChild);
}

void TQJson::AttachChild(TQJson* AChild, int AIndex) {
  // Room first: a list that cannot grow leaves the child where it was.
  EnsureContainer(jdtObject);
  ReserveChildSlot();
  if (AChild->FParent != nullptr) AChild->FParent->Remove(AChild);
  ListInsert(AIndex, AChild);
  AChild->FParent = this;
  if (AChild->FIgnoreCase != FIgnoreCase) {
    AChild->FIgnoreCase = FIgnoreCase;
    AChild->FNameHashed = false;  // its kept hash was taken under the other rule
  }
}

int TQJson::Add(TQJson* ANode) {
  if (ANode->FParent == this) return ANode->ItemIndex();
  CheckNotSelfOrAncestor(this, ANode);
  AttachChild(ANode, Count());
  return ChildCount() - 1;
}

TQJson* TQJson::Add(std::u16string_view AName) {
  TQJson* n = Add();
  n->SetNameDirect(AName);
  NodeNamed(n);
  return n;
}

TQJson* TQJson::Add(std::u16string_view AName, TQJsonDataType ADataType) {
  TQJson* n = Add(AName);
  n->SetDataType(ADataType);
  return n;
}

int TQJson::Add(std::u16string_view AName, TQJson* AChild) {
  CheckNotSelfOrAncestor(this, AChild);
  AChild->SetNameDirect(AName);
  const int r = Add(AChild);
  NodeNamed(AChild);
  return r;
}

TQJson* TQJson::AddArray(std::u16string_view AName) { return Add(AName, jdtArray); }

void TQJson::Insert(int AIndex, TQJson* AChild) {
  if (AChild->FParent == this) return;
  CheckNotSelfOrAncestor(this, AChild);
  const int n = Count();
  AttachChild(AChild, AIndex <= 0 ? 0 : (AIndex >= n ? n : AIndex));
}

TQJson* TQJson::Insert(int AIndex, std::u16string_view AName, TQJsonDataType ADataType) {
  TQJson* n = NewChildNode();
  try {
    Insert(AIndex, n);
  } catch (...) {
    ReleaseNode(n);  // the list could not take it
    throw;
  }
  n->SetName(AName);
  n->SetDataType(ADataType);
  return n;
}

TQJson* TQJson::Insert(int AIndex, std::u16string_view AName) { return Insert(AIndex, AName, jdtUnknown); }

// ---------------------------------------------------------------- unlinking

TQJson* TQJson::Remove(int AItemIndex) {
  if (AItemIndex < 0 || AItemIndex >= Count()) return nullptr;
  TQJson* k = ChildItems()[AItemIndex];
  ListDelete(AItemIndex);
  k->FParent = nullptr;
  return k;
}

void TQJson::Remove(TQJson* AJson) {
  if (AJson != nullptr && AJson->FParent == this) Remove(AJson->ItemIndex());
}

void TQJson::Detach() {
  if (FParent != nullptr) FParent->Remove(this);
}

bool TQJson::IsChildOf(const TQJson* AParent) const {
  for (const TQJson* p = FParent; p != nullptr; p = p->FParent) {
    if (p == AParent) return true;
  }
  return false;
}

bool TQJson::IsParentOf(const TQJson* AChild) const { return AChild != nullptr && AChild->IsChildOf(this); }

void TQJson::Clear() {
  if (!IsContainerKind(FDataType)) return;
  const int n = ChildCount();
  int i = 0;
  try {
    for (; i < n; ++i) ReleaseNode(ChildItems()[i]);
  } catch (...) {
    // A release that raised has still taken its child: the list keeps only
    // those not handed over, so that no node is owned twice.
    ForgetFirstChildren(i + 1);
    throw;
  }
  ForgetChildren();
}

void TQJson::NodeNamed(TQJson*) {}
void TQJson::ParseFinished() {}

}  // namespace vozaz
