// The platform's base classes: TObject, whose runtime class the reflection
// facility finds through a virtual hook; lists of strings (TStrings,
// TStringList); and collections of items (TCollection, TCollectionItem).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtti.h"

namespace platform {

// The root of the described classes. A described class derives from TObject
// as its first base (its description raises otherwise), declares
// PLATFORM_CLASS_INFO and is registered with PLATFORM_RTTI_CLASS, so
// ClassInfo() answers the object's own class.
class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject();

  virtual PTypeInfo ClassInfo() const;
  std::u16string ClassName() const;
  // The is-a test: the object's class is `classType` or derives from it.
  bool InheritsFrom(PTypeInfo classType) const;

 private:
  friend int64_t ObjectHandle(TObject* object);
  bool FHandleIssued = false;
};

// A list of strings. Text is the lines, each followed by CR LF; setting it
// splits at CR LF, CR or LF (a final line break adds no empty line).
class TStrings : public TObject {
 public:
  PLATFORM_CLASS_INFO

  virtual int Count() const = 0;
  // Raise EArgumentOutOfRangeException for an index outside 0 to Count - 1.
  virtual std::u16string Strings(int AIndex) const = 0;
  virtual void Insert(int AIndex, std::u16string_view S) = 0;
  virtual void Delete(int AIndex) = 0;
  virtual void Clear() = 0;
  int Add(std::u16string_view S);

  std::u16string Text() const;
  void SetText(std::u16string_view Value);
};

class TStringList : public TStrings {
 public:
  PLATFORM_CLASS_INFO

  int Count() const override { return static_cast<int>(FItems.size()); }
  std::u16string Strings(int AIndex) const override;
  void Insert(int AIndex, std::u16string_view S) override;
  void Delete(int AIndex) override;
  void Clear() override { FItems.clear(); }

 private:
  std::vector<std::u16string> FItems;
};

class TCollection;

// An item of a collection; an item ends by leaving its collection.
class TCollectionItem : public TObject {
 public:
  PLATFORM_CLASS_INFO
  ~TCollectionItem() override;

  TCollection* Collection() const noexcept { return FCollection; }
  int Index() const;

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
};

// An owned, ordered list of items of one class (TCollectionItem or a
// described descendant that can be made without arguments).
class TCollection : public TObject {
 public:
  PLATFORM_CLASS_INFO
  // Raises EInvalidCast when `itemClass` is not a TCollectionItem class that
  // can be made.
  explicit TCollection(PTypeInfo itemClass);
  ~TCollection() override;

  PTypeInfo ItemClass() const noexcept { return FItemClass; }
  int Count() const noexcept { return static_cast<int>(FItems.size()); }
  // Raises EArgumentOutOfRangeException for an index outside 0 to Count - 1.
  TCollectionItem* Items(int AIndex) const;
  // A new item of the item class, added at the end.
  TCollectionItem* Add();
  void Delete(int AIndex);
  void Clear();

 private:
  friend class TCollectionItem;
  PTypeInfo FItemClass;
  std::vector<TCollectionItem*> FItems;
};

}  // namespace platform

PLATFORM_RTTI_CLASS(platform::TObject, void) {}
PLATFORM_RTTI_CLASS(platform::TStrings, platform::TObject) {}
PLATFORM_RTTI_CLASS(platform::TStringList, platform::TStrings) {}
PLATFORM_RTTI_CLASS(platform::TCollectionItem, platform::TObject) {}
PLATFORM_RTTI_CLASS(platform::TCollection, platform::TObject) {}
