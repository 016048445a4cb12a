// The library's globals, node making and recycling, and the shared node pool.
#include "json/node_recycling.h"
#include "json/vozaz.h"

namespace vozaz {

bool DefaultCaseSensitive = true;
std::function<TQJson*(TQJson*)> JsonNodeCreator;
std::function<void(TQJson*)> JsonNodeReleaser;
bool StrictJson = false;
bool EnumsAsOrdinals = true;
std::u16string JsonDatePattern = u"yyyy-mm-dd";
std::u16string JsonTimePattern = u"hh:nn:ss.zzz";
std::u16string JsonDateTimePattern = u"yyyy-mm-dd'T'hh:nn:ss.zzz";
int8_t JavaDateZoneHours = -128;
uint8_t JavaDateUnit = 0;
uint8_t IntegerDateTimeStyle = 0;
std::function<void(const std::vector<uint8_t>&, std::u16string&)> JsonBytesEncoder;
std::function<void(const std::u16string&, std::vector<uint8_t>&)> JsonBytesDecoder;
std::atomic<TQJsonPool*> NodePool{nullptr};

namespace {

// At shutdown the shared pool is taken out and destroyed with the nodes it keeps;
// nodes released after that are destroyed instead of pooled.
struct SharedPoolShutdown {
  ~SharedPoolShutdown() { delete NodePool.exchange(nullptr, std::memory_order_acq_rel); }
} gSharedPoolShutdown;

// The shared pool's own events. They keep no state, so they bind to one
// shared stateless object.
struct NodeEvents {
  void NewNode(DIzizuzIvaz::TDIzizuzIvaz*, void*& AData) { AData = new TQJson(); }
  void FreeNode(DIzizuzIvaz::TDIzizuzIvaz*, void* AData) { delete static_cast<TQJson*>(AData); }
};
NodeEvents gNodeEvents;

// How many children ahead a teardown prefetches.
constexpr int kChildPrefetchDistance = 4;

DIzizuzIvaz::TDIzizuzIvazNewItemEvent NewNodeEvent() {
  return DIzizuzIvaz::TDIzizuzIvazNewItemEvent(&gNodeEvents, &NodeEvents::NewNode);
}
DIzizuzIvaz::TDIzizuzIvazItemNotify FreeNodeEvent() {
  return DIzizuzIvaz::TDIzizuzIvazItemNotify(&gNodeEvents, &NodeEvents::FreeNode);
}

}  // namespace

TQJsonPool::TQJsonPool() : DIzizuzIvaz::TDIzizuzIvaz(2048, 4) {
  SetOnNewItem(NewNodeEvent());
  SetOnFree(FreeNodeEvent());
}

bool detail::PoolIsPlain(const TQJsonPool* APool) {
  return !APool->HasPopHooks() && !APool->BeforePush().Assigned() && APool->OnNewItem() == NewNodeEvent() &&
         APool->OnFree() == FreeNodeEvent();
}

TQJson* detail::TakePlainNode(TQJsonPool* APool) {
  return APool->Empty() ? new TQJson() : static_cast<TQJson*>(APool->Pop());
}

TQJsonPool* SharedNodePool() {
  TQJsonPool* pool = NodePool.load(std::memory_order_acquire);
  if (pool != nullptr) return pool;
  auto* fresh = new TQJsonPool();
  if (NodePool.compare_exchange_strong(pool, fresh, std::memory_order_acq_rel)) return fresh;
  delete fresh;  // another thread published its pool first
  return pool;
}

TQJson* TakePooledNode() { return static_cast<TQJson*>(SharedNodePool()->Pop()); }

void RecycleNode(TQJson* AJson) {
  AJson->Detach();
  TQJsonPool* pool = NodePool.load(std::memory_order_acquire);
  if (TQJson::IsContainerKind(AJson->FDataType)) {
    // Children that a full plain pool would free through its free event are
    // deleted here directly, with all they hold: whether the pool is full
    // and plain is looked at once for the container, not for every node.
    // Children are prefetched a few places ahead, as the nodes of a large
    // document are seldom in cache by the time it is destroyed.
    struct Subtree {
      static void Prefetch(TQJson* const* AItems, int AIndex, int ACount) {
        if (AIndex + kChildPrefetchDistance < ACount) __builtin_prefetch(AItems[AIndex + kChildPrefetchDistance]);
      }
      static void Delete(TQJson* ANode) {
        if (TQJson::IsContainerKind(ANode->FDataType)) {
          TQJson* const* items = ANode->FValue.list.items;
          const int count = ANode->FValue.list.count;
          for (int i = 0; i < count; ++i) {
            Prefetch(items, i, count);
            Delete(items[i]);
          }
          ANode->FValue.list.count = 0;
        }
        delete ANode;
      }
    };
    const bool deleting = pool == nullptr || (pool->Full() && detail::PoolIsPlain(pool));
    TQJson* const* items = AJson->FValue.list.items;
    const int count = AJson->FValue.list.count;
    for (int i = 0; i < count; ++i) {
      Subtree::Prefetch(items, i, count);
      TQJson* child = items[i];
      if (deleting) {
        Subtree::Delete(child);
      } else {
        child->FParent = nullptr;
        RecycleNode(child);
      }
    }
    AJson->FValue.list.count = 0;
  }
  // A node that will not be kept is freed as it is: clearing it first would
  // be wasted work (most nodes of a large document end this way). Events of
  // the pool's user see it cleared, as before.
  if (pool == nullptr || (pool->Full() && detail::PoolIsPlain(pool))) {
    delete AJson;
    return;
  }
  AJson->SetDataType(jdtNull);
  if (!AJson->FName.Empty()) AJson->SetName(std::u16string_view());  // SetName leaves an empty name as it is
  // A recycled node must not carry its former document's comment or user data
  // into the next document that takes it from the pool.
  AJson->DropExtras();
  AJson->FCommentStyle = jcsInherited;
  pool->Push(AJson);
}

TQJson* TQJson::NewChildNode() {
  if (JsonNodeCreator) return JsonNodeCreator(this);
  return TakePooledNode();
}

void TQJson::ReleaseNode(TQJson* AJson) {
  if (AJson == nullptr) return;
  AJson->FParent = nullptr;
  if (JsonNodeReleaser) {
    JsonNodeReleaser(AJson);
  } else {
    RecycleNode(AJson);
  }
}

}  // namespace vozaz
