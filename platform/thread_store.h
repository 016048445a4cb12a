// An object kept per thread for reuse (a buffer, a converter), made on first
// use and destroyed when the thread ends, that is never used after that.
// It is destroyed after the thread's thread_local objects (through a thread
// key, so also when its first use comes while the thread ends); code that
// still runs later, such as other keys' destructors, gets null from Get()
// and does its work with an object of its own for that one call. The main
// thread's object lives until the program ends.
#pragma once

#include "platform/thread_end.h"

namespace platform {

template <class T>
class ThreadStore {
 public:
  // The thread's object, or null once the thread has let it go (or when
  // its end cannot be arranged).
  static T* Get() {
    if (tObject != nullptr) return tObject;
    if (tRetired || !EndCall().Arrange()) return nullptr;
    tObject = new T();
    return tObject;
  }

 private:
  static void Release() {
    T* object = tObject;
    tObject = nullptr;  // code that T's destructor runs finds the store gone
    tRetired = true;
    delete object;
  }
  static ThreadEndCall& EndCall() {
    static ThreadEndCall call(&Release);
    return call;
  }
  // Constant-initialized and trivially destructible: usable at any time.
  static constinit inline thread_local T* tObject = nullptr;
  static constinit inline thread_local bool tRetired = false;
};

}  // namespace platform
