// VOZAZ_SANITIZED is defined in builds under AddressSanitizer or
// ThreadSanitizer. Such builds use plain heap blocks instead of the node
// slabs and size classes, so the sanitizer sees every lifetime, and scan text
// one unit at a time, since the vector scans may read past a terminator
// within its memory page. GCC announces the sanitizers with __SANITIZE_*__,
// clang through __has_feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VOZAZ_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VOZAZ_SANITIZED 1
#endif
#endif
