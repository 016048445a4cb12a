// Result containers: the walks and narrowing matches of TQJsonContainer, and
// the node operations that start a chain or walk the children.
#include <algorithm>
#include <cstdint>

#include "json/containers.h"
#include "json/paths.h"
#include "platform/exceptions.h"
#include "platform/regex.h"

namespace vozaz {

TQJsonContainer::TQJsonContainer(TQJson* AJson) {
  if (AJson != nullptr) FItems.push_back(AJson);
}

TQJson* TQJsonContainer::GetItems(int AIndex) const {
  if (AIndex < 0 || AIndex >= GetCount()) throw platform::EArgumentOutOfRangeException();
  return FItems[static_cast<size_t>(AIndex)];
}

std::shared_ptr<IQJsonContainer> TQJsonContainer::ForEach(TQJsonForEachCallback ACallback, void* ATag) {
  if (ACallback) {
    for (TQJson* item : FItems) ACallback(item, ATag);
  }
  return shared_from_this();
}

std::shared_ptr<IQJsonContainer> TQJsonContainer::ForEach(const TQJsonForEachCallbackA& ACallback) {
  if (ACallback) {
    for (TQJson* item : FItems) ACallback(item);
  }
  return shared_from_this();
}

std::shared_ptr<IQJsonContainer> TQJsonContainer::Match(const TQJsonMatchFilterCallbackA& AFilter, void*) {
  if (!AFilter) return shared_from_this();
  auto result = std::make_shared<TQJsonContainer>();
  for (TQJson* item : FItems) {
    bool accept = false;
    AFilter(item, accept);
    if (accept) result->Add(item);
  }
  return result;
}

std::shared_ptr<IQJsonContainer> TQJsonContainer::Match(TQJsonMatchFilterCallback AFilter, void* ATag) {
  if (!AFilter) return shared_from_this();
  auto result = std::make_shared<TQJsonContainer>();
  for (TQJson* item : FItems) {
    bool accept = false;
    AFilter(item, ATag, accept);
    if (accept) result->Add(item);
  }
  return result;
}

std::shared_ptr<IQJsonContainer> TQJsonContainer::Match(std::u16string_view ARegex, TQJsonMatchSettings ASettings) {
  platform::TRegEx regex(ARegex, ASettings.Contains(jmsIgnoreCase) ? platform::TRegExOptions{platform::roIgnoreCase}
                                                                    : platform::TRegExOptions{});
  const bool byName = ASettings.Contains(jmsMatchName);
  const bool byPath = ASettings.Contains(jmsMatchPath);
  const bool byValue = ASettings.Contains(jmsMatchValue);
  const bool nest = ASettings.Contains(jmsNest);
  auto result = std::make_shared<TQJsonContainer>();
  // Pre-order over an explicit stack, so that a deep document cannot exhaust
  // the call stack: children are pushed last first and so come out in order.
  // With path matching each entry carries its node's Path, built from its
  // parent's, so that no node has to search its siblings for its index.
  struct Pending {
    TQJson* node;
    std::u16string path;
  };
  std::vector<Pending> pending;
  for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) {
    pending.push_back({*it, byPath ? (*it)->Path() : std::u16string()});
  }
  while (!pending.empty()) {
    Pending entry = std::move(pending.back());
    pending.pop_back();
    TQJson* node = entry.node;
    if ((byName && regex.IsMatch(node->Name())) || (byPath && regex.IsMatch(entry.path))) {
      result->Add(node);  // a hit's subtree is not searched
    } else if (TQJson::IsContainerKind(node->DataType())) {
      if (nest) {
        for (int i = node->Count() - 1; i >= 0; --i) {
          TQJson* child = node->Items(i);
          std::u16string path;
          if (byPath) {
            path = entry.path;
            detail::AppendPathStep(path, node, child, i, u'\\');
          }
          pending.push_back({child, std::move(path)});
        }
      }
    } else if (byValue && regex.IsMatch(node->AsString())) {
      result->Add(node);
    }
  }
  return result;
}

std::shared_ptr<IQJsonContainer> TQJsonContainer::Match(std::span<const int> AIndexes) {
  auto result = std::make_shared<TQJsonContainer>();
  const int count = GetCount();
  for (int v : AIndexes) {
    if (v >= 0 && v < count) result->Add(FItems[static_cast<size_t>(v)]);
  }
  return result;
}

std::shared_ptr<IQJsonContainer> TQJsonContainer::Match(int AStart, int AStop, int AStep) {
  auto result = std::make_shared<TQJsonContainer>();
  // Positions are computed in 64 bits, and runs of positions outside the
  // items are stepped over at once rather than one by one.
  const int64_t count = GetCount();
  const int64_t step = AStep;
  if (step > 0) {
    const int64_t stop = std::min<int64_t>(AStop, count);
    int64_t i = AStart;
    if (i < 0) i += (-i + step - 1) / step * step;  // the first position >= 0
    for (; i < stop; i += step) result->Add(FItems[static_cast<size_t>(i)]);
  } else if (step < 0 && AStart > AStop) {
    const int64_t stop = std::max<int64_t>(AStop, -1);  // below 0 nothing more is taken
    int64_t i = AStart;
    if (i >= count) i -= (i - count + 1 - step - 1) / -step * -step;  // the first position < count
    for (; i > stop; i += step) result->Add(FItems[static_cast<size_t>(i)]);
  }
  return result;
}

TQJsonContainerEnumerator TQJsonContainer::GetEnumerator() { return TQJsonContainerEnumerator(shared_from_this()); }

std::shared_ptr<IQJsonContainer> TQJson::Match(std::u16string_view ARegex, TQJsonMatchSettings AMatches) {
  return std::make_shared<TQJsonContainer>(this)->Match(ARegex, AMatches);
}

TQJsonEnumerator TQJson::GetEnumerator() { return TQJsonEnumerator(this); }

}  // namespace vozaz
