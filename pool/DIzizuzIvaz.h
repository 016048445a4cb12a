// Unit DIzizuzIvaz: a small thread-safe stack of reusable items with a fixed
// capacity. Items handed back with Push are kept for the next Pop instead of
// being freed; Pop makes a new item when the stack is empty. Events decide what
// an item is; without them items are zero-filled raw blocks of a fixed size.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/events.h"

namespace DIzizuzIvaz {

class TDIzizuzIvaz;

// The pool's critical section: a short spin lock, since every section it
// guards is a few instructions long. No event ever runs while it is held.
class TSpinLock {
 public:
  void lock() noexcept {
    for (int spins = 0; FLocked.exchange(true, std::memory_order_acquire); ++spins) {
      while (FLocked.load(std::memory_order_relaxed)) {
        if (spins++ > 64) std::this_thread::yield();
      }
    }
  }
  void unlock() noexcept { FLocked.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> FLocked{false};
};

using TDIzizuzIvazItemNotify = platform::TEvent<void(TDIzizuzIvaz* ASender, void* AData)>;
using TDIzizuzIvazNewItemEvent = platform::TEvent<void(TDIzizuzIvaz* ASender, void*& AData)>;
using TDIzizuzIvazItemNotifyA = std::function<void(TDIzizuzIvaz* ASender, void* AData)>;
using TDIzizuzIvazNewItemEventA = std::function<void(TDIzizuzIvaz* ASender, void*& AData)>;

class TDIzizuzIvaz {
 public:
  TDIzizuzIvaz(int AMaxSize, int ADataSize);
  TDIzizuzIvaz(int AMaxSize, TDIzizuzIvazNewItemEventA AOnNew,
               TDIzizuzIvazItemNotifyA AOnFree = nullptr,
               TDIzizuzIvazItemNotifyA AOnReset = nullptr);
  virtual ~TDIzizuzIvaz();

  TDIzizuzIvaz(const TDIzizuzIvaz&) = delete;
  TDIzizuzIvaz& operator=(const TDIzizuzIvaz&) = delete;

  void Push(void* p);
  void* Pop();
  // The bare forms of Pop and Push, for callers that know the pool has no
  // hooks around them (HasPopHooks() false, no BeforePush): a kept item as it
  // is, or null when none is kept (no new item is made); and keeping items
  // while there is room (none when the pool is being destroyed). Inline, as
  // a parser takes its first nodes here.
  void* TakeKept() noexcept {
    if (Empty()) return nullptr;
    std::lock_guard lock(FLocker);
    const int count = FCount.load(std::memory_order_relaxed);
    if (count == 0) return nullptr;
    FCount.store(count - 1, std::memory_order_relaxed);
    return FPool[static_cast<size_t>(count - 1)];
  }
  // Keeps the first of the `ACount` items at `AItems`, in their order, as
  // long as there is room, all under one lock: how many were kept (the
  // others are not freed).
  int TryKeepMany(void* const* AItems, int ACount) noexcept {
    if (Full()) return 0;
    std::lock_guard lock(FLocker);
    const int count = FCount.load(std::memory_order_relaxed);
    const int room = Room();
    const int kept = ACount < room ? ACount : room;
    for (int i = 0; i < kept; ++i) FPool[static_cast<size_t>(count + i)] = AItems[i];
    FCount.store(count + kept, std::memory_order_relaxed);
    return kept;
  }
  void Clear();  // frees every kept item, bottom of the stack first

  // Whether a Push now would free its item instead of keeping it: the pool is
  // at capacity or being destroyed. A hint only, for callers that prepare
  // items for keeping and can skip that work; another thread may change it.
  bool Full() const noexcept {
    return FInDestroy || FCount.load(std::memory_order_relaxed) >= FSize.load(std::memory_order_relaxed);
  }
  // How many more items a Push now would keep (a hint, like Full).
  int Room() const noexcept {
    if (FInDestroy) return 0;
    const int room = FSize.load(std::memory_order_relaxed) - FCount.load(std::memory_order_relaxed);
    return room > 0 ? room : 0;
  }
  // Whether no item is kept (a hint, like Full).
  bool Empty() const noexcept { return FCount.load(std::memory_order_relaxed) == 0; }
  // Whether Pop resets or reports the items it hands out.
  bool HasPopHooks() const noexcept { return FPopHooks; }
  // How many times an event has been set, so that what a user of the pool
  // derives from the events can be kept until they change.
  uint32_t EventChanges() const noexcept { return FEventChanges.load(std::memory_order_acquire); }

  int Count() const;
  int Size() const;
  void SetSize(int Value);

  // Event properties: setting one replaces whatever the slot held, including
  // a callable given to a constructor.
  TDIzizuzIvazNewItemEvent OnNewItem() const { return FOnNewItem.Method; }
  void SetOnNewItem(TDIzizuzIvazNewItemEvent e) {
    FOnNewItem.Set(e);
    EventsChanged();
  }
  TDIzizuzIvazItemNotify OnFree() const { return FOnFree.Method; }
  void SetOnFree(TDIzizuzIvazItemNotify e) {
    FOnFree.Set(e);
    EventsChanged();
  }
  TDIzizuzIvazItemNotify OnReset() const { return FOnReset.Method; }
  void SetOnReset(TDIzizuzIvazItemNotify e) {
    FOnReset.Set(e);
    EventsChanged();
  }
  TDIzizuzIvazItemNotify BeforePush() const { return FBeforePush.Method; }
  void SetBeforePush(TDIzizuzIvazItemNotify e) {
    FBeforePush.Set(e);
    EventsChanged();
  }
  TDIzizuzIvazItemNotify AfterPop() const { return FAfterPop.Method; }
  void SetAfterPop(TDIzizuzIvazItemNotify e) {
    FAfterPop.Set(e);
    EventsChanged();
  }

 protected:
  void NewItem(void*& AData);
  void ResetItem(void* AData);
  void FreeItem(void* AData);
  void FreeItems(const std::vector<void*>& items);

 private:
  // One event slot: a method bound to an object, or a callable the pool owns.
  template <class M, class C>
  struct EventSlot {
    M Method;
    C Closure;
    void Set(const M& m) {
      Method = m;
      Closure = nullptr;
    }
    bool Assigned() const { return Method.Assigned() || static_cast<bool>(Closure); }
    template <class... A>
    void operator()(A&&... args) const {
      if (Method.Assigned()) Method(std::forward<A>(args)...);
      else Closure(std::forward<A>(args)...);
    }
  };
  using NotifySlot = EventSlot<TDIzizuzIvazItemNotify, TDIzizuzIvazItemNotifyA>;
  using NewItemSlot = EventSlot<TDIzizuzIvazNewItemEvent, TDIzizuzIvazNewItemEventA>;

  NotifySlot FOnFree;
  NewItemSlot FOnNewItem;
  NotifySlot FOnReset;
  NotifySlot FBeforePush;
  NotifySlot FAfterPop;
  // After an event setter: what depends on the events is brought up to date.
  void EventsChanged() {
    UpdatePopHooks();
    FEventChanges.fetch_add(1, std::memory_order_release);
  }
  // Whether Pop has more to do than take or make an item: reset it or
  // report it. Kept up to date by the event setters and the constructors.
  void UpdatePopHooks() {
    FPopHooks = FOnReset.Assigned() || (!FOnNewItem.Assigned() && FDataSize > 0) || FAfterPop.Assigned();
  }

  std::vector<void*> FPool;  // slots 0 .. FCount-1 hold kept items; size = capacity
  // Changed only under FLocker; read without it as hints (an empty pool is
  // popped and a full one pushed without taking the lock).
  std::atomic<int> FCount{0};
  std::atomic<int> FSize{0};
  int FDataSize = 0;
  bool FInDestroy = false;
  bool FPopHooks = false;
  std::atomic<uint32_t> FEventChanges{0};
  mutable TSpinLock FLocker;
};

}  // namespace DIzizuzIvaz
