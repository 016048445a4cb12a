// Copying the short texts that names and values mostly are: a few fixed-size
// moves that may overlap cost less than a call to memcpy.
#pragma once

#include <cstddef>
#include <cstring>

namespace vozaz::detail {

// Copies `n` code units from `ASource` to `ATarget` (which do not overlap).
inline void CopyUnits(char16_t* ATarget, const char16_t* ASource, size_t n) noexcept {
  if (n >= 8) {
    if (n > 16) {
      std::memcpy(ATarget, ASource, n * sizeof(char16_t));
      return;
    }
    std::memcpy(ATarget, ASource, 16);
    std::memcpy(ATarget + n - 8, ASource + n - 8, 16);
  } else if (n >= 4) {
    std::memcpy(ATarget, ASource, 8);
    std::memcpy(ATarget + n - 4, ASource + n - 4, 8);
  } else if (n >= 2) {
    std::memcpy(ATarget, ASource, 4);
    std::memcpy(ATarget + n - 2, ASource + n - 2, 4);
  } else if (n == 1) {
    ATarget[0] = ASource[0];
  }
}

}  // namespace vozaz::detail
