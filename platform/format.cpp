#include "platform/format.h"

namespace platform {

std::u16string IntToStr(int64_t value) {
  char16_t buf[24];
  char16_t* end = buf + 24;
  char16_t* p = end;
  uint64_t u = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    *--p = static_cast<char16_t>(u'0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (value < 0) *--p = u'-';
  return std::u16string(p, end);
}

std::u16string FormatList(std::u16string_view pattern, std::initializer_list<FormatArg> args) {
  std::u16string out;
  out.reserve(pattern.size() + 16);
  auto next = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    char16_t c = pattern[i];
    if (c != u'%' || i + 1 >= pattern.size()) {
      out.push_back(c);
      continue;
    }
    char16_t spec = pattern[i + 1];
    if (spec == u'%') {
      out.push_back(u'%');
      ++i;
    } else if (spec == u's' || spec == u'd' || spec == u'u') {
      if (next != args.end()) {
        if (next->IsText()) out.append(next->Text());
        else out.append(IntToStr(next->Int()));
        ++next;
      }
      ++i;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace platform
