// Tree editing: deleting, moving, replacing, resetting and copying nodes.
#include <cstring>

#include "json/messages.h"
#include "json/vozaz.h"
#include "platform/format.h"

namespace vozaz {

using platform::Exception;
using platform::Format;

void TQJson::Delete(int AIndex) {
  TQJson* k = Remove(AIndex);
  if (k != nullptr) ReleaseNode(k);
}

void TQJson::Delete(std::u16string_view AName) {
  const int i = IndexOf(AName);
  if (i != -1) Delete(i);
}

void TQJson::Delete() {
  if (FParent != nullptr) {
    FParent->Delete(ItemIndex());
  } else {
    delete this;
  }
}

void TQJson::MoveTo(TQJson* ANewParent, int AIndex) {
  if (ANewParent == this) throw Exception(kMsgAttachSelf);
  if (ANewParent == FParent) {
    const int from = ItemIndex();
    if (AIndex < 0 || AIndex >= FParent->Count()) throw platform::EArgumentOutOfRangeException();
    if (from == AIndex) return;
    TQJson** items = FParent->ChildItems();
    if (from < AIndex) {
      std::memmove(items + from, items + from + 1, sizeof(TQJson*) * static_cast<size_t>(AIndex - from));
    } else {
      std::memmove(items + AIndex + 1, items + AIndex, sizeof(TQJson*) * static_cast<size_t>(from - AIndex));
    }
    items[AIndex] = this;
    return;
  }
  if (IsParentOf(ANewParent)) throw Exception(kMsgMoveUnderChild);
  if (!IsContainerKind(ANewParent->FDataType)) throw Exception(kMsgParentNotContainer);
  if (ANewParent->FDataType == jdtObject) {
    if (FName.Empty()) throw Exception(kMsgUnnamedInObject);
    if (ANewParent->IndexOf(FName.View()) != -1) throw Exception(Format(kMsgDuplicateName, FName.View()));
  }
  ANewParent->ReserveChildSlot();  // a list that cannot grow leaves the node where it was
  if (FParent != nullptr) FParent->Remove(this);
  const int n = ANewParent->Count();
  ANewParent->ListInsert(AIndex >= n ? n : (AIndex <= 0 ? 0 : AIndex), this);
  FParent = ANewParent;
  NodeNamed(this);
}

void TQJson::AttachTo(TQJson* ANewParent) { MoveTo(ANewParent, 2147483647); }

void TQJson::Replace(int AIndex, TQJson* ANewItem) {
  TQJson* old = GetItems(AIndex);
  if (ANewItem == this) throw Exception(kMsgAttachSelf);
  if (ANewItem->IsParentOf(this)) throw Exception(kMsgMoveUnderChild);
  if (ANewItem->FParent == this) throw Exception(kMsgAlreadyChild);
  // Out of its list before the old child goes: it may lie below that child,
  // whose teardown would otherwise recycle it.
  if (ANewItem->FParent != nullptr) ANewItem->FParent->Remove(ANewItem->ItemIndex());
  delete old;
  ANewItem->FParent = this;
  ChildItems()[AIndex] = ANewItem;
}

void TQJson::Reset(bool ADetach) {
  if (ADetach && FParent != nullptr) {
    FParent->Remove(this);
    FParent = nullptr;
  }
  SetNameDirect(std::u16string_view());
  SetDataType(jdtUnknown);
  SetComment(std::u16string_view());
  FCommentStyle = jcsIgnore;
  SetData(nullptr);
  FIgnoreCase = !DefaultCaseSensitive;
}

void TQJson::ResetNull() { SetDataType(jdtNull); }

void TQJson::CopyValueFrom(const TQJson* ANode) {
  SetDataType(ANode->FDataType);
  switch (FDataType) {
    case jdtString:
      FValue.s = ANode->FValue.s.View();
      break;
    case jdtBcd:
      StoreBcd(ANode->LoadBcd());
      break;
    case jdtInteger:
    case jdtFloat:
    case jdtBoolean:
    case jdtDateTime:
      std::memcpy(static_cast<void*>(&FValue), &ANode->FValue, sizeof FValue);
      break;
    default:
      break;
  }
}

namespace {

// The child copy that Assign is about to make through the virtual Assign of
// a node it just added: that target is new and lies outside the source, so
// the checks for a source around or below it cannot fail. Skipping them
// keeps the copy of a deep tree linear (each check walks up to the root).
struct ChildCopy {
  const TQJson* target = nullptr;
  const TQJson* source = nullptr;
};
constinit thread_local ChildCopy tChildCopy;

// Marks a child copy for the Assign it makes; the mark never outlives it.
class ChildCopyScope {
 public:
  ChildCopyScope(const TQJson* ATarget, const TQJson* ASource) { tChildCopy = {ATarget, ASource}; }
  ~ChildCopyScope() { tChildCopy = {}; }
  ChildCopyScope(const ChildCopyScope&) = delete;
  ChildCopyScope& operator=(const ChildCopyScope&) = delete;
};

}  // namespace

void TQJson::Assign(TQJson* ANode) {
  const bool childCopy = tChildCopy.target == this && tChildCopy.source == ANode;
  tChildCopy = {};
  // Our children are released before the source is read, which frees a
  // source below this node, and a source that contains this node would grow
  // while it is copied: such a source is copied first. Only a node with
  // children contains others, which spares the walks for the usual copy
  // into a new node.
  if (!childCopy) {
    const bool sourceBelow = Count() != 0 && IsParentOf(ANode);
    const bool sourceAround = ANode->Count() != 0 && (ANode == this || IsChildOf(ANode));
    if (sourceBelow || sourceAround) {
      TQJson* snapshot = ANode->Copy();
      try {
        Assign(snapshot);
      } catch (...) {
        ReleaseNode(snapshot);
        throw;
      }
      ReleaseNode(snapshot);
      return;
    }
  }
  if (!IsContainerKind(ANode->FDataType)) {
    CopyValueFrom(ANode);
    return;
  }
  SetDataType(ANode->FDataType);
  Clear();
  for (TQJson* s : *ANode) {
    TQJson* n;
    if (s->FName.Empty()) {
      n = Add();
    } else {
      n = Add(s->FName.View());
      n->CopyNameHash(s);
    }
    ChildCopyScope scope(n, s);
    n->Assign(s);
  }
}

TQJson* TQJson::Copy() {
  TQJson* n = NewChildNode();
  try {
    n->Assign(this);
  } catch (...) {
    ReleaseNode(n);
    throw;
  }
  return n;
}

TQJson* TQJson::Clone() { return Copy(); }

}  // namespace vozaz
