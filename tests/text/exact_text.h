// A NUL-terminated copy of a text in a heap block that ends right at the
// terminator, so that the sanitizer build reports any read beyond it.
#pragma once

#include <algorithm>
#include <memory>
#include <string_view>

class ExactText {
 public:
  explicit ExactText(std::u16string_view text) : FData(new char16_t[text.size() + 1]) {
    std::copy(text.begin(), text.end(), FData.get());
    FData[text.size()] = 0;
  }
  const char16_t* c_str() const { return FData.get(); }

 private:
  std::unique_ptr<char16_t[]> FData;
};
