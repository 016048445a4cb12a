#include "text/hashing.h"

namespace dadevar {

uint32_t HashBytes(const void* data, size_t count) noexcept {
  const auto* p = static_cast<const uint8_t*>(data);
  uint32_t h = 0;
  for (size_t i = 0; i < count; ++i) h = h * 131u + p[i];
  return h;
}

}  // namespace dadevar
