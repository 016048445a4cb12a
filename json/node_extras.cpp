#include "json/node_extras.h"

#include <mutex>
#include <unordered_map>

namespace vozaz::detail {

namespace {

struct ExtrasTable {
  std::mutex lock;
  // Elements of an unordered_map never move, so an entry handed out stays
  // valid while other nodes' entries come and go.
  std::unordered_map<const TQJson*, NodeExtras> entries;
};

// Never destroyed: nodes may still be freed while the program shuts down.
ExtrasTable& Table() {
  static ExtrasTable* table = new ExtrasTable();
  return *table;
}

}  // namespace

NodeExtras& MakeNodeExtras(const TQJson* ANode) {
  ExtrasTable& t = Table();
  std::lock_guard guard(t.lock);
  return t.entries[ANode];
}

NodeExtras& NodeExtrasOf(const TQJson* ANode) {
  ExtrasTable& t = Table();
  std::lock_guard guard(t.lock);
  return t.entries.find(ANode)->second;
}

void DropNodeExtras(const TQJson* ANode) noexcept {
  ExtrasTable& t = Table();
  std::lock_guard guard(t.lock);
  t.entries.erase(ANode);
}

}  // namespace vozaz::detail
