// Ordering, comparison, merging and the walks over two arbitrary documents.
// The first byte holds the options: bit 0 sort by name, bit 1 nest, bits 2
// to 5 the kind to sort as (modulo 10), bit 6 strict value tests, bit 7 case
// folding. The rest, one code unit per byte, is the text of the two
// documents, split at the first '|'. Typed reads that cannot convert may
// raise a platform exception; nothing may crash, and copies must equal their
// originals.
#include <memory>
#include <string>
#include <vector>

#include "json/vozaz.h"
#include "platform/variant.h"
#include "support/utf16_input.h"

namespace {

using vozaz::TQJson;

std::unique_ptr<TQJson> Document(const std::u16string& AText, bool AIgnoreCase) {
  auto d = std::make_unique<TQJson>();
  if (!d->TryParse(AText)) d->SetAsString(AText);
  d->SetIgnoreCase(AIgnoreCase);
  return d;
}

template <class F>
void Tolerating(F&& AAction) {
  try {
    AAction();
  } catch (const platform::Exception&) {
    // a value a typed read could not convert
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t options = data[0];
  const std::u16string text(data + 1, data + size);
  const size_t split = text.find(u'|');
  const bool byName = options & 1, nest = options & 2, strict = options & 64, ignoreCase = options & 128;
  const auto byType = static_cast<vozaz::TQJsonDataType>(((options >> 2) & 15) % 10);
  auto a = Document(text.substr(0, split), ignoreCase);
  auto b = Document(split == std::u16string::npos ? std::u16string() : text.substr(split + 1), ignoreCase);

  std::unique_ptr<TQJson> copy(a->Copy());
  FUZZ_CHECK(a->Equals(copy.get()) && copy->Equals(a.get()));
  (void)a->Equals(b.get());
  std::unique_ptr<TQJson>(a->Diff(b.get()));
  std::unique_ptr<TQJson>(a->Intersect(b.get()));
  std::unique_ptr<TQJson> all(a->CopyIf(nullptr, [](TQJson*, TQJson*, bool&, void*) {}));
  FUZZ_CHECK(all->Equals(a.get()));

  for (auto method : {vozaz::jmmIgnore, vozaz::jmmAsSource, vozaz::jmmAppend, vozaz::jmmReplace}) {
    std::unique_ptr<TQJson> target(a->Copy());
    target->Merge(b.get(), method);
    if (target->Count() > 0) target->Items(0)->Merge(target.get(), method);  // an overlapping source
  }

  std::vector<TQJson*> list;
  for (TQJson* child : *b) {
    (void)a->ContainsName(child->Name(), nest);
    a->ItemByName(child->Name(), list, nest);
    Tolerating([&] { (void)a->ContainsValue(child->AsVariant(), nest, strict); });
    Tolerating([&] { (void)a->IndexOfValue(child->AsVariant(), strict); });
  }
  for (const platform::Variant& v : {platform::Variant(1), platform::Variant(u"1"), platform::Variant(true),
                                     platform::Null(), platform::Variant(0.5),
                                     platform::Variant(platform::TDateTime(45000.5)),
                                     platform::VarArrayOf({1, u"x"})}) {
    Tolerating([&] { (void)a->ContainsValue(v, nest, strict); });
    Tolerating([&] { (void)a->IndexOfValue(v, strict); });
  }

  const int before = a->Count();
  Tolerating([&] { a->Sort(byName, nest, byType); });
  FUZZ_CHECK(a->Count() == before);
  a->RevertOrder(nest);
  if (before > 1) a->ExchangeOrder(0, before - 1);
  (void)a->FindIf(nullptr, nest, [](TQJson*, TQJson* AItem, bool& Accept, void*) { Accept = AItem->IsNull(); });
  a->DeleteIf(nullptr, nest, [](TQJson*, TQJson* AItem, bool& Accept, void*) { Accept = AItem->IsString(); });
  (void)a->Encode(false, false, u"");
  return 0;
}
