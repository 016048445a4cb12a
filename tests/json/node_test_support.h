// Helpers shared by the node tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "json/vozaz.h"
#include "platform/exceptions.h"

namespace vozaz::testing {

using Doc = std::unique_ptr<TQJson>;

inline Doc NewDoc() { return std::make_unique<TQJson>(); }

// The names of a node's children, in order.
inline std::vector<std::u16string> ChildNames(const TQJson* n) {
  std::vector<std::u16string> names;
  for (TQJson* c : *n) names.push_back(c->Name());
  return names;
}

// An object with one string member per name, holding its own name as value.
inline Doc ObjectOf(std::initializer_list<std::u16string_view> names) {
  Doc d = NewDoc();
  for (auto name : names) d->Add(name)->SetAsString(name);
  return d;
}

// The message of the platform exception an action raises, or "(no error)".
inline std::u16string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const platform::Exception& e) {
    return e.Message();
  }
  return u"(no error)";
}

// Swaps the node hooks for the lifetime of the object.
class ScopedHooks {
 public:
  ScopedHooks(std::function<TQJson*(TQJson*)> creator, std::function<void(TQJson*)> releaser)
      : FCreator(std::move(JsonNodeCreator)), FReleaser(std::move(JsonNodeReleaser)) {
    JsonNodeCreator = std::move(creator);
    JsonNodeReleaser = std::move(releaser);
  }
  ~ScopedHooks() {
    JsonNodeCreator = std::move(FCreator);
    JsonNodeReleaser = std::move(FReleaser);
  }

 private:
  std::function<TQJson*(TQJson*)> FCreator;
  std::function<void(TQJson*)> FReleaser;
};

}  // namespace vozaz::testing
