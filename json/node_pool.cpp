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

// Looked at again only when an event has been set since, as building calls
// it for every new node.
bool detail::PoolIsPlain(const TQJsonPool* APool) {
  const uint64_t changes = APool->EventChanges();
  const uint64_t found = APool->FPlainFound.load(std::memory_order_relaxed);
  if (found >> 1 == changes + 1) return (found & 1) != 0;
  const bool plain = !APool->HasPopHooks() && !APool->BeforePush().Assigned() &&
                     APool->OnNewItem() == NewNodeEvent() && APool->OnFree() == FreeNodeEvent();
  APool->FPlainFound.store((changes + 1) << 1 | static_cast<uint64_t>(plain), std::memory_order_relaxed);
  return plain;
}

TQJsonPool* SharedNodePool() {
  TQJsonPool* pool = NodePool.load(std::memory_order_acquire);
  if (pool != nullptr) return pool;
  auto* fresh = new TQJsonPool();
  if (NodePool.compare_exchange_strong(pool, fresh, std::memory_order_acq_rel)) return fresh;
  delete fresh;  // another thread published its pool first
  return pool;
}

TQJson* TakePooledNode() {
  TQJsonPool* pool = SharedNodePool();
  if (detail::PoolIsPlain(pool)) return detail::TakeUnattachedPlainNode(pool);
  return static_cast<TQJson*>(pool->Pop());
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
