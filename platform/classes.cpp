// TObject, the string lists and the collections.
#include "platform/classes.h"

#include <algorithm>
#include <iterator>

#include "platform/exceptions.h"

namespace platform {

namespace {

void CheckIndex(int AIndex, int ACount) {
  if (AIndex < 0 || AIndex >= ACount) throw EArgumentOutOfRangeException();
}

}  // namespace

// ---- TObject.

TObject::~TObject() {
  // The derived parts are already gone by now, so only the object's address and TObject's own
  // members can still be used.
  if (FHandleIssued) RevokeObjectHandle(this);
}

std::u16string TObject::ClassName() const {
  const std::u16string& name = ClassInfo()->Name;
  // Cuts after the last colon, so platform::TStrings gives TStrings.
  const size_t colon = name.rfind(u':');
  return colon == std::u16string::npos ? name : name.substr(colon + 1);
}

bool TObject::InheritsFrom(PTypeInfo classType) const { return platform::InheritsFrom(ClassInfo(), classType); }

// ---- TStrings and TStringList.

int TStrings::Add(std::u16string_view S) {
  const int index = Count();
  Insert(index, S);
  return index;
}

std::u16string TStrings::Text() const {
  std::u16string text;
  for (int i = 0; i < Count(); ++i) {
    text += Strings(i);
    text += u"\r\n";
  }
  return text;
}

// The list is cleared before Value is read, so Value must not view a string that the list itself
// holds.
void TStrings::SetText(std::u16string_view Value) {
  Clear();
  size_t start = 0;
  while (start < Value.size()) {
    size_t end = start;
    while (end < Value.size() && Value[end] != u'\r' && Value[end] != u'\n') ++end;
    Add(Value.substr(start, end - start));
    // Testing CR before LF takes CR LF as one break, while LF CR counts as two. "a", CR LF, CR LF,
    // "b" gives "a", an empty line and "b".
    if (end < Value.size() && Value[end] == u'\r') ++end;
    if (end < Value.size() && Value[end] == u'\n') ++end;
    start = end;
  }
}

std::u16string TStringList::Strings(int AIndex) const {
  CheckIndex(AIndex, Count());
  return FItems[static_cast<size_t>(AIndex)];
}

void TStringList::Insert(int AIndex, std::u16string_view S) {
  // The limit is one above the count, so an insert right at the end passes, which Add relies on.
  CheckIndex(AIndex, Count() + 1);
  FItems.insert(FItems.begin() + AIndex, std::u16string(S));
}

void TStringList::Delete(int AIndex) {
  CheckIndex(AIndex, Count());
  FItems.erase(FItems.begin() + AIndex);
}

// ---- TCollection and its items.

TCollectionItem::~TCollectionItem() {
  if (FCollection == nullptr) return;
  auto& items = FCollection->FItems;
  // Searched from the end, where Clear deletes: clearing takes linear time.
  const auto at = std::find(items.rbegin(), items.rend(), this);
  // The base of a reverse iterator lies one past its element, hence the step before converting.
  if (at != items.rend()) items.erase(std::next(at).base());
}

int TCollectionItem::Index() const {
  if (FCollection == nullptr) return -1;
  const auto& items = FCollection->FItems;
  return static_cast<int>(std::find(items.begin(), items.end(), this) - items.begin());
}

TCollection::TCollection(PTypeInfo itemClass) : FItemClass(itemClass) {
  // Add relies on this check for its unchecked cast and its call of CreateInstance.
  if (!platform::InheritsFrom(itemClass, TypeOf<TCollectionItem>()) || itemClass->CreateInstance == nullptr) {
    throw EInvalidCast();
  }
}

// Clearing has to happen while FItems still exists, because each item's destructor erases its
// entry there.
TCollection::~TCollection() { Clear(); }

TCollectionItem* TCollection::Items(int AIndex) const {
  CheckIndex(AIndex, Count());
  return FItems[static_cast<size_t>(AIndex)];
}

TCollectionItem* TCollection::Add() {
  auto* item = static_cast<TCollectionItem*>(FItemClass->CreateInstance());
  try {
    FItems.push_back(item);
  } catch (...) {
    delete item;  // not listed yet, so its destructor looks for no list
    throw;
  }
  item->FCollection = this;
  return item;
}

// The item's destructor takes it out of FItems; erasing here as well would drop a neighbour.
void TCollection::Delete(int AIndex) { delete Items(AIndex); }

// Each delete shortens FItems through the item's destructor, which is what ends the loop.
void TCollection::Clear() {
  while (!FItems.empty()) delete FItems.back();
}

}  // namespace platform
