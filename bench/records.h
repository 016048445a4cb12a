// The window's 1001-record document: an object of records named "0" to
// "1000", each an object of ten string members holding the same text.
#pragma once

#include <memory>
#include <string>

#include "json/vozaz.h"
#include "platform/format.h"

namespace bench {

inline const std::u16string kRecordText =
    u"asfasd好像不是 BUG.fasd好像不是 BUG.好像不是 BUG.好像不是 BUG.好像不是 BUG.";
inline const char16_t* const kRecordMembers[] = {u"test1", u"test2", u"test3", u"test4", u"test5",
                                                 u"test6", u"test7", u"test8", u"test9", u"test0"};
constexpr int kRecordCount = 1001;
// The root, the records and their members.
constexpr int kRecordNodes = 1 + kRecordCount * 11;

inline std::unique_ptr<vozaz::TQJson> BuildRecords() {
  auto d = std::make_unique<vozaz::TQJson>();
  for (int i = 0; i < kRecordCount; ++i) {
    vozaz::TQJson* r = d->Add(platform::IntToStr(i));
    for (const char16_t* name : kRecordMembers) r->Add(name)->SetAsString(kRecordText);
  }
  return d;
}

}  // namespace bench
