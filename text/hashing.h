#pragma once

#include <cstddef>
#include <cstdint>

namespace dadevar {

// Multiplicative hash over a run of bytes: h := h * 131 + b for each byte,
// modulo 2^32, starting from 0 (so an empty run gives 0).
uint32_t HashBytes(const void* data, size_t count) noexcept;

}  // namespace dadevar
