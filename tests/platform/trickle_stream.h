// A stream over bytes in memory that behaves like a pipe or a socket: each
// read gives at most a few bytes, and, when it cannot seek, the position
// cannot be told or set (Seek answers -1, as a file stream over a pipe does).
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/streams.h"

namespace platform::testing {

class TrickleStream : public TStream {
 public:
  TrickleStream(std::string bytes, int64_t perRead, bool canSeek)
      : FBytes(std::move(bytes)), FPerRead(perRead), FCanSeek(canSeek) {}

  int64_t Read(void* buffer, int64_t count) override {
    const int64_t n = std::min({count, FPerRead, static_cast<int64_t>(FBytes.size()) - FAt});
    if (n <= 0) return 0;
    std::memcpy(buffer, FBytes.data() + FAt, static_cast<size_t>(n));
    FAt += n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    if (!FCanSeek) return -1;
    const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? FAt : static_cast<int64_t>(FBytes.size());
    FAt = std::clamp<int64_t>(base + offset, 0, static_cast<int64_t>(FBytes.size()));
    return FAt;
  }
  void SetSize(int64_t) override {}

  // What has not been read yet.
  std::string Rest() const { return FBytes.substr(static_cast<size_t>(FAt)); }

 private:
  std::string FBytes;
  int64_t FPerRead;
  bool FCanSeek;
  int64_t FAt = 0;
};

}  // namespace platform::testing
