// Paths: finding a node by a chain of member names and bracketed indexes,
// creating what is missing along such a chain, and writing a node's path.
#include <climits>
#include <vector>

#include "json/paths.h"
#include "json/vozaz.h"
#include "platform/format.h"
#include "text/scanning.h"

namespace vozaz {

using platform::Exception;
using platform::Format;

namespace {

constexpr const char16_t* kPathDelimiters = u"./\\";
constexpr const char16_t* kMsgBadObjectName = u"%s 不是一个有效的JSON对象名称。";
constexpr const char16_t* kMsgBadArrayDefinition = u"%s 不是一个有效的JSON数组定义。";

// Follows the index groups "[i][j]..." starting at `p` (on the first "[")
// from `node` down. nullptr when a group holds no integer, is not closed, or
// is out of range, or when anything but another group follows a group.
TQJson* FollowIndexGroups(TQJson* node, const char16_t* p) {
  while (*p) {
    if (*p != u'[') return nullptr;
    ++p;
    dadevar::SkipWhitespace(p);
    int64_t index;
    if (dadevar::ReadInteger(p, index) == 0) return nullptr;
    dadevar::SkipWhitespace(p);
    if (*p != u']' || index < 0 || index >= node->Count()) return nullptr;
    node = node->Items(static_cast<int>(index));
    ++p;
    dadevar::SkipWhitespace(p);
  }
  return node;
}

// The element at `index` of `node`, appending unnamed children until there
// is one; `node` itself for a negative index (no index was given).
TQJson* ForceElement(TQJson* node, int64_t index) {
  if (index < 0) return node;
  // A child list counts in int: a larger index can never be reached.
  if (index >= INT_MAX) throw platform::EArgumentOutOfRangeException();
  while (node->Count() <= index) node->Add();
  return node->Items(static_cast<int>(index));
}

// One segment of ForcePath below `cur`: the member it names or, for a
// segment ending with "]", the array element its index groups name, creating
// whatever is missing.
TQJson* ForceSegment(TQJson* cur, const std::u16string& segment) {
  if (!TQJson::IsContainerKind(cur->DataType())) cur->SetDataType(jdtObject);
  if (TQJson* r = cur->ItemByName(segment)) return r;
  if (segment.empty() || segment.back() != u']') {
    // In an array a member needs an object element to live in.
    if (cur->IsArray()) return cur->Add()->Add(segment);
    return cur->Add(segment);
  }
  // "name[i]", "[i]" (an element of `cur` itself) or "m[1][0]" (arrays of
  // arrays). Groups are peeled off from the right until the text before them
  // names an existing node, is empty, or holds no further group; the arrays
  // and elements are then made from the innermost group outwards. Working
  // in a loop keeps the stack flat however many groups a segment holds.
  std::vector<int64_t> indexes;  // the rightmost group first
  std::u16string_view rest(segment);
  TQJson* r;
  bool restIsElementName = false;  // `rest` ended with "]" and named an existing node
  for (;;) {
    const size_t open = rest.rfind(u'[');
    if (open == std::u16string_view::npos) throw Exception(Format(kMsgBadObjectName, rest));
    // The digits end at the closing "]" at the latest, inside the segment.
    const char16_t* digits = rest.data() + open + 1;
    int64_t index;
    if (dadevar::ReadInteger(digits, index) == 0) index = -1;
    indexes.push_back(index);
    rest = rest.substr(0, open);
    if (rest.empty()) {
      r = cur;
      break;
    }
    r = cur->ItemByName(rest);
    if (rest.back() == u']') {
      if (r == nullptr) continue;
      restIsElementName = true;
      break;
    }
    if (r == nullptr) {
      r = cur->Add(rest, jdtArray);
    } else if (!r->IsArray()) {
      throw Exception(Format(kMsgBadArrayDefinition, rest));
    }
    break;
  }
  for (size_t k = indexes.size(); k-- > 0;) {
    // Every node that an outer group indexes becomes an array.
    if (k + 1 < indexes.size() || restIsElementName) r->SetDataType(jdtArray);
    r = ForceElement(r, indexes[k]);
  }
  return r;
}

}  // namespace

TQJson* TQJson::ItemByPath(std::u16string_view APath) {
  const std::u16string text(APath);  // the readers need a terminated text
  const char16_t* p = text.c_str();
  std::u16string segment;
  TQJson* cur = this;
  TQJson* found = nullptr;
  while (*p) {
    // Spaces belong to names here, so no white space is skipped.
    dadevar::ReadToken(p, kPathDelimiters, 0, segment, true, false);
    if (segment.empty()) continue;
    const size_t open = segment.back() == u']' ? segment.find(u'[') : std::u16string::npos;
    if (open == std::u16string::npos) {
      found = cur->ItemByName(segment);
    } else {
      found = open == 0 ? cur : cur->ItemByName(std::u16string_view(segment).substr(0, open));
      // The groups index containers only; a value keeps the node found.
      if (found != nullptr && IsContainerKind(found->DataType())) {
        found = FollowIndexGroups(found, segment.c_str() + open);
      }
    }
    if (found == nullptr) return nullptr;
    cur = found;
  }
  return found;
}

bool TQJson::Exists(std::u16string_view APath) { return ItemByPath(APath) != nullptr; }

bool TQJson::HasChild(std::u16string_view ANamePath, TQJson*& AChild) {
  AChild = ItemByPath(ANamePath);
  return AChild != nullptr;
}

std::u16string TQJson::ValueByPath(std::u16string_view APath, std::u16string_view ADefVal) {
  TQJson* n = ItemByPath(APath);
  return n != nullptr ? n->AsString() : std::u16string(ADefVal);
}

bool TQJson::BoolByPath(std::u16string_view APath, bool ADefVal) {
  return ReadOrDefault(ItemByPath(APath), &TQJson::TryGetBoolean, ADefVal);
}

int64_t TQJson::IntByPath(std::u16string_view APath, int64_t ADefVal) {
  return ReadOrDefault(ItemByPath(APath), &TQJson::TryGetInt64InRange, ADefVal);
}

Extended TQJson::FloatByPath(std::u16string_view APath, Extended ADefVal) {
  return ReadOrDefault(ItemByPath(APath), &TQJson::TryGetFloat, ADefVal);
}

TDateTime TQJson::DateTimeByPath(std::u16string_view APath, TDateTime ADefVal) {
  return ReadOrDefault(ItemByPath(APath), &TQJson::TryGetDateTime, ADefVal);
}

TBytes TQJson::BytesByPath(std::u16string_view APath, const TBytes& ADefVal) {
  TQJson* n = ItemByPath(APath);
  if (n == nullptr) return ADefVal;
  try {
    return n->AsBytes();
  } catch (const std::exception&) {
    return ADefVal;
  }
}

TQJson* TQJson::ForcePath(std::u16string_view APath) {
  const std::u16string text(APath);
  const char16_t* p = text.c_str();
  std::u16string segment;
  TQJson* cur = this;
  // Leading blanks of a segment are dropped; an empty segment is the empty name.
  while (*p) {
    dadevar::ReadToken(p, kPathDelimiters, 0, segment, true, true);
    cur = ForceSegment(cur, segment);
  }
  return cur;
}

TQJson* TQJson::ForceName(std::u16string_view AName, TQJsonDataType AType) {
  const int i = IndexOf(AName);
  return i == -1 ? Add(AName, AType) : Items(i);
}

std::u16string TQJson::Path() const { return GetRelPath(nullptr, u'\\'); }

void detail::AppendPathStep(std::u16string& APath, const TQJson* AParent, const TQJson* AChild, int AIndex,
                            char16_t ADelimiter) {
  const std::u16string name = AChild->Name();
  if (AParent == nullptr || (AParent->DataType() != jdtArray && !name.empty())) {
    APath.push_back(ADelimiter);  // also for an unnamed top node
    APath.append(name);
  } else {
    APath.push_back(u'[');
    APath.append(platform::IntToStr(AIndex >= 0 ? AIndex : AChild->ItemIndex()));
    APath.push_back(u']');
  }
}

std::u16string TQJson::GetRelPath(const TQJson* AParent, char16_t APathDelimiter) const {
  // The steps are gathered from the node upwards and joined top-down.
  std::vector<std::u16string> steps;
  for (const TQJson* x = this; x != nullptr && x != AParent; x = x->FParent) {
    steps.emplace_back();
    // The index is looked up (a scan of the siblings) only for a step that shows it.
    detail::AppendPathStep(steps.back(), x->FParent, x, -1, APathDelimiter);
  }
  std::u16string result;
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) result += *it;
  if (!result.empty() && result.front() == APathDelimiter) result.erase(0, 1);
  return result;
}

}  // namespace vozaz
