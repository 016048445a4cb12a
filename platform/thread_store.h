// An object kept per thread for reuse (a buffer, a converter), made on first
// use and destroyed when the thread ends, that is never used after that.
// A plain thread_local object is destroyed with its thread, and C++ still
// runs code afterwards that may want it: destructors of other thread_local
// objects made earlier on that thread, and, on the main thread, destructors
// of global objects. There Get() returns null, and the caller does its work
// with an object of its own for that one call.
#pragma once

namespace platform {

template <class T>
class ThreadStore {
 public:
  // The thread's object, or null once the thread has let it go.
  static T* Get() {
    if (tObject != nullptr) return tObject;
    if (tRetired) return nullptr;
    (void)&tOwner;  // registers the destruction at the thread's end
    tObject = new T();
    return tObject;
  }

 private:
  struct Owner {
    ~Owner() {
      T* object = tObject;
      tObject = nullptr;  // code that T's destructor runs finds the store gone
      tRetired = true;
      delete object;
    }
  };
  // Constant-initialized and trivially destructible: usable at any time.
  static constinit inline thread_local T* tObject = nullptr;
  static constinit inline thread_local bool tRetired = false;
  static inline thread_local Owner tOwner;
};

}  // namespace platform
