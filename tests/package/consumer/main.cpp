// Uses the installed package the way another project would.
#include <cstdio>
#include <memory>

#include "json/vozaz.h"

int main() {
  auto doc = std::make_unique<vozaz::TQJson>();
  vozaz::TQJson* record = doc->Add(u"0");
  record->Add(u"test1")->SetAsString(u"hello");
  const bool ok = doc->Count() == 1 && doc->Items(0)->ValueByName(u"test1", u"") == u"hello";
  std::puts(ok ? "package works" : "package broken");
  return ok ? 0 : 1;
}
