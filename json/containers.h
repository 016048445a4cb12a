// Result containers: lists of borrowed nodes that searches return and that
// further matches narrow, each narrowing giving a new container; and the
// enumerators that walk a node's children or a container's items.
//
// Containers are held by std::shared_ptr (make them with std::make_shared):
// a walk returns the very container it ran on, and an enumerator keeps its
// container alive. The nodes must outlive the containers that list them;
// changing the document does not update a container.
#pragma once

#include <initializer_list>
#include <iterator>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "json/vozaz.h"

namespace vozaz {

// Callbacks of the container walks and filters: bound to an object, or a closure.
using TQJsonForEachCallback = platform::TEvent<void(TQJson* AItem, void* ATag)>;
using TQJsonForEachCallbackA = std::function<void(TQJson* AItem)>;
using TQJsonMatchFilterCallback = platform::TEvent<void(TQJson* AItem, void* ATag, bool& Accept)>;
using TQJsonMatchFilterCallbackA = std::function<void(TQJson* AItem, bool& Accept)>;

class TQJsonContainerEnumerator;

// Lets range-for run an enumerator: begin() makes the first MoveNext, each
// step the next one, and the walk ends when MoveNext returns false.
template <class TEnumerator>
class TQJsonEnumeratorIterator {
 public:
  explicit TQJsonEnumeratorIterator(TEnumerator AEnumerator) : FEnumerator(std::move(AEnumerator)) {
    FMore = FEnumerator.MoveNext();
  }
  TQJson* operator*() const { return FEnumerator.Current(); }
  TQJsonEnumeratorIterator& operator++() {
    FMore = FEnumerator.MoveNext();
    return *this;
  }
  friend bool operator==(const TQJsonEnumeratorIterator& AIterator, std::default_sentinel_t) { return !AIterator.FMore; }

 private:
  TEnumerator FEnumerator;
  bool FMore;
};

// The interface of result containers; the virtual operations are in their
// fixed slot order.
class IQJsonContainer : public std::enable_shared_from_this<IQJsonContainer> {
 public:
  virtual ~IQJsonContainer() = default;

  virtual int GetCount() const = 0;  // 0
  // The item at 0-based AIndex; EArgumentOutOfRangeException outside the items.
  virtual TQJson* GetItems(int AIndex) const = 0;  // 1
  // Calls ACallback for each item in order (nothing when it is unbound) and
  // returns this same container.
  virtual std::shared_ptr<IQJsonContainer> ForEach(TQJsonForEachCallback ACallback, void* ATag) = 0;  // 2
  virtual std::shared_ptr<IQJsonContainer> ForEach(const TQJsonForEachCallbackA& ACallback) = 0;     // 3
  // The items that AFilter accepts (Accept starts false for each), in a new
  // container; this same container when AFilter is empty. ATag is not used.
  virtual std::shared_ptr<IQJsonContainer> Match(const TQJsonMatchFilterCallbackA& AFilter, void* ATag) = 0;  // 4
  // Compiles ARegex (case-insensitive with jmsIgnoreCase) and tests each item:
  // with jmsMatchName a node whose name matches is a hit, with jmsMatchPath
  // one whose Path matches; a hit is not searched further. Otherwise an array
  // or object has its children tested the same way with jmsNest, and a value
  // node is a hit with jmsMatchValue when its AsString matches. The hits, in
  // pre-order, form a new container. ERegularExpressionError for an empty
  // pattern or one that does not compile.
  virtual std::shared_ptr<IQJsonContainer> Match(std::u16string_view ARegex, TQJsonMatchSettings ASettings) = 0;  // 5
  // The items at the positions given, in that order and repeated as often as
  // given; positions outside the items are skipped.
  virtual std::shared_ptr<IQJsonContainer> Match(std::span<const int> AIndexes) = 0;  // 6
  // A slice with an exclusive stop: AStart, AStart + AStep, ... up to AStop,
  // for a negative step downwards; positions outside the items are skipped,
  // and a zero step gives an empty container.
  virtual std::shared_ptr<IQJsonContainer> Match(int AStart, int AStop, int AStep) = 0;  // 7
  // As slot 4, for a callback bound to an object, which is also given ATag.
  virtual std::shared_ptr<IQJsonContainer> Match(TQJsonMatchFilterCallback AFilter, void* ATag) = 0;  // 8
  virtual TQJsonContainerEnumerator GetEnumerator() = 0;  // 9
  virtual bool GetIsEmpty() const = 0;                    // 10

  // The properties the getters above stand for.
  int Count() const { return GetCount(); }
  TQJson* Items(int AIndex) const { return GetItems(AIndex); }
  bool IsEmpty() const { return GetIsEmpty(); }

  std::shared_ptr<IQJsonContainer> Match(std::initializer_list<int> AIndexes) {
    return Match(std::span<const int>(AIndexes.begin(), AIndexes.size()));
  }
  // An absent filter written as nullptr, which both filter forms would take.
  std::shared_ptr<IQJsonContainer> Match(std::nullptr_t, void* ATag) { return Match(TQJsonMatchFilterCallback(), ATag); }
  // Range-for over the items, by the container's enumerator.
  TQJsonEnumeratorIterator<TQJsonContainerEnumerator> begin();
  std::default_sentinel_t end() const noexcept { return {}; }
};

// Walks the children of one node. The count is read at every step and the
// current child when it is asked for, so children added during the walk are
// seen and removing children ends it early.
class TQJsonEnumerator {
 public:
  explicit TQJsonEnumerator(TQJson* AList) : FList(AList) {}
  bool MoveNext() {
    if (FIndex >= FList->Count() - 1) return false;
    ++FIndex;
    return true;
  }
  TQJson* Current() const { return FList->Items(FIndex); }
  TQJson* GetCurrent() const { return Current(); }
  TQJsonEnumeratorIterator<TQJsonEnumerator> begin() const { return TQJsonEnumeratorIterator(*this); }
  std::default_sentinel_t end() const noexcept { return {}; }

 private:
  int FIndex = -1;
  TQJson* FList;
};

// Walks the items of one container, which it keeps alive.
class TQJsonContainerEnumerator {
 public:
  explicit TQJsonContainerEnumerator(std::shared_ptr<IQJsonContainer> AList) : FList(std::move(AList)) {}
  bool MoveNext() {
    if (FIndex >= FList->GetCount() - 1) return false;
    ++FIndex;
    return true;
  }
  TQJson* Current() const { return FList->GetItems(FIndex); }
  TQJson* GetCurrent() const { return Current(); }
  TQJsonEnumeratorIterator<TQJsonContainerEnumerator> begin() const { return TQJsonEnumeratorIterator(*this); }
  std::default_sentinel_t end() const noexcept { return {}; }

 private:
  int FIndex = -1;
  std::shared_ptr<IQJsonContainer> FList;
};

inline TQJsonEnumeratorIterator<TQJsonContainerEnumerator> IQJsonContainer::begin() {
  return TQJsonEnumeratorIterator(GetEnumerator());
}

// The list of hits behind IQJsonContainer. It borrows its nodes: destroying
// it frees the list only. The same node may be listed more than once.
class TQJsonContainer final : public IQJsonContainer {
 public:
  TQJsonContainer() = default;
  // A container holding AJson alone, or an empty one for nullptr.
  explicit TQJsonContainer(TQJson* AJson);

  int GetCount() const override { return static_cast<int>(FItems.size()); }
  TQJson* GetItems(int AIndex) const override;
  std::shared_ptr<IQJsonContainer> ForEach(TQJsonForEachCallback ACallback, void* ATag) override;
  std::shared_ptr<IQJsonContainer> ForEach(const TQJsonForEachCallbackA& ACallback) override;
  std::shared_ptr<IQJsonContainer> Match(const TQJsonMatchFilterCallbackA& AFilter, void* ATag) override;
  std::shared_ptr<IQJsonContainer> Match(std::u16string_view ARegex, TQJsonMatchSettings ASettings) override;
  std::shared_ptr<IQJsonContainer> Match(std::span<const int> AIndexes) override;
  std::shared_ptr<IQJsonContainer> Match(int AStart, int AStop, int AStep) override;
  std::shared_ptr<IQJsonContainer> Match(TQJsonMatchFilterCallback AFilter, void* ATag) override;
  TQJsonContainerEnumerator GetEnumerator() override;
  bool GetIsEmpty() const override { return FItems.empty(); }
  using IQJsonContainer::Match;

  // Appends a hit; for whoever fills a new container before handing it out.
  void Add(TQJson* AItem) { FItems.push_back(AItem); }

 private:
  std::vector<TQJson*> FItems;
};

}  // namespace vozaz
