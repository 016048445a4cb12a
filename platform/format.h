// Text formatting of the platform: Format with %s, %d, %u and %%.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// One argument of Format: an integer or a text.
class FormatArg {
 public:
  FormatArg(int v) : FIsText(false), FInt(v) {}
  FormatArg(unsigned v) : FIsText(false), FInt(v) {}
  FormatArg(long v) : FIsText(false), FInt(v) {}
  FormatArg(long long v) : FIsText(false), FInt(v) {}
  FormatArg(unsigned long v) : FIsText(false), FInt(static_cast<int64_t>(v)) {}
  FormatArg(const char16_t* v) : FIsText(true), FText(v ? v : u"") {}
  FormatArg(std::u16string_view v) : FIsText(true), FText(v) {}
  FormatArg(const std::u16string& v) : FIsText(true), FText(v) {}

  bool IsText() const { return FIsText; }
  int64_t Int() const { return FInt; }
  std::u16string_view Text() const { return FText; }

 private:
  bool FIsText;
  int64_t FInt = 0;
  std::u16string_view FText;
};

// Replaces each %s, %d or %u in `pattern` by the next argument (an integer
// given to %s prints as decimal digits, a text given to %d as itself) and %%
// by a percent sign. Missing arguments format as nothing.
std::u16string FormatList(std::u16string_view pattern, std::initializer_list<FormatArg> args);

template <class... Args>
std::u16string Format(std::u16string_view pattern, const Args&... args) {
  return FormatList(pattern, {FormatArg(args)...});
}

std::u16string IntToStr(int64_t value);

}  // namespace platform
