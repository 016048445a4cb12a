// Relating two trees: equality, the difference and the intersection of their
// children, and merging one into the other.
#include <cstring>
#include <memory>

#include "json/vozaz.h"

namespace vozaz {

struct TQJson::TComparison {
  // Same kind and identical stored value: no tolerance, no conversion, so
  // 1 and 1.0 differ, and so do 0.0 and -0.0.
  static bool SameStoredValue(const TQJson* A, const TQJson* B) {
    if (A->FDataType != B->FDataType) return false;
    switch (A->FDataType) {
      case jdtString:
        return A->FValue.s.View() == B->FValue.s.View();
      case jdtInteger:
        return A->FValue.i == B->FValue.i;
      case jdtFloat:
      case jdtDateTime:  // the ten significant bytes of the 80-bit value
        return std::memcmp(&A->FValue.f, &B->FValue.f, 10) == 0;
      case jdtBoolean:
        return A->FValue.b == B->FValue.b;
      case jdtBcd: {
        const TBcd a = A->LoadBcd(), b = B->LoadBcd();
        return std::memcmp(&a, &b, sizeof a) == 0;
      }
      default:  // unknown and null hold no value
        return true;
    }
  }

  // The first child of ANode named exactly AName (case-sensitive, no hash).
  static TQJson* ChildNamed(const TQJson* ANode, std::u16string_view AName) {
    for (TQJson* child : *ANode) {
      if (child->FName.View() == AName) return child;
    }
    return nullptr;
  }

  // A new last child of ATarget that is a copy of ASource under its name.
  static void AddCopy(TQJson* ATarget, std::u16string_view AName, TQJson* ASource) {
    ATarget->Add(AName)->Assign(ASource);
  }

  // Merge below its first call, where the trees are known not to overlap
  // (their check would walk up to the root at every level of a deep tree).
  static void MergeChildren(TQJson* ATarget, TQJson* ASource, TQJsonMergeMethod AMethod) {
    const int n = ASource->Count();
    const bool arraySource = ASource->FDataType == jdtArray;
    for (int i = 0; i < n; ++i) {
      TQJson* s = ASource->ChildItems()[i];
      TQJson* t = nullptr;
      if (AMethod != jmmAppend) {
        // The unnamed elements of an array by position, named children by name.
        if (arraySource && s->FName.Empty()) {
          if (i < ATarget->Count()) t = ATarget->ChildItems()[i];
        } else {
          const int at = ATarget->IndexOf(s->FName.View());
          if (at != -1) t = ATarget->ChildItems()[at];
        }
      }
      if (t == nullptr) {
        AddCopy(ATarget, s->FName.View(), s);
      } else if (AMethod == jmmAsSource || (AMethod == jmmReplace && !IsContainerKind(t->FDataType))) {
        t->Assign(s);
      } else {
        MergeChildren(t, s, AMethod);
      }
    }
  }

  // One direction of Diff: the children of A against those of B.
  static void DiffPass(TQJson* AResult, TQJson* A, TQJson* B, bool AWholeNodesDiffer) {
    if (AWholeNodesDiffer) {
      AddCopy(AResult, A->FName.View(), A);
      return;
    }
    for (TQJson* a : *A) {
      TQJson* b = ChildNamed(B, a->FName.View());
      if (b == nullptr) {
        AddCopy(AResult, a->FName.View(), a);
      } else if (!a->Equals(b)) {
        TQJson* pair = AResult->Add(a->FName.View());
        AddCopy(pair, u"Value1", a);
        AddCopy(pair, u"Value2", b);
      }
    }
  }
};

// A result under construction: given up with its subtree if building it fails.
using TResultGuard = std::unique_ptr<TQJson>;

bool TQJson::Equals(const TQJson* AJson) const {
  if (AJson == nullptr || FDataType != AJson->FDataType) return false;
  if (!IsContainerKind(FDataType)) return TComparison::SameStoredValue(this, AJson);
  const int n = Count();
  if (n != AJson->Count()) return false;
  for (int i = 0; i < n; ++i) {
    if (!ChildItems()[i]->Equals(AJson->ChildItems()[i])) return false;
  }
  return true;
}

TQJson* TQJson::Diff(TQJson* AJson) {
  TResultGuard result(TakePooledNode());
  if (AJson == nullptr) {  // nothing on the other side: all of this node differs
    TComparison::AddCopy(result.get(), FName.View(), this);
    return result.release();
  }
  // Two values have no children to compare: when they differ, they are
  // reported whole, as two nodes of different kinds are.
  const bool wholeNodesDiffer = FDataType != AJson->FDataType ||
                                (!IsContainerKind(FDataType) && !TComparison::SameStoredValue(this, AJson));
  TComparison::DiffPass(result.get(), this, AJson, wholeNodesDiffer);
  TComparison::DiffPass(result.get(), AJson, this, wholeNodesDiffer);
  return result.release();
}

TQJson* TQJson::Intersect(TQJson* AJson) {
  TResultGuard result(TakePooledNode());
  if (AJson == nullptr || FDataType != AJson->FDataType) return result.release();
  for (TQJson* a : *this) {
    for (TQJson* b : *AJson) {
      if (b->FDataType != a->FDataType || b->FName.View() != a->FName.View()) continue;
      if (IsContainerKind(a->FDataType)) {
        // One intersection for every matching b; an empty one is dropped.
        TResultGuard common(a->Intersect(b));
        if (common->Count() != 0) {
          result->Add(a->FName.View(), common.get());
          common.release();  // attached: the result owns it now
        } else {
          RecycleNode(common.release());
        }
      } else if (TComparison::SameStoredValue(a, b)) {
        TComparison::AddCopy(result.get(), a->FName.View(), a);
        break;
      }
    }
  }
  return result.release();
}

void TQJson::Merge(TQJson* ASource, TQJsonMergeMethod AMethod) {
  if (ASource == nullptr) return;
  if (ASource == this || ASource->IsParentOf(this) || IsParentOf(ASource)) {
    // Merging changes this tree, and so the source when the two overlap:
    // merge from a copy of the source as it was.
    TQJson* snapshot = ASource->Copy();
    try {
      Merge(snapshot, AMethod);
    } catch (...) {
      ReleaseNode(snapshot);
      throw;
    }
    ReleaseNode(snapshot);
    return;
  }
  TComparison::MergeChildren(this, ASource, AMethod);
}

}  // namespace vozaz
