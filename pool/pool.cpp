#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>

#include "pool/DIzizuzIvaz.h"

namespace DIzizuzIvaz {

TDIzizuzIvaz::TDIzizuzIvaz(int AMaxSize, int ADataSize)
    : FPool(AMaxSize > 0 ? static_cast<size_t>(AMaxSize) : 0),
      FSize(AMaxSize > 0 ? AMaxSize : 0),
      FDataSize(ADataSize) {
  UpdatePopHooks();
}

TDIzizuzIvaz::TDIzizuzIvaz(int AMaxSize, TDIzizuzIvazNewItemEventA AOnNew,
                           TDIzizuzIvazItemNotifyA AOnFree, TDIzizuzIvazItemNotifyA AOnReset)
    : TDIzizuzIvaz(AMaxSize, 0) {
  FOnNewItem.Closure = std::move(AOnNew);
  FOnFree.Closure = std::move(AOnFree);
  FOnReset.Closure = std::move(AOnReset);
  UpdatePopHooks();
}

TDIzizuzIvaz::~TDIzizuzIvaz() {
  FInDestroy = true;
  try {
    Clear();
  } catch (...) {
    // A destructor cannot report a failing free event; the items are gone either way.
  }
}

// Frees items in order; every item is offered to the free event even when an
// earlier one raised, and the first error is passed on afterwards.
void TDIzizuzIvaz::FreeItems(const std::vector<void*>& items) {
  std::exception_ptr first;
  for (void* item : items) {
    try {
      FreeItem(item);
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

void TDIzizuzIvaz::NewItem(void*& AData) {
  if (FOnNewItem.Assigned()) {
    FOnNewItem(this, AData);
  } else {
    AData = std::malloc(FDataSize > 0 ? static_cast<size_t>(FDataSize) : 1);
  }
}

void TDIzizuzIvaz::ResetItem(void* AData) {
  if (FOnReset.Assigned()) {
    FOnReset(this, AData);
  } else if (!FOnNewItem.Assigned() && FDataSize > 0) {
    std::memset(AData, 0, static_cast<size_t>(FDataSize));
  }
}

void TDIzizuzIvaz::FreeItem(void* AData) {
  if (FOnFree.Assigned()) FOnFree(this, AData);
  else std::free(AData);
}

void TDIzizuzIvaz::Push(void* p) {
  if (FInDestroy) {
    FreeItem(p);
    return;
  }
  if (FBeforePush.Assigned()) FBeforePush(this, p);
  bool kept = false;
  if (!Full()) {
    std::lock_guard lock(FLocker);
    const int count = FCount.load(std::memory_order_relaxed);
    if (count < FSize.load(std::memory_order_relaxed)) {
      FPool[static_cast<size_t>(count)] = p;
      FCount.store(count + 1, std::memory_order_relaxed);
      kept = true;
    }
  }
  if (!kept) FreeItem(p);
}

void* TDIzizuzIvaz::Pop() {
  void* item = nullptr;
  if (FCount.load(std::memory_order_relaxed) > 0) {
    std::lock_guard lock(FLocker);
    const int count = FCount.load(std::memory_order_relaxed);
    if (count > 0) {
      item = FPool[static_cast<size_t>(count - 1)];
      FCount.store(count - 1, std::memory_order_relaxed);
    }
  }
  if (item == nullptr) NewItem(item);
  if (item != nullptr && FPopHooks) {
    try {
      ResetItem(item);
      if (FAfterPop.Assigned()) FAfterPop(this, item);
    } catch (...) {
      // The event's error goes to the caller, the item back to the pool
      // (freed when there is no room), so that it is not lost.
      if (TryKeepMany(&item, 1) == 0) {
        try {
          FreeItem(item);
        } catch (...) {  // the first error is the one to report
        }
      }
      throw;
    }
  }
  return item;
}

void TDIzizuzIvaz::Clear() {
  std::vector<void*> kept;
  {
    std::lock_guard lock(FLocker);
    kept.assign(FPool.begin(), FPool.begin() + FCount.load(std::memory_order_relaxed));
    FCount.store(0, std::memory_order_relaxed);
  }
  FreeItems(kept);
}

int TDIzizuzIvaz::Count() const {
  std::lock_guard lock(FLocker);
  return FCount.load(std::memory_order_relaxed);
}

int TDIzizuzIvaz::Size() const {
  std::lock_guard lock(FLocker);
  return FSize.load(std::memory_order_relaxed);
}

void TDIzizuzIvaz::SetSize(int Value) {
  std::vector<void*> surplus;
  {
    std::lock_guard lock(FLocker);
    if (Value == FSize.load(std::memory_order_relaxed) || Value <= 0) return;
    const int count = FCount.load(std::memory_order_relaxed);
    if (Value < count) {
      surplus.assign(FPool.begin() + Value, FPool.begin() + count);
      FCount.store(Value, std::memory_order_relaxed);
    }
    FSize.store(Value, std::memory_order_relaxed);
    FPool.resize(static_cast<size_t>(Value));
  }
  FreeItems(surplus);
}

}  // namespace DIzizuzIvaz
