// Walks over the descendants of a node: offering them to callbacks, finding,
// deleting and copying by filter, and searching by name and by value.
#include <optional>

#include "json/vozaz.h"
#include "platform/format.h"
#include "platform/regex.h"
#include "text/dadevar.h"

namespace vozaz {

using platform::Variant;

// Runs the tree walks that the TQJson methods at the end start from their own node. The templates
// hand a child to the callback with the root, an accept flag and the caller's tag, then act on the
// flag it leaves; the root itself is not offered. Name and pattern searches append their matches
// to the caller's list, while value searches compare nodes with a variant. Since a callback may
// change the tree, the visiting, finding and deleting walks ask StillAt before they go into a
// child.
struct TQJson::TTraversal {
  // The walks take the callback as any callable with the filter's
  // parameters, so both forms run the same code. A callback may delete the
  // node it is offered: a child is walked into only while it is still where it
  // was offered, and a deleted one is never read again.
  static bool StillAt(const TQJson* ANode, int AIndex, const TQJson* AChild) {
    // The index is tested first, since a deletion may have left fewer children than AIndex. Only
    // the pointer is compared, not what it points at, so a child that was deleted may be passed.
    return AIndex < ANode->Count() && ANode->ChildItems()[AIndex] == AChild;
  }

  template <class F>
  static void ForEach(TQJson* ARoot, TQJson* ANode, const F& ACallback, bool ANest, void* ATag, bool& AAccept) {
    // AAccept is one flag for the whole walk, passed by reference through the recursion: once a
    // callback sets it to false, the loops of all levels end. Count is read again on each pass
    // because the callback may remove children.
    for (int i = 0; AAccept && i < ANode->Count(); ++i) {
      TQJson* child = ANode->ChildItems()[i];
      ACallback(ARoot, child, AAccept, ATag);
      if (AAccept && ANest && StillAt(ANode, i, child)) ForEach(ARoot, child, ACallback, ANest, ATag, AAccept);
    }
  }

  template <class F>
  static TQJson* FindIf(TQJson* ARoot, TQJson* ANode, const F& AFilter, bool ANest, void* ATag) {
    const int n = ANode->Count();
    for (int i = 0; i < n; ++i) {
      TQJson* child = ANode->GetItems(i);
      // Set anew for each child, so a filter that leaves the flag alone accepts the node.
      bool accept = true;
      AFilter(ARoot, child, accept, ATag);
      if (accept) return child;
      if (ANest && StillAt(ANode, i, child)) {
        if (TQJson* found = FindIf(ARoot, child, AFilter, ANest, ATag)) return found;
      }
    }
    return nullptr;
  }

  // Post-order: a child's descendants are offered, and maybe deleted, first.
  template <class F>
  static void DeleteIf(TQJson* ARoot, TQJson* ANode, const F& AFilter, bool ANest, void* ATag) {
    // The index moves on only past a child that stays. With children a, b, c and a filter that
    // accepts b alone, b is deleted at 1, c moves to 1 and is offered next under the same index.
    int i = 0;
    while (i < ANode->Count()) {
      TQJson* child = ANode->ChildItems()[i];
      if (ANest) {
        DeleteIf(ARoot, child, AFilter, ANest, ATag);
        if (!StillAt(ANode, i, child)) continue;  // a filter deleted it: the next child is at i
      }
      bool accept = true;
      AFilter(ARoot, child, accept, ATag);
      // The filter may have deleted the child itself; a Delete(i) now would hit the sibling that
      // moved into its place.
      if (!StillAt(ANode, i, child)) continue;
      if (accept) {
        ANode->Delete(i);
      } else {
        ++i;
      }
    }
  }

  // Copies the accepted children of ASource into ATarget, a container.
  template <class F>
  static void CopyChildrenIf(TQJson* ARoot, const TQJson* ASource, TQJson* ATarget, const F& AFilter, void* ATag) {
    for (int i = 0; i < ASource->Count(); ++i) {
      bool accept = true;
      AFilter(ARoot, ASource->GetItems(i), accept, ATag);
      // A rejected container is dropped with all it holds, since its children are not offered.
      if (!accept) continue;
      const TQJson* child = ASource->GetItems(i);  // read again: the filter may have changed the list
      TQJson* copy = ATarget->Add(child->FName.View(), child->FDataType);
      // A container is added without its children and filled by the recursion, so the filter
      // decides on each of them; a value node is copied whole.
      if (IsContainerKind(child->FDataType)) {
        CopyChildrenIf(ARoot, child, copy, AFilter, ATag);
      } else {
        copy->CopyValueFrom(child);
      }
    }
  }

  // The starting node is copied without being offered to the filter, which decides on its
  // descendants only.
  template <class F>
  static TQJson* CopyIf(TQJson* ANode, const F& AFilter, void* ATag) {
    TQJson* copy = ANode->NewChildNode();
    try {
      copy->SetName(ANode->FName.View());
      if (IsContainerKind(ANode->FDataType)) {
        copy->SetDataType(ANode->FDataType);
        CopyChildrenIf(ANode, ANode, copy, AFilter, ATag);
      } else {
        copy->CopyValueFrom(ANode);
      }
    } catch (...) {
      // The half-built copy has not been handed to the caller yet, so it is released here when a
      // filter throws.
      ANode->ReleaseNode(copy);
      throw;
    }
    return copy;
  }

  // The hash and the case rule come from the starting node and hold on every level; the
  // FIgnoreCase of a nested node is not consulted. A match is listed before the matches beneath
  // it.
  static void ItemByName(TQJson* ANode, std::u16string_view AName, uint32_t AHash, bool AIgnoreCase,
                         std::vector<TQJson*>& AList, bool ANest, int& AFound) {
    const int n = ANode->Count();
    for (int i = 0; i < n; ++i) {
      TQJson* child = ANode->ChildItems()[i];
      if (TQJson::HasNameOf(child, AName, AHash, AIgnoreCase)) {
        AList.push_back(child);
        ++AFound;
      }
      if (ANest) ItemByName(child, AName, AHash, AIgnoreCase, AList, ANest, AFound);
    }
  }

  static int ItemByRegex(TQJson* ANode, platform::TRegEx& ARegex, std::vector<TQJson*>& AList, bool ANest) {
    int found = 0;
    const int n = ANode->Count();
    for (int i = 0; i < n; ++i) {
      TQJson* child = ANode->ChildItems()[i];
      if (ARegex.IsMatch(child->FName.View())) {
        AList.push_back(child);
        ++found;
      }
      // A child is walked into whether or not it matched, so one listed node may lie inside
      // another.
      if (ANest) found += ItemByRegex(child, ARegex, AList, ANest);
    }
    return found;
  }

  // ---- Value tests. The variant's text is made once per search, when first needed.
  struct Probe {
    // A reference, so the caller's variant must outlive the probe.
    const Variant& Value;
    bool Strict;
    std::optional<std::u16string> Text;

    const std::u16string& ValueText() {
      if (!Text) Text = platform::VarToStr(Value);
      return *Text;
    }
  };

  // The test of ContainsValue, for a value node whose parent is AParent.
  static bool ContainsTest(const TQJson* AParent, const TQJson* ANode, Probe& AProbe) {
    const TQJsonDataType kind = ANode->FDataType;
    if (kind == jdtUnknown || kind == jdtNull) return platform::VarIsNull(AProbe.Value);
    // A loose search compares texts, so the integer 5 matches the string "5".
    if (!AProbe.Strict) return ANode->AsString() == AProbe.ValueText();
    switch (kind) {
      case jdtString:
        // Whether case counts is the parent's setting, not the node's own.
        return dadevar::CompareStrings(ANode->FValue.s.CStr(), AProbe.ValueText().c_str(), AParent->FIgnoreCase) == 0;
      case jdtInteger:
      case jdtFloat:
      case jdtBoolean:
        // The variant's type is tested first, so in a strict search the text "5" does not match
        // the integer 5.
        return platform::VarIsNumeric(AProbe.Value) && ANode->AsVariant() == AProbe.Value;
      case jdtDateTime:
        return AProbe.Value.VType() == platform::varDate &&
               SameDouble(ANode->AsDateTime(), platform::VarToDouble(AProbe.Value));
      default:  // decimals never match strictly
        return false;
    }
  }

  static bool ContainsValue(const TQJson* ANode, Probe& AProbe, bool ANest) {
    // The node's own values are tested before any nested container is entered, which saves the
    // descent when one of them matches.
    for (const TQJson* child : *ANode) {
      if (!IsContainerKind(child->FDataType) && ContainsTest(ANode, child, AProbe)) return true;
    }
    if (ANest) {
      for (const TQJson* child : *ANode) {
        if (IsContainerKind(child->FDataType) && ContainsValue(child, AProbe, ANest)) return true;
      }
    }
    return false;
  }

  // The test of IndexOfValue, for any node.
  static bool IndexTest(const TQJson* ANode, const Variant& AValue, bool AStrict) {
    using namespace platform;
    const bool container = IsContainerKind(ANode->FDataType);
    if (VarIsArray(AValue)) {
      // Only one-dimensional arrays compare element by element.
      if (!container || VarArrayDimCount(AValue) != 1) return false;
      const int32_t low = VarArrayLowBound(AValue, 1);
      // Widened to 64 bits because the distance between two 32-bit bounds may not fit in 32.
      // Bounds 1 to 3 make three elements and need a container with three children.
      if (int64_t{VarArrayHighBound(AValue, 1)} - low + 1 != ANode->Count()) return false;
      for (int i = 0; i < ANode->Count(); ++i) {
        // Children count from 0 and elements from the low bound: with bounds 1 to 3, child 0 meets
        // element 1. An element that is itself an array needs a nested container in that place.
        if (!IndexTest(ANode->ChildItems()[i], VarArrayGet(AValue, {low + i}), AStrict)) return false;
      }
      return true;
    }
    if (container) return false;
    const TQJsonDataType kind = ANode->FDataType;
    const TVarType type = AValue.VType();
    switch (type) {
      case varEmpty:
      case varNull:
      case varUnknown:
        // An unknown node does not match here, while ContainsTest treats it like a null one.
        return kind == jdtNull;
      case varSmallint:
      case varInteger:
      case varShortInt:
      case varByte:
      case varWord:
      case varUInt32:
      case varInt64:
      case varUInt64:
        if (kind == jdtString) return !AStrict && ANode->AsString() == VarToStr(AValue);
        // AsInt64 truncates, so a float node of 2.7 matches the integer 2.
        return Variant(ANode->AsInt64()) == AValue;
      case varSingle:
      case varDouble:
      case varCurrency:
        if (kind == jdtString) return !AStrict && ANode->AsString() == VarToStr(AValue);
        return SameExtended(ANode->AsFloat(), VarToExtended(AValue));
      case varDate: {
        if (kind == jdtDateTime) return SameDouble(ANode->AsDateTime(), VarToDouble(AValue));
        // A string node matches when it reads as the same date in any of the known forms, whatever
        // AStrict says.
        if (kind != jdtString) return false;
        TDateTime read;
        return ReadAnyDateTime(ANode->FValue.s.CStr(), read, true) && SameDouble(read, VarToDouble(AValue));
      }
      case varOleStr:
      case varString:
      case varUString:
        return Variant(ANode->AsString()) == AValue;
      case varBoolean:
        if (kind == jdtBoolean) return Variant(ANode->AsBoolean()) == AValue;
        if (AStrict) return false;
        // Only a loose search gets here: a string must parse as a boolean, and a number counts as
        // true when it is not zero.
        if (kind == jdtString) {
          bool read;
          return TryStrToBool(ANode->FValue.s.View(), read) && read == VarToBoolean(AValue);
        }
        return Variant(ANode->AsBoolean()) == AValue;
      default:  // dispatch, error, variant, decimal and by-reference values
        return false;
    }
  }
};

void TQJson::ForEach(TQJsonFilterEvent ACallback, bool ANest, void* ATag) {
  if (!ACallback) return;
  bool accept = true;
  TTraversal::ForEach(this, this, ACallback, ANest, ATag, accept);
}

void TQJson::ForEach(const TQJsonFilterEventA& ACallback, bool ANest, void* ATag) {
  if (!ACallback) return;
  bool accept = true;
  TTraversal::ForEach(this, this, ACallback, ANest, ATag, accept);
}

TQJson* TQJson::FindIf(void* ATag, bool ANest, TQJsonFilterEvent AFilter) {
  return AFilter ? TTraversal::FindIf(this, this, AFilter, ANest, ATag) : nullptr;
}

TQJson* TQJson::FindIf(void* ATag, bool ANest, const TQJsonFilterEventA& AFilter) {
  return AFilter ? TTraversal::FindIf(this, this, AFilter, ANest, ATag) : nullptr;
}

void TQJson::DeleteIf(void* ATag, bool ANest, TQJsonFilterEvent AFilter) {
  if (AFilter) {
    TTraversal::DeleteIf(this, this, AFilter, ANest, ATag);
  } else {
    // No filter means that nothing is spared: all children go, whatever ANest says.
    Clear();
  }
}

void TQJson::DeleteIf(void* ATag, bool ANest, const TQJsonFilterEventA& AFilter) {
  if (AFilter) {
    TTraversal::DeleteIf(this, this, AFilter, ANest, ATag);
  } else {
    Clear();
  }
}

TQJson* TQJson::CopyIf(void* ATag, TQJsonFilterEvent AFilter) {
  return AFilter ? TTraversal::CopyIf(this, AFilter, ATag) : Copy();
}

TQJson* TQJson::CopyIf(void* ATag, const TQJsonFilterEventA& AFilter) {
  return AFilter ? TTraversal::CopyIf(this, AFilter, ATag) : Copy();
}

bool TQJson::ContainsName(std::u16string_view AName, bool ANest) {
  if (ItemByName(AName) != nullptr) return true;
  if (ANest) {
    for (TQJson* child : *this) {
      // Only object children are entered, so names beneath an array child are not looked at.
      if (child->FDataType == jdtObject && child->ContainsName(AName, ANest)) return true;
    }
  }
  return false;
}

bool TQJson::ContainsValue(const Variant& AValue, bool ANest, bool AStrict) {
  TTraversal::Probe probe{AValue, AStrict, std::nullopt};
  return TTraversal::ContainsValue(this, probe, ANest);
}

int TQJson::IndexOfValue(const Variant& AValue, bool AStrict) {
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    // Only direct children are tested, and the first match wins.
    if (TTraversal::IndexTest(ChildItems()[i], AValue, AStrict)) return i;
  }
  return -1;
}

int TQJson::ItemByName(std::u16string_view AName, std::vector<TQJson*>& AList, bool ANest) {
  // -1 tells an empty name from a search that found nothing, which returns 0.
  if (AName.empty()) return -1;
  int found = 0;
  // Matches are appended, so what AList held before stays, and the result counts only the new
  // ones.
  TTraversal::ItemByName(this, AName, HashName(AName), FIgnoreCase, AList, ANest, found);
  return found;
}

int TQJson::ItemByRegex(std::u16string_view ARegex, std::vector<TQJson*>& AList, bool ANest) {
  platform::TRegEx regex(ARegex);  // compiled once for the whole walk
  return TTraversal::ItemByRegex(this, regex, AList, ANest);
}

}  // namespace vozaz
