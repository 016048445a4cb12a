// Uses the installed package the way another project would: building, paths,
// a regular-expression match, the mapping of a described record, and a
// resource embedded into a static library of the consumer.
#include <cstdio>
#include <memory>

#include "json/vozaz.h"

struct TPoint {
  int32_t X;
  std::u16string Name;
};
PLATFORM_RTTI_RECORD(TPoint) { r.Field(u"X", &TPoint::X).Field(u"Name", &TPoint::Name); }

std::u16string SampleFromResource();  // data.cpp

int main() {
  auto doc = std::make_unique<vozaz::TQJson>();
  vozaz::TQJson* record = doc->Add(u"0");
  record->Add(u"test1")->SetAsString(u"hello");
  bool ok = doc->Count() == 1 && doc->Items(0)->ValueByName(u"test1", u"") == u"hello";
  ok = ok && doc->ValueByPath(u"0.test1", u"") == u"hello";
  ok = ok && doc->Match(u"^hel", {vozaz::jmsMatchValue, vozaz::jmsNest})->Count() == 1;

  TPoint p{5, u"x"};
  vozaz::TQJson mapped;
  mapped.FromRtti(&p, platform::TypeOf<TPoint>());
  ok = ok && mapped.Encode(false, false, u"") == u"{\"X\":5,\"Name\":\"x\"}";
  mapped.ItemByPath(u"X")->SetAsInteger(7);
  mapped.ToRtti(&p, platform::TypeOf<TPoint>());
  ok = ok && p.X == 7;
  ok = ok && SampleFromResource() == u"resource";

  std::puts(ok ? "package works" : "package broken");
  return ok ? 0 : 1;
}
