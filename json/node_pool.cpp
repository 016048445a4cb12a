// The library's globals, node making and recycling, and the shared node pool.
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

}  // namespace

TQJsonPool::TQJsonPool() : DIzizuzIvaz::TDIzizuzIvaz(2048, 4) {
  struct Events {
    void NewNode(DIzizuzIvaz::TDIzizuzIvaz*, void*& AData) { AData = new TQJson(); }
    void FreeNode(DIzizuzIvaz::TDIzizuzIvaz*, void* AData) { delete static_cast<TQJson*>(AData); }
  };
  // The events keep no state, so they bind to a shared stateless object.
  static Events events;
  SetOnNewItem(DIzizuzIvaz::TDIzizuzIvazNewItemEvent(&events, &Events::NewNode));
  SetOnFree(DIzizuzIvaz::TDIzizuzIvazItemNotify(&events, &Events::FreeNode));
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
  if (TQJson::IsContainerKind(AJson->FDataType)) {
    for (TQJson* child : *AJson) {
      child->FParent = nullptr;
      RecycleNode(child);
    }
    AJson->FValue.list.count = 0;
  }
  TQJsonPool* pool = NodePool.load(std::memory_order_acquire);
  // A node that will not be kept is freed as it is: clearing it first would
  // be wasted work (most nodes of a large document end this way).
  if (pool == nullptr) {
    delete AJson;
    return;
  }
  if (pool->Full() && !pool->BeforePush().Assigned()) {
    pool->Discard(AJson);
    return;
  }
  AJson->SetDataType(jdtNull);
  if (!AJson->FName.Empty()) AJson->SetName(std::u16string_view());  // SetName leaves an empty name as it is
  // A recycled node must not carry its former document's comment or user data
  // into the next document that takes it from the pool.
  if (AJson->FExtras != nullptr) {
    delete AJson->FExtras;
    AJson->FExtras = nullptr;
  }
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
