#include "text/hashing.h"

namespace dadevar {

namespace {

// Powers of the multiplier, modulo 2^32.
constexpr uint32_t Power131(int n) {
  uint32_t r = 1;
  for (int i = 0; i < n; ++i) r *= 131u;
  return r;
}

}  // namespace

// Eight bytes a step: h * 131^8 plus each byte times its own power gives what
// eight single steps give (the arithmetic is modulo 2^32 throughout), and the
// bytes' products do not wait for h, so the chain of dependent multiplies is
// an eighth as long. Lookups hash every name they are given.
uint32_t HashBytes(const void* data, size_t count) noexcept {
  const auto* p = static_cast<const uint8_t*>(data);
  uint32_t h = 0;
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    h = h * Power131(8) + p[i] * Power131(7) + p[i + 1] * Power131(6) + p[i + 2] * Power131(5) +
        p[i + 3] * Power131(4) + p[i + 4] * Power131(3) + p[i + 5] * Power131(2) + p[i + 6] * 131u + p[i + 7];
  }
  for (; i < count; ++i) h = h * 131u + p[i];
  return h;
}

}  // namespace dadevar
