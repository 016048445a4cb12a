// DAdevarA, the byte text: plain byte operations on its flag-content-zero layout.
#include <cstring>
#include <functional>

#include "platform/exceptions.h"
#include "platform/format.h"
#include "text/encodings.h"

namespace dadevar {
namespace {

size_t CStringLength(const char* text) { return text ? std::strlen(text) : 0; }

// A copy of `source` in which the letters of `from`..`from`+25 move by `delta`.
DAdevarA ShiftCase(const DAdevarA& source, uint8_t from, int delta) {
  // Copying the whole text first carries the flag byte over. An empty text has length 0, so the
  // loop never touches its possibly null data pointer.
  DAdevarA result(source);
  uint8_t* p = result.Data();
  for (int64_t i = 0, n = result.Length(); i < n; ++i) {
    // Upper-casing 'a' (0x61) adds -0x20 and gives 'A' (0x41).
    if (p[i] >= from && p[i] < from + 26) p[i] = static_cast<uint8_t>(p[i] + delta);
  }
  return result;
}

}  // namespace

// A null `text` counts as length 0 and gives empty content.
DAdevarA::DAdevarA(const char* text) { From(text, 0, static_cast<int64_t>(CStringLength(text))); }

DAdevarA::DAdevarA(std::string_view text) { From(text.data(), 0, static_cast<int64_t>(text.size())); }

DAdevarA::DAdevarA(const std::vector<uint8_t>& bytes) { From(bytes.data(), 0, static_cast<int64_t>(bytes.size())); }

DAdevarA::operator std::string() const {
  return std::string(reinterpret_cast<const char*>(Data()), static_cast<size_t>(Length()));
}

void DAdevarA::SetIsUtf8(bool utf8) {
  // The flag needs a byte to live in, so a text without storage gets one first; a later SetLength
  // keeps it.
  if (FValue.empty()) FValue.push_back(0);
  FValue[0] = utf8 ? 1 : 0;
}

void DAdevarA::SetLength(int64_t n) {
  if (n < 0) {
    FValue.resize(1);
    return;
  }
  // Flag, content and closing zero: n = 3 makes 5 bytes, with the zero at index 4.
  FValue.resize(static_cast<size_t>(n) + 2);
  FValue[static_cast<size_t>(n) + 1] = 0;
}

uint8_t DAdevarA::operator[](int64_t index) const { return ByteAt(*this, index); }

DAdevarA DAdevarA::UpperCase() const { return ShiftCase(*this, 'a', -0x20); }
DAdevarA DAdevarA::LowerCase() const { return ShiftCase(*this, 'A', 0x20); }
DAdevarA DAdevarA::UpperCase(const char* text) { return DAdevarA(text).UpperCase(); }
DAdevarA DAdevarA::LowerCase(const char* text) { return DAdevarA(text).LowerCase(); }

DAdevarA& DAdevarA::Cat(const void* bytes, int64_t count) {
  if (count <= 0) return *this;
  // SetLength may move the storage and leave `bytes` dangling, so a text appended to itself goes
  // through a copy. The copy lies outside FValue, so the second call goes straight on.
  if (Overlaps(bytes)) {
    const std::vector<uint8_t> copy(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + count);
    return Cat(copy.data(), count);
  }
  const int64_t old = Length();
  SetLength(old + count);
  std::memcpy(Data() + old, bytes, static_cast<size_t>(count));
  return *this;
}

DAdevarA& DAdevarA::Cat(const DAdevarA& other) { return Cat(other.Data(), other.Length()); }

DAdevarA& DAdevarA::Cat(const char* text) { return Cat(text, static_cast<int64_t>(CStringLength(text))); }

void DAdevarA::From(const void* bytes, int64_t offset, int64_t count) {
  if (count <= 0) {
    SetLength(0);
    return;
  }
  const auto* source = static_cast<const uint8_t*>(bytes) + offset;
  // Shrinking would also damage an overlapping source: taking 3 bytes at offset 2 of "abcde",
  // SetLength(3) would write its zero over the 'd'.
  if (Overlaps(source)) {
    const std::vector<uint8_t> copy(source, source + count);
    From(copy.data(), 0, count);
    return;
  }
  SetLength(count);
  std::memcpy(Data(), source, static_cast<size_t>(count));
}

bool DAdevarA::Overlaps(const void* bytes) const {
  const auto* p = static_cast<const uint8_t*>(bytes);
  // The std::less forms order unrelated pointers too, which the built-in operators do not
  // guarantee.
  return !FValue.empty() && std::less_equal<>()(FValue.data(), p) && std::less<>()(p, FValue.data() + FValue.size());
}

uint8_t ByteAt(const DAdevarA& text, int64_t index) {
  const int64_t length = text.Length();
  if (index < 0 || index >= length) {
    // For an empty text the reported range reads [0..-1].
    throw platform::Exception(platform::Format(u"索引越界，值 %d 不在[%d..%d]的范围内。", index, 0, length - 1));
  }
  return text.Data()[index];
}

std::vector<uint8_t> ByteTextToBytes(const DAdevarA& text) {
  return std::vector<uint8_t>(text.Data(), text.Data() + text.Length());
}

}  // namespace dadevar
