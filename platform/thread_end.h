// A call made when a thread ends, after the destructors of its thread_local
// objects, through a POSIX thread key. Unlike a thread_local destructor, it
// is also made when the thread first asks for it while it is ending (from a
// thread_local destructor or from another key's destructor): the C library
// runs key destructors again for keys given a value meanwhile (up to four
// rounds in all). Not made for the main thread, whose end is the end of the
// program.
#pragma once

#include <pthread.h>

namespace platform {

class ThreadEndCall {
 public:
  // Makes the key; if that fails, Arrange() gives false on every thread.
  explicit ThreadEndCall(void (*AFunction)()) noexcept;
  ThreadEndCall(const ThreadEndCall&) = delete;
  ThreadEndCall& operator=(const ThreadEndCall&) = delete;

  // Arranges the call at the calling thread's end (calling once per thread
  // is enough). False when no key could be made.
  bool Arrange() noexcept;

 private:
  void (*FFunction)();
  pthread_key_t FKey{};
  bool FMade = false;
};

}  // namespace platform
