// ItemByPath, ForcePath and the typed path lookups over arbitrary path text,
// on a small document of objects, arrays and values. The first byte picks the
// form of the text: bit 0 set, one code unit per byte (so dots, brackets and
// digits come easily); clear, UTF-16 from byte pairs. A lookup must find a
// node of the document or nothing; ForcePath must return a node of the
// document or raise a platform exception, and never makes more nodes than the
// budget below (a node creator that raises past it stands for a huge index).
// With bit 1 set the text is also tried as a regular expression over the
// document.
#include <string>

#include "json/vozaz.h"
#include "support/utf16_input.h"

namespace {

constexpr int kNodeBudget = 2000;
int nodesMade = 0;

bool InDocument(const vozaz::TQJson* root, const vozaz::TQJson* n) { return n == root || n->IsChildOf(root); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::u16string path;
  if (data[0] & 1) {
    path.assign(data + 1, data + size);
  } else {
    path = FuzzText(data + 1, size - 1).str();
  }
  nodesMade = 0;
  vozaz::JsonNodeCreator = [](vozaz::TQJson*) -> vozaz::TQJson* {
    if (++nodesMade > kNodeBudget) throw platform::Exception(u"node budget spent");
    return new vozaz::TQJson();
  };
  vozaz::TQJson root;
  root.Parse(std::u16string(
      u"{\"a\":{\"b\":[1,[2,3],{\"c\":\"x\"}],\" d\":null},\"arr\":[{\"x\":0},{\"x\":1}],\"s\":\"0A0B\","
      u"\"m\":[[1,2],[3,4]],\"\":{\"e\":true},\"n[0]\":5}"));

  vozaz::TQJson* found = root.ItemByPath(path);
  FUZZ_CHECK(found == nullptr || InDocument(&root, found));
  (void)root.ValueByPath(path, u"-");
  (void)root.IntByPath(path, 0);
  (void)root.DateTimeByPath(path, 0.0);
  (void)root.BytesByPath(path, {});
  if (found != nullptr) (void)found->Path();

  try {
    vozaz::TQJson* forced = root.ForcePath(path);
    FUZZ_CHECK(InDocument(&root, forced));
    (void)forced->GetRelPath(&root, u'.');
  } catch (const platform::Exception&) {
    // a segment the paths cannot hold, or the budget: what was made stays
  }
  (void)root.Encode(false, false, u"");

  if (data[0] & 2) try {
    const auto hits = root.Match(path, {vozaz::jmsNest, vozaz::jmsMatchName, vozaz::jmsMatchPath,
                                        vozaz::jmsMatchValue});
    for (vozaz::TQJson* n : *hits) FUZZ_CHECK(InDocument(&root, n));
  } catch (const platform::ERegularExpressionError&) {
  }
  vozaz::JsonNodeCreator = nullptr;
  return 0;
}
