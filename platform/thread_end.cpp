#include "platform/thread_end.h"

namespace platform {

namespace {

// The key's value is the function to call (POSIX lets a function pointer
// round-trip through void*).
void CallAtEnd(void* AFunction) { reinterpret_cast<void (*)()>(AFunction)(); }

}  // namespace

ThreadEndCall::ThreadEndCall(void (*AFunction)()) noexcept
    : FFunction(AFunction), FMade(pthread_key_create(&FKey, &CallAtEnd) == 0) {}

bool ThreadEndCall::Arrange() noexcept {
  return FMade && pthread_setspecific(FKey, reinterpret_cast<void*>(FFunction)) == 0;
}

}  // namespace platform
