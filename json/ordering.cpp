// Ordering of children: sorting by name, by value or by a caller's
// comparison, reversing and exchanging; and the ready-made comparisons of
// unit zuruzoz. Children only move within their parent's list: no node is
// made, copied or freed.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "json/vozaz.h"
#include "json/zuruzoz.h"
#include "text/dadevar.h"

namespace vozaz {

struct TQJson::TOrdering {
  // A comparison of two children, chosen once and handed down to the nested
  // levels: a function and the caller's comparer it calls (if any).
  struct Comparison {
    int (*Invoke)(const void* AComparer, TQJson* A, TQJson* B);
    const void* Comparer;
    int operator()(TQJson* A, TQJson* B) const { return Invoke(Comparer, A, B); }
  };

  // ---- The caller's comparers.
  static int ByEvent(const void* AComparer, TQJson* A, TQJson* B) {
    return (*static_cast<const TListSortCompareEvent*>(AComparer))(A, B);
  }
  static int ByFunction(const void* AComparer, TQJson* A, TQJson* B) {
    return (*static_cast<const TListSortCompare*>(AComparer))(A, B);
  }
  static int ByClosure(const void* AComparer, TQJson* A, TQJson* B) {
    return (*static_cast<const TListSortCompareFunc*>(AComparer))(A, B);
  }

  // ---- The built-in comparisons. Texts fold ASCII case only when both
  // nodes ignore case; the typed ones put null nodes first.
  static bool FoldCase(const TQJson* A, const TQJson* B) { return A->FIgnoreCase && B->FIgnoreCase; }

  static int ByName(const void*, TQJson* A, TQJson* B) {
    return dadevar::CompareStrings(A->FName.CStr(), B->FName.CStr(), FoldCase(A, B));
  }
  static int ByString(const void*, TQJson* A, TQJson* B) {
    if (A->FDataType == jdtString && B->FDataType == jdtString) {  // no text to make
      return dadevar::CompareStrings(A->FValue.s.CStr(), B->FValue.s.CStr(), FoldCase(A, B));
    }
    return dadevar::CompareStrings(A->AsString().c_str(), B->AsString().c_str(), FoldCase(A, B));
  }
  // True when a null node decides the order, which `AResult` then holds.
  static bool NullsFirst(const TQJson* A, const TQJson* B, int& AResult) {
    const bool nullA = A->FDataType == jdtNull, nullB = B->FDataType == jdtNull;
    if (!nullA && !nullB) return false;
    AResult = nullA == nullB ? 0 : (nullA ? -1 : 1);
    return true;
  }
  template <class T>
  static int Order(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
  }
  static int ByInteger(const void*, TQJson* A, TQJson* B) {
    int r;
    return NullsFirst(A, B, r) ? r : Order(A->AsInt64(), B->AsInt64());
  }
  static int ByFloat(const void*, TQJson* A, TQJson* B) {
    int r;
    if (NullsFirst(A, B, r)) return r;
    const Extended a = A->AsFloat(), b = B->AsFloat();
    return SameExtended(a, b) ? 0 : Order(a, b);
  }
  static int ByBoolean(const void*, TQJson* A, TQJson* B) {
    int r;
    return NullsFirst(A, B, r) ? r : int(A->AsBoolean()) - int(B->AsBoolean());
  }
  static int ByDateTime(const void*, TQJson* A, TQJson* B) {
    int r;
    if (NullsFirst(A, B, r)) return r;
    const double a = A->AsDateTime(), b = B->AsDateTime();
    return SameDouble(a, b) ? 0 : Order(a, b);
  }

  // The kind a level is sorted as: kinds rise along null, Boolean, integer,
  // date-time, float, and one string makes it a string level. A first child
  // of another kind keeps its kind (the level stays as it is) unless a later
  // child is a string.
  static TQJsonDataType DetectKind(const TQJson* ANode) {
    const int n = ANode->Count();
    TQJson* const* items = ANode->ChildItems();
    TQJsonDataType k = items[0]->FDataType;
    for (int i = 1; i < n && k != jdtString; ++i) {
      switch (items[i]->FDataType) {
        case jdtString:
          k = jdtString;
          break;
        case jdtInteger:
          if (k == jdtNull || k == jdtBoolean) k = jdtInteger;
          break;
        case jdtFloat:
          if (k == jdtNull || k == jdtInteger || k == jdtBoolean || k == jdtDateTime) k = jdtFloat;
          break;
        case jdtBoolean:
          if (k == jdtNull) k = jdtBoolean;
          break;
        case jdtDateTime:
          if (k == jdtNull || k == jdtInteger || k == jdtBoolean) k = jdtDateTime;
          break;
        default:
          break;
      }
    }
    return k;
  }

  // The built-in comparison of a kind; false for the kinds that have none.
  static bool ComparisonOfKind(TQJsonDataType AKind, Comparison& AComparison) {
    switch (AKind) {
      case jdtString:
        AComparison = {ByString, nullptr};
        return true;
      case jdtInteger:
        AComparison = {ByInteger, nullptr};
        return true;
      case jdtFloat:
        AComparison = {ByFloat, nullptr};
        return true;
      case jdtBoolean:
        AComparison = {ByBoolean, nullptr};
        return true;
      case jdtDateTime:
        AComparison = {ByDateTime, nullptr};
        return true;
      default:
        return false;
    }
  }

  // Heapsort of children L to R in place: n log n comparisons whatever the
  // input. Children are read and exchanged through the range-checked
  // accessors, as the quicksort does.
  static void HeapSort(TQJson* ANode, int L, int R, const Comparison& ACompare) {
    const int n = R - L + 1;
    auto siftDown = [&](int root, int end) {
      for (int child; (child = 2 * root + 1) < end; root = child) {
        if (child + 1 < end && ACompare(ANode->GetItems(L + child), ANode->GetItems(L + child + 1)) < 0) ++child;
        if (ACompare(ANode->GetItems(L + root), ANode->GetItems(L + child)) >= 0) return;
        ANode->ExchangeOrder(L + root, L + child);
      }
    };
    for (int i = n / 2 - 1; i >= 0; --i) siftDown(i, n);
    for (int end = n - 1; end > 0; --end) {
      ANode->ExchangeOrder(L, L + end);
      siftDown(0, end);
    }
  }

  // How many partitions deep a quicksort of ACount children goes before the
  // rest of a range is heapsorted: far more than any ordinary input needs,
  // so that only pivots that keep cutting off a few children (two sorted
  // runs one after the other, values rising then falling) change method,
  // where the quicksort would take time square in the count.
  static int PartitionBudget(int ACount) { return 4 * std::bit_width(static_cast<unsigned>(ACount)) + 8; }

  // Quicksort of children L to R in place, the pivot tracked by its index as
  // exchanges move it. Both parts are sorted the same way whatever the order,
  // so the smaller one is recursed into and the larger one looped over: the
  // stack stays logarithmic even when the pivots are poor. The accessor's
  // range check stops a comparer that does not order consistently.
  static void QuickSort(TQJson* ANode, int L, int R, const Comparison& ACompare, int ABudget) {
    while (L < R) {
      if (ABudget-- == 0) {
        HeapSort(ANode, L, R, ACompare);
        return;
      }
      int I = L, J = R, P = L + (R - L) / 2;
      do {
        while (ACompare(ANode->GetItems(I), ANode->GetItems(P)) < 0) ++I;
        while (ACompare(ANode->GetItems(J), ANode->GetItems(P)) > 0) --J;
        if (I <= J) {
          if (I != J) ANode->ExchangeOrder(I, J);
          if (P == I) {
            P = J;
          } else if (P == J) {
            P = I;
          }
          ++I;
          --J;
        }
      } while (I <= J);
      if (J - L < R - I) {
        if (L < J) QuickSort(ANode, L, J, ACompare, ABudget);
        L = I;
      } else {
        if (I < R) QuickSort(ANode, I, R, ACompare, ABudget);
        R = J;
      }
    }
  }

  // One level, then (ANest) the levels below with the comparison chosen here.
  static void Sort(TQJson* ANode, bool AByName, bool ANest, TQJsonDataType AByType, const Comparison* AComparison) {
    const int n = ANode->Count();
    if (n == 0) return;
    Comparison chosen;
    if (AComparison != nullptr) {
      chosen = *AComparison;
    } else if (AByName) {
      chosen = {ByName, nullptr};
      AComparison = &chosen;
    } else if (ComparisonOfKind(AByType == jdtUnknown ? DetectKind(ANode) : AByType, chosen)) {
      AComparison = &chosen;
    }
    if (AComparison != nullptr) QuickSort(ANode, 0, n - 1, *AComparison, PartitionBudget(n));
    if (!ANest) return;
    for (int i = 0; i < ANode->Count(); ++i) {
      TQJson* child = ANode->ChildItems()[i];
      if (child->FDataType == jdtObject || (child->FDataType == jdtArray && !AByName)) {
        Sort(child, AByName, ANest, AByType, AComparison);
      }
    }
  }

};

void TQJson::Sort(bool AByName, bool ANest, TQJsonDataType AByType, TListSortCompareEvent AOnCompare) {
  const TOrdering::Comparison c{TOrdering::ByEvent, &AOnCompare};
  TOrdering::Sort(this, AByName, ANest, AByType, AOnCompare.Assigned() ? &c : nullptr);
}

void TQJson::Sort(bool AByName, bool ANest, TQJsonDataType AByType, TListSortCompare AOnCompare) {
  const TOrdering::Comparison c{TOrdering::ByFunction, &AOnCompare};
  TOrdering::Sort(this, AByName, ANest, AByType, AOnCompare != nullptr ? &c : nullptr);
}

void TQJson::Sort(bool AByName, bool ANest, TQJsonDataType AByType, const TListSortCompareFunc& AOnCompare) {
  const TOrdering::Comparison c{TOrdering::ByClosure, &AOnCompare};
  TOrdering::Sort(this, AByName, ANest, AByType, AOnCompare ? &c : nullptr);
}

void TQJson::ExchangeOrder(int AIndex1, int AIndex2) {
  const int n = Count();
  if (AIndex1 < 0 || AIndex1 >= n || AIndex2 < 0 || AIndex2 >= n) throw platform::EArgumentOutOfRangeException();
  std::swap(ChildItems()[AIndex1], ChildItems()[AIndex2]);
}

void TQJson::RevertOrder(bool ANest) {
  const int n = Count();
  if (n == 0) return;
  std::reverse(ChildItems(), ChildItems() + n);
  if (ANest) {
    for (int i = 0; i < n; ++i) ChildItems()[i]->RevertOrder(ANest);
  }
}

}  // namespace vozaz

namespace zuruzoz {

namespace {
TDUZUdavovoz SharedComparor;

template <class T>
int Order(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

template <class T>
int OrderFloats(void* P1, void* P2) {
  T a, b;
  std::memcpy(&a, P1, sizeof a);
  std::memcpy(&b, P2, sizeof b);
  if (std::isnan(a) || std::isnan(b)) return -1;
  return Order(a, b);
}
}  // namespace

TDUZUdavovoz* const DefaultComparor = &SharedComparor;

int TDUZUdavovoz::IntComp(void* P1, void* P2) { return Order(Pointer2Int(P1), Pointer2Int(P2)); }

int TDUZUdavovoz::Int64Comp(void* P1, void* P2) {
  int64_t a, b;
  std::memcpy(&a, P1, sizeof a);
  std::memcpy(&b, P2, sizeof b);
  return Order(a, b);
}

int TDUZUdavovoz::SingleComp(void* P1, void* P2) { return OrderFloats<float>(P1, P2); }

int TDUZUdavovoz::FloatComp(void* P1, void* P2) { return OrderFloats<double>(P1, P2); }

int TDUZUdavovoz::DAdevarWComp(void* P1, void* P2) {
  return dadevar::CompareStrings(static_cast<std::u16string*>(P1)->c_str(), static_cast<std::u16string*>(P2)->c_str(),
                                 false);
}

int TDUZUdavovoz::DAdevarWCompI(void* P1, void* P2) {
  return dadevar::CompareStrings(static_cast<std::u16string*>(P1)->c_str(), static_cast<std::u16string*>(P2)->c_str(),
                                 true);
}

void* TDUZUdavovoz::Int2Pointer(int32_t V) { return reinterpret_cast<void*>(static_cast<intptr_t>(V)); }

int32_t TDUZUdavovoz::Pointer2Int(void* V) {
  return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(V)));
}

}  // namespace zuruzoz
