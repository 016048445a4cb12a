// Unit vozaz: the JSON document library. A document is a tree of TQJson
// nodes; nodes are made and given back through the shared node pool.
#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "json/compact_string.h"
#include "json/node_name.h"
#include "json/containers_fwd.h"
#include "platform/bcd.h"
#include "platform/classes.h"
#include "platform/datetime.h"
#include "platform/exceptions.h"
#include "platform/rtti.h"
#include "platform/streams.h"
#include "platform/types.h"
#include "platform/variant.h"
#include "platform/varrec.h"
#include "text/encodings.h"
#include "text/string_builder.h"
#include "pool/DIzizuzIvaz.h"

namespace vozaz {

using platform::Extended;
using platform::TBcd;
using platform::TBytes;
using platform::TDateTime;

enum TQJsonDataType : uint8_t {
  jdtUnknown,
  jdtNull,
  jdtString,
  jdtInteger,
  jdtFloat,
  jdtBcd,
  jdtBoolean,
  jdtDateTime,
  jdtArray,
  jdtObject
};

enum TQJsonCommentStyle : uint8_t { jcsIgnore, jcsInherited, jcsBeforeName, jcsAfterValue };

// The parse error: the message plus the 1-based line and column of the fault.
class EJsonError : public platform::Exception {
 public:
  EJsonError(std::u16string message, int ARow, int ACol)
      : platform::Exception(std::move(message)), FRow(ARow), FCol(ACol) {}
  int Row() const noexcept { return FRow; }
  int Col() const noexcept { return FCol; }

 private:
  int FRow;
  int FCol;
};

// What the encoder writes besides the plain compact text; each member is the
// bit 2 to the power of its position.
enum TJsonEncodeSetting : uint8_t {
  jesIgnoreNull,     // leave out null and unknown children
  jesIgnoreDefault,  // leave out those and children holding their kind's default
  jesDoFormat,       // line breaks (CR LF) and indentation
  jesDoEscape,       // every code unit from U+007F up as a backslash-u escape
  jesNullAsString,   // null and unknown values as ""
  jesJavaDateTime,   // date-times in the "/DATE(ms)/" form
  jesWithComment,    // node comments as // line comments
  jesEscapeSlashes   // a solidus as backslash-solidus
};
using TJsonEncodeSettings = platform::TSet<TJsonEncodeSetting>;

class TQJson;
class TQJsonPool;

// Display names of the kinds, indexed by TQJsonDataType (used in messages).
extern const char16_t* const DataTypeNames[10];

// How the bytes properties turn bytes into text and back.
using TBytesEncoder = std::function<void(const TBytes& ABytes, std::u16string& AText)>;
using TBytesDecoder = std::function<void(const std::u16string& AText, TBytes& ABytes)>;
void EncodeHexValue(const TBytes& ABytes, std::u16string& AText);
void DecodeHexValue(const std::u16string& AText, TBytes& ABytes);
void EncodeBase64Value(const TBytes& ABytes, std::u16string& AText);
void DecodeBase64Value(const std::u16string& AText, TBytes& ABytes);

// ---- Global switches and hooks (process-wide; set them before documents are used).
extern bool DefaultCaseSensitive;
extern std::function<TQJson*(TQJson* ASender)> JsonNodeCreator;
extern std::function<void(TQJson* AJson)> JsonNodeReleaser;
extern bool StrictJson;
// The deepest nesting of arrays and objects the parser reads (a root array is
// level 1); deeper text fails with an EJsonError instead of exhausting the stack.
extern int JsonMaxNestingDepth;
extern bool EnumsAsOrdinals;
extern std::u16string JsonDatePattern;
extern std::u16string JsonTimePattern;
extern std::u16string JsonDateTimePattern;
extern int8_t JavaDateZoneHours;
extern uint8_t JavaDateUnit;
extern uint8_t IntegerDateTimeStyle;
extern TBytesEncoder JsonBytesEncoder;
extern TBytesDecoder JsonBytesDecoder;
// The shared pool of recycled nodes; nullptr until first needed. It is made
// race-free, hence atomic: read it with NodePool.load(), or call
// SharedNodePool(), which also makes it.
extern std::atomic<TQJsonPool*> NodePool;

namespace detail {
inline TQJson* TakePlainNode(TQJsonPool* APool, TQJson* AParent);  // json/node_recycling.h
// Whether `APool` has its own events only and no hooks (json/node_pool.cpp).
bool PoolIsPlain(const TQJsonPool* APool);
}

}  // namespace vozaz
#include "json/queries.h"  // a standalone header: included outside the namespace
namespace vozaz {

class TQJson {
 public:
  // Inline: the parser makes most nodes, and this is a few stores.
  TQJson() : FIgnoreCase(!DefaultCaseSensitive) {}
  // A parentless node named AName whose kind is ADataType (unless jdtUnknown)
  // and whose Value is then set from AValue.
  TQJson(std::u16string_view AName, std::u16string_view AValue, TQJsonDataType ADataType = jdtUnknown);
  // Releases the children (through the pool or JsonNodeReleaser) and frees
  // the node. A destructor runs this class's operations, not a derived
  // class's: a class that overrides ReleaseNode and must see the children of
  // its destroyed nodes calls Clear() in its own destructor.
  virtual ~TQJson();
  TQJson(const TQJson&) = delete;
  TQJson& operator=(const TQJson&) = delete;

  // Nodes live in slab memory of their own (classes derived from TQJson that
  // are larger use the general heap).
  static void* operator new(size_t ASize);
  static void operator delete(void* APtr, size_t ASize) noexcept;

  // ---- The thirteen virtual operations, in slot order.
  virtual TQJson* NewChildNode();                              // 0
  virtual void ReleaseNode(TQJson* AJson);                     // 1
  virtual void NodeNamed(TQJson* AJson);                       // 2
  virtual void ParseFinished();                                // 3
  virtual TQJson* Add(std::u16string_view AName);              // 4
  virtual TQJson* ItemByName(std::u16string_view AName);       // 5
  virtual void Assign(TQJson* ANode);                          // 6
  virtual void Delete(int AIndex);                             // 7
  virtual int IndexOf(std::u16string_view AName);              // 8
  virtual void Clear();                                        // 9
  virtual TQJson* Remove(int AItemIndex);                      // 10
  virtual void Reset(bool ADetach);                            // 11
  virtual void Replace(int AIndex, TQJson* ANewItem);          // 12

  // ---- Building: every new or attached node is appended at the end.
  TQJson* Add();
  int Add(TQJson* ANode);
  TQJson* Add(std::u16string_view AName, TQJsonDataType ADataType);
  int Add(std::u16string_view AName, TQJson* AChild);
  TQJson* AddArray(std::u16string_view AName);
  void Insert(int AIndex, TQJson* AChild);
  TQJson* Insert(int AIndex, std::u16string_view AName, TQJsonDataType ADataType);
  TQJson* Insert(int AIndex, std::u16string_view AName);

  // ---- Building from values: each appends a new child holding the value.
  template <class T>
    requires std::same_as<T, bool>
  TQJson* Add(std::u16string_view AName, T AValue) {
    return AddBoolean(AName, AValue);
  }
  template <platform::IntegerNumber T>
  TQJson* Add(std::u16string_view AName, T AValue) {
    return AddInt64(AName, static_cast<int64_t>(AValue));
  }
  // A UTF-16 character is a string of one unit. Other character types take
  // no value form: an 8-bit one is a unit of UTF-8, not a character.
  template <class T>
    requires std::same_as<T, char16_t>
  TQJson* Add(std::u16string_view AName, T AValue) {
    TQJson* n = Add(AName);  // as the other values: no check for a name already there
    n->SetAsString(std::u16string_view(&AValue, 1));
    return n;
  }
  template <std::floating_point T>
  TQJson* Add(std::u16string_view AName, T AValue) {
    return AddFloat(AName, static_cast<Extended>(AValue));
  }
  // A child whose value is read from text by ADataType (jdtUnknown: as one
  // JSON value, or the text itself when it is none); returns its index.
  int Add(std::u16string_view AName, std::u16string_view AValue, TQJsonDataType ADataType = jdtUnknown);
  TQJson* Insert(int AIndex, std::u16string_view AName, std::u16string_view AValue,
                 TQJsonDataType ADataType = jdtUnknown);
  TQJson* AddDateTime(std::u16string_view AName, TDateTime AValue);
  TQJson* AddVariant(std::u16string_view AName, const platform::Variant& AValue);
  // An array member with one element per item: numbers, texts, characters,
  // variants, pointers (as integers) and TQJson nodes (moved in, not copied).
  TQJson* Add(std::u16string_view AName, std::initializer_list<platform::TVarRec> AItems);
  template <class T>
    requires std::same_as<T, bool>
  TQJson* Insert(int AIndex, std::u16string_view AName, T AValue) {
    TQJson* n = Insert(AIndex, AName);
    n->SetAsBoolean(AValue);
    return n;
  }
  template <platform::IntegerNumber T>
  TQJson* Insert(int AIndex, std::u16string_view AName, T AValue) {
    TQJson* n = Insert(AIndex, AName);
    n->SetAsInt64(static_cast<int64_t>(AValue));
    return n;
  }
  template <class T>
    requires std::same_as<T, char16_t>
  TQJson* Insert(int AIndex, std::u16string_view AName, T AValue) {
    TQJson* n = Insert(AIndex, AName);
    n->SetAsString(std::u16string_view(&AValue, 1));
    return n;
  }
  template <std::floating_point T>
  TQJson* Insert(int AIndex, std::u16string_view AName, T AValue) {
    TQJson* n = Insert(AIndex, AName);
    n->SetAsFloat(static_cast<Extended>(AValue));
    return n;
  }

  // ---- Documents through streams, files and resources.
  void SaveToStream(platform::TStream& AStream, TJsonEncodeSettings ASettings, dadevar::TTextEncoding AEncoding,
                    bool AWriteBom);
  void SaveToStream(platform::TStream& AStream, dadevar::TTextEncoding AEncoding = dadevar::teUTF8,
                    bool AWriteBom = true, bool ADoFormat = true);
  void SaveToFile(const std::u16string& AFileName, TJsonEncodeSettings ASettings, dadevar::TTextEncoding AEncoding,
                  bool AWriteBom);
  void SaveToFile(const std::u16string& AFileName, dadevar::TTextEncoding AEncoding = dadevar::teUTF8,
                  bool AWriteBom = true, bool ADoFormat = true);
  // Settings written as {} would pick the forms above, an encoding taken for
  // the Boolean after it: such calls must name the type,
  // SaveToStream(s, TJsonEncodeSettings{}, teUTF8, false).
  void SaveToStream(platform::TStream&, dadevar::TTextEncoding, dadevar::TTextEncoding, bool = true) = delete;
  void SaveToFile(const std::u16string&, dadevar::TTextEncoding, dadevar::TTextEncoding, bool = true) = delete;
  void LoadFromStream(platform::TStream& AStream, dadevar::TTextEncoding AEncoding = dadevar::teUnknown);
  void LoadFromFile(const std::u16string& AFileName, dadevar::TTextEncoding AEncoding = dadevar::teUnknown);
  void LoadFromResource(platform::HMODULE AInstance, std::u16string_view AResourceName,
                        dadevar::TTextEncoding AEncoding = dadevar::teUnknown);
  // Reads one brace-delimited object from the stream, leaving it right after.
  void ParseBlock(platform::TStream& AStream, dadevar::TTextEncoding AEncoding);
  // This node becomes an array of the JSON arrays and objects that follow
  // each other in S (white space or commas between them).
  void ParseMultiBlock(const std::u16string& S);
  // Binary content, kept as the AsBytes text of the node.
  void ValueFromStream(platform::TStream& AStream, uint32_t ACount);
  void StreamFromValue(platform::TStream& AStream) const;
  void ValueFromFile(const std::u16string& AFileName);
  void FileFromValue(const std::u16string& AFileName) const;

  // ---- Unlinking, lookup and ancestry.
  void Remove(TQJson* AJson);
  void Detach();
  bool IsChildOf(const TQJson* AParent) const;
  bool IsParentOf(const TQJson* AChild) const;
  std::u16string ValueByName(std::u16string_view AName, std::u16string_view ADefVal);

  // ---- Paths: member names and bracketed array indexes separated by ".",
  // "/" or "\", such as "order.items[2].price". Lookups never raise and
  // never create anything.
  TQJson* ItemByPath(std::u16string_view APath);
  bool Exists(std::u16string_view APath);
  bool HasChild(std::u16string_view ANamePath, TQJson*& AChild);
  std::u16string ValueByPath(std::u16string_view APath, std::u16string_view ADefVal);
  bool BoolByPath(std::u16string_view APath, bool ADefVal);
  int64_t IntByPath(std::u16string_view APath, int64_t ADefVal);
  Extended FloatByPath(std::u16string_view APath, Extended ADefVal);
  TDateTime DateTimeByPath(std::u16string_view APath, TDateTime ADefVal);
  TBytes BytesByPath(std::u16string_view APath, const TBytes& ADefVal);
  // The node at APath, creating every missing node along it; an empty path
  // gives this node.
  TQJson* ForcePath(std::u16string_view APath);
  // The first child named AName, or a new child of kind AType.
  TQJson* ForceName(std::u16string_view AName, TQJsonDataType AType);
  // The path of this node from the top of its tree, separated by "\".
  std::u16string Path() const;
  // The path of this node as seen from AParent (nullptr: from the top);
  // array elements and unnamed members appear as "[index]".
  std::u16string GetRelPath(const TQJson* AParent, char16_t APathDelimiter) const;

  // ---- Matching and enumerating.
  // Starts a chain of matches with this node alone as the first candidate
  // (see IQJsonContainer::Match); raises for a pattern the engine rejects.
  std::shared_ptr<IQJsonContainer> Match(std::u16string_view ARegex, TQJsonMatchSettings AMatches);
  // Walks the children by MoveNext/Current; children added during the walk
  // are seen. (Range-for over the node itself uses begin()/end() below.)
  TQJsonEnumerator GetEnumerator();

  // ---- Tree editing.
  void Delete(std::u16string_view AName);
  void Delete();
  void MoveTo(TQJson* ANewParent, int AIndex);
  void AttachTo(TQJson* ANewParent);
  void ResetNull();
  TQJson* Copy();
  TQJson* Clone();

  // ---- Ordering (json/ordering.cpp). Children only move within their
  // parent's list. Without a comparer, Sort orders by name when AByName, else
  // by value as kind AByType (jdtUnknown: the kind the children hold). ANest
  // sorts every object below, and every array unless sorting by name; the
  // comparison chosen here serves all levels below.
  void Sort(bool AByName, bool ANest, TQJsonDataType AByType, TListSortCompareEvent AOnCompare);
  void Sort(bool AByName, bool ANest, TQJsonDataType AByType, TListSortCompare AOnCompare = nullptr);
  void Sort(bool AByName, bool ANest, TQJsonDataType AByType, const TListSortCompareFunc& AOnCompare);
  // Any other callable, a lambda say, serves as the closure form.
  template <class F>
    requires std::is_invocable_r_v<int, F&, void*, void*> &&
             (!std::is_same_v<std::remove_cvref_t<F>, TListSortCompareFunc>)
  void Sort(bool AByName, bool ANest, TQJsonDataType AByType, F&& AOnCompare) {
    Sort(AByName, ANest, AByType, TListSortCompareFunc(std::forward<F>(AOnCompare)));
  }
  void RevertOrder(bool ANest);
  // Raises EArgumentOutOfRangeException unless both are child indices.
  void ExchangeOrder(int AIndex1, int AIndex2);

  // ---- Comparison and merging (json/comparing.cpp). Comments play no part.
  // Same kinds and, for values, the same stored value bit for bit (no
  // tolerance, case-sensitive texts); containers compare their children
  // pairwise in order, names ignored.
  bool Equals(const TQJson* AJson) const;
  // A new parentless object, owned by the caller, of copies: each child found
  // on one side only, and each pair of same-named differing children as an
  // object of "Value1" and "Value2" (once from each side); the two nodes
  // themselves when their kinds differ or they are differing values.
  TQJson* Diff(TQJson* AJson);
  // A new parentless object, owned by the caller, of copies of the
  // same-named, same-kind children that hold the same value, and of the
  // non-empty intersections of same-named containers.
  TQJson* Intersect(TQJson* AJson);
  // Copies the children of ASource into this node; AMethod says what a child
  // that corresponds to an existing one does. Children of an array source
  // correspond by position, all others by name. ASource stays as it was.
  void Merge(TQJson* ASource, TQJsonMergeMethod AMethod);

  // ---- Traversal, search and filtering (json/traversal.cpp). Only the
  // descendants are offered or tested, never this node; children go in index
  // order. A callback's ASender is this node whatever the depth.
  // Offers the children (ANest: all descendants, each before its subtree)
  // until a callback sets Accept to false. No callback: nothing happens.
  void ForEach(TQJsonFilterEvent ACallback, bool ANest, void* ATag);
  void ForEach(const TQJsonFilterEventA& ACallback, bool ANest, void* ATag);
  // The first child the filter accepts (ANest: the first descendant, the
  // subtrees of rejected children searched), or nullptr.
  TQJson* FindIf(void* ATag, bool ANest, TQJsonFilterEvent AFilter);
  TQJson* FindIf(void* ATag, bool ANest, const TQJsonFilterEventA& AFilter);
  // Deletes the children the filter accepts; with ANest the descendants too,
  // each offered before its parent. No filter: all children go.
  void DeleteIf(void* ATag, bool ANest, TQJsonFilterEvent AFilter);
  void DeleteIf(void* ATag, bool ANest, const TQJsonFilterEventA& AFilter);
  // A new tree, owned by the caller, of this node and the descendants the
  // filter accepts (a rejected child is left out with its subtree); names,
  // kinds and values are copied, comments are not. No filter: Copy().
  TQJson* CopyIf(void* ATag, TQJsonFilterEvent AFilter);
  TQJson* CopyIf(void* ATag, const TQJsonFilterEventA& AFilter);
  // An absent callback written as nullptr, which both callback forms above
  // would take: the same as an unbound one.
  void ForEach(std::nullptr_t, bool ANest, void* ATag) { ForEach(TQJsonFilterEvent(), ANest, ATag); }
  TQJson* FindIf(void* ATag, bool ANest, std::nullptr_t) { return FindIf(ATag, ANest, TQJsonFilterEvent()); }
  void DeleteIf(void* ATag, bool ANest, std::nullptr_t) { DeleteIf(ATag, ANest, TQJsonFilterEvent()); }
  TQJson* CopyIf(void* ATag, std::nullptr_t) { return CopyIf(ATag, TQJsonFilterEvent()); }
  // Whether a child answers to ItemByName(AName); ANest searches the objects
  // below, but not inside arrays.
  bool ContainsName(std::u16string_view AName, bool ANest);
  // Whether a value child (ANest: a value node below) equals AValue: loosely
  // by text; strictly by kind (texts under this node's case rule, numbers as
  // variants, date-times within tolerance; decimals never).
  bool ContainsValue(const platform::Variant& AValue, bool ANest, bool AStrict);
  // The index of the first child equal to AValue, or -1; a variant array
  // equals a container whose children equal its elements in order.
  int IndexOfValue(const platform::Variant& AValue, bool AStrict);
  // Appends to AList the children (ANest: descendants, in pre-order) named
  // AName exactly (no path or index form); returns how many, or -1 for an
  // empty name, which appends nothing.
  int ItemByName(std::u16string_view AName, std::vector<TQJson*>& AList, bool ANest);
  // Appends to AList the children (ANest: descendants, in pre-order) whose
  // names the regular expression matches anywhere (case-sensitive); returns
  // how many. Raises ERegularExpressionError for an empty or bad pattern.
  int ItemByRegex(std::u16string_view ARegex, std::vector<TQJson*>& AList, bool ANest);

 private:
  struct TOrdering;    // json/ordering.cpp
  struct TComparison;  // json/comparing.cpp
  struct TTraversal;   // json/traversal.cpp

 public:
  // ---- JSON text out (encoder).
  // The JSON text of this node and its subtree; the node's own name is not
  // written. The overload with flags encodes with jesDoFormat and jesDoEscape
  // as they say and nothing else. AIndent is written once per nesting level
  // in the formatted form.
  std::u16string Encode(bool ADoFormat, bool ADoEscape, std::u16string_view AIndent) const;
  std::u16string Encode(TJsonEncodeSettings ASettings, std::u16string_view AIndent = u"  ") const;
  // Formatted, not escaped, indented by two spaces.
  std::u16string AsJson() const;
  // `S` escaped as in a string literal with jesDoEscape, without quotes.
  std::u16string Escape(std::u16string_view S) const;
  // AsString: empty for null and unknown, otherwise the Value text.
  std::u16string ToString() const;
  // Appends `S` escaped as in a string literal, without quotes, up to its
  // first U+0000; jesDoEscape and jesEscapeSlashes are the settings it reads.
  static void JsonCat(dadevar::TDAdevarCatHelperW& ABuilder, std::u16string_view S, TJsonEncodeSettings ASettings);
  static std::u16string JsonCat(std::u16string_view S, TJsonEncodeSettings ASettings);
  static std::u16string JsonEscape(std::u16string_view S, TJsonEncodeSettings ASettings);
  // A date-time by JsonDatePattern, JsonTimePattern or JsonDateTimePattern,
  // as it has a date part, a time part or both.
  static std::u16string EncodeDateTime(TDateTime AValue);

  // ---- JSON text in (parser).
  // Parses JSON text into this node, replacing its value (an array or object
  // is cleared first); raises EJsonError on a syntax error. The text ends at
  // its first U+0000 and, when `l` >= 0, after `l` code units at the latest:
  // nothing at or beyond p[l] is read. An empty text changes nothing.
  void Parse(const char16_t* p, int64_t l);
  void Parse(const std::u16string& S);
  // As Parse, but false instead of an error (an empty text too); does not
  // call ParseFinished.
  bool TryParse(const char16_t* p, int64_t l);
  bool TryParse(const std::u16string& S);
  // Sets this node from one JSON value at the start of the text; text that is
  // not JSON makes it a string holding the whole text.
  void SetAsJson(const std::u16string& Value);
  // Reads one string token at `p` into `ABuilder` (its content replaced): a
  // quoted literal with its escapes decoded, or a bare token up to a colon,
  // comma, "]", "}" or the end. False for a quoted literal left unterminated.
  static bool BuildJsonString(dadevar::TDAdevarCatHelperW& ABuilder, const char16_t*& p);
  static bool BuildJsonString(dadevar::TDAdevarCatHelperW& ABuilder, const std::u16string& S);
  static std::u16string BuildJsonString(const std::u16string& S);
  static std::u16string JsonUnescape(const std::u16string& S);

  // ---- Reflection: documents from and into the program's records, objects
  // and arrays, and methods called by name. A class source or target is the
  // object itself (a TObject*), a record or static array its address, a
  // dynamic array the address of its std::vector.
  void FromRtti(const void* ASource, platform::PTypeInfo AType);
  void FromRtti(const platform::TValue& AInstance);
  platform::TValue ToRttiValue() const;
  void ToRtti(void* ADest, platform::PTypeInfo AType, bool AClearCollections = false);
  void ToRtti(const platform::TValue& AInstance, bool AClearCollections = false);
  // Calls the method named like this node on the object, class reference or
  // record AInstance, with arguments taken from the children by parameter name.
  platform::TValue Invoke(const platform::TValue& AInstance);

  // ---- Properties.
  std::u16string Name() const { return FName.Str(); }
  void SetName(std::u16string_view Value);
  uint32_t NameHash() const;
  TQJsonDataType DataType() const noexcept { return FDataType; }
  void SetDataType(TQJsonDataType K);
  TQJson* Parent() const noexcept { return FParent; }
  int Count() const noexcept { return IsContainerKind(FDataType) ? ChildCount() : 0; }
  TQJson* Items(int AIndex) const { return GetItems(AIndex); }
  TQJson* GetItems(int AIndex) const;
  int ItemIndex() const;
  TQJson* Root();
  void* Data() const noexcept;
  void SetData(void* Value);
  std::u16string Comment() const;
  void SetComment(std::u16string_view Value);
  TQJsonCommentStyle CommentStyle() const noexcept { return static_cast<TQJsonCommentStyle>(FCommentStyle); }
  void SetCommentStyle(TQJsonCommentStyle Value) noexcept { FCommentStyle = static_cast<unsigned>(Value) & 3u; }
  bool IgnoreCase() const noexcept { return FIgnoreCase; }
  void SetIgnoreCase(bool Value);
  std::u16string AsString() const;
  void SetAsString(std::u16string_view Value);

  // ---- Typed values. Getters convert leniently and raise when they cannot;
  // setters change the kind and store the value.
  std::u16string Value() const;
  void SetValue(std::u16string_view Value);
  bool AsBoolean() const;
  void SetAsBoolean(bool Value);
  int32_t AsInteger() const;
  void SetAsInteger(int32_t Value);
  int64_t AsInt64() const;
  void SetAsInt64(int64_t Value);
  Extended AsFloat() const;
  void SetAsFloat(Extended Value);
  TBcd AsBcd() const;
  void SetAsBcd(const TBcd& Value);
  TDateTime AsDateTime() const;
  void SetAsDateTime(TDateTime Value);
  platform::Variant AsVariant() const;
  void SetAsVariant(const platform::Variant& Value);
  // The JSON text of an array or object; raise for any other kind.
  std::u16string AsArray() const;
  void SetAsArray(const std::u16string& Value);
  std::u16string AsObject() const;
  void SetAsObject(const std::u16string& Value);
  TBytes AsBytes() const;
  void SetAsBytes(const TBytes& Value);
  TBytes AsHexBytes() const;
  void SetAsHexBytes(const TBytes& Value);
  TBytes AsBase64Bytes() const;
  void SetAsBase64Bytes(const TBytes& Value);

  bool IsArray() const noexcept { return FDataType == jdtArray; }
  bool IsObject() const noexcept { return FDataType == jdtObject; }
  bool IsNull() const noexcept { return FDataType == jdtNull; }
  bool IsString() const noexcept { return FDataType == jdtString; }
  bool IsBool() const;
  bool IsNumeric() const;
  bool IsDateTime() const;

  // Lookups with a default for a missing member or a failed conversion.
  bool BoolByName(std::u16string_view AName, bool ADefVal);
  int64_t IntByName(std::u16string_view AName, int64_t ADefVal);
  Extended FloatByName(std::u16string_view AName, Extended ADefVal);
  TDateTime DateTimeByName(std::u16string_view AName, TDateTime ADefVal);

  // Children in order, for range-for. As with GetEnumerator, each step reads
  // the list as it is then: children appended during the walk are seen, and
  // the walk stops early when children are removed.
  class ChildIterator {
   public:
    using iterator_concept = std::input_iterator_tag;
    using value_type = TQJson*;
    using difference_type = std::ptrdiff_t;
    ChildIterator() = default;
    explicit ChildIterator(const TQJson* ANode) noexcept : FNode(ANode) {}
    TQJson* operator*() const noexcept { return FNode->ChildItems()[FIndex]; }
    ChildIterator& operator++() noexcept {
      ++FIndex;
      return *this;
    }
    void operator++(int) noexcept { ++FIndex; }
    friend bool operator==(const ChildIterator& AIterator, std::default_sentinel_t) noexcept {
      return AIterator.FIndex >= AIterator.FNode->Count();
    }

   private:
    const TQJson* FNode = nullptr;
    int FIndex = 0;
  };
  ChildIterator begin() const noexcept { return ChildIterator(this); }
  std::default_sentinel_t end() const noexcept { return {}; }

  static constexpr bool IsContainerKind(TQJsonDataType k) noexcept { return k == jdtArray || k == jdtObject; }

 protected:
  uint32_t HashName(std::u16string_view AName) const;
  void EnsureContainer(TQJsonDataType ANewType);
  void CreateChildList();
  void CopyValueFrom(const TQJson* ANode);

  bool TryGetBoolean(bool& AValue) const;
  bool TryGetInt64(int64_t& AValue) const;
  // TryGetInt64 for the lookups with a default, which never raise: a number
  // outside the 64-bit range fails instead.
  bool TryGetInt64InRange(int64_t& AValue) const;
  bool TryGetFloat(Extended& AValue) const;
  bool TryGetDateTime(TDateTime& AValue) const;
  // What ATryGet reads from ANode; ADefVal when ANode is nil or the read fails
  // (the typed lookups by name and by path).
  template <class T>
  static T ReadOrDefault(const TQJson* ANode, bool (TQJson::*ATryGet)(T&) const, T ADefVal) {
    T value;
    return ANode != nullptr && (ANode->*ATryGet)(value) ? value : ADefVal;
  }
  static std::u16string BooleanText(bool AValue);
  // Reads the "/DATE(count[+zone])/" form; uses no state of a node.
  static bool ReadEpochDateTime(const char16_t* p, TDateTime& AValue);
  // The numeric, "/DATE" and (when asked) internet-style readers in turn.
  static bool ReadAnyDateTime(const char16_t* AText, TDateTime& AValue, bool ATryWebForm);
  static std::u16string DateTimeValueText(double AValue);
  // Writes this node as the encoding root, followed by one comma too many.
  void EncodeTo(dadevar::TDAdevarCatHelperW& ABuilder, TJsonEncodeSettings ASettings,
                std::u16string_view AIndent) const;
  friend class TJsonWriter;  // the encoder's recursive writer (json/encoder.cpp)
  // The value text of an array or object: its JSON text, formatted with a two-space indent.
  std::u16string JsonText() const;
  TBytes BytesFromValue(const TBytesDecoder& ADecoder, dadevar::TTextEncoding AFallback, bool AWithMark) const;
  void BytesToValue(const TBytesEncoder& AEncoder, const TBytes& ABytes);
  // Sets the value of an array, object, unknown, null or decimal node from text.
  void SetValueFromText(std::u16string_view AText);
 private:
  // ---- The parser's readers (json/parser.cpp). They pass a code upwards:
  // 0 for success, otherwise a failure code of json/parser_messages.h.
  struct TParseContext;
  // Sets the value from text by the kind asked for (the value-taking Add and
  // Insert overloads).
  void SetValueFromText(std::u16string_view AValue, TQJsonDataType ADataType);
  // One complete JSON text into this node with full error reporting; `p` is
  // left after what was read. Calls ParseFinished in every case.
  // AAsChild: a value other than an array or object must end as a child's
  // does, at a comma or closer (the end of the text does not count).
  void ParseNodeText(const char16_t*& p, bool AAsChild = false);
  // One value that no name precedes; what follows it is not checked.
  int ParseScalar(TParseContext& AContext, const char16_t*& p);
  // One value with its comment; `AContainer` is the kind of the container
  // being read (an object member starts with its name), or jdtUnknown for
  // the node the parse was called on.
  int ParseElement(TParseContext& AContext, const char16_t*& p, TQJsonDataType AContainer);
  // ParseElement inside a container of kind `AContainer` once the gap
  // before the value is read (no blank and no solidus at `p`).
  // kNestedFirst: whether containers are tested for before numbers.
  template <bool kNestedFirst>
  int ParseChildValue(TParseContext& AContext, const char16_t*& p, TQJsonDataType AContainer);
  // An array or object from its opening bracket to after its closer.
  int ParseBody(TParseContext& AContext, const char16_t*& p);
  // The children of ParseBody, from the first (after the opener and its
  // gap) up to and past the closer; with APlainPool they wait on the
  // context's stack (see TParseContext::Children). kNestedFirst: as for
  // ParseChildValue; each form is a loop of its own.
  template <TQJsonDataType kKind, bool kNestedFirst>
  int ParseChildren(TParseContext& AContext, const char16_t*& p, TQJsonPool* APlainPool);
  // Moves the stacked children from ABase on into the child list; on failure
  // they are released instead.
  void AdoptStackedChildren(TParseContext& AContext, size_t ABase);
  void ReleaseStackedChildren(TParseContext& AContext, size_t ABase) noexcept;
  // A member name and its colon; the usual form, a quoted name without
  // escapes right before the colon, is read inline, every other form by
  // ParseOtherMemberName.
  int ParseMemberName(TParseContext& AContext, const char16_t*& p);
  int ParseOtherMemberName(TParseContext& AContext, const char16_t*& p);
  void SetParsedName(TParseContext& AContext, std::u16string_view AName);
  int ParseNumber(TParseContext& AContext, const char16_t*& p);
  int ParseOtherNumber(TParseContext& AContext, const char16_t*& p, bool ARadix);
  // A new child: from APlainPool onto the context's stack of children when
  // given, else from NewChildNode at the end of the child list.
  TQJson* AddParsedChild(TParseContext& AContext, TQJsonPool* APlainPool);

 private:
  friend void RecycleNode(TQJson* AJson);
  friend TQJson* detail::TakePlainNode(TQJsonPool* APool, TQJson* AParent);
  // A new child of AParent (which does not list it yet) under the case rule AIgnoreCase.
  TQJson(TQJson* AParent, bool AIgnoreCase) : FParent(AParent), FIgnoreCase(AIgnoreCase) {}
  friend void ApplyIgnoreCase(TQJson* AJson, bool AValue);

  // A container's children, in one of three forms: none yet, with no array
  // (items null, capacity 0); up to kInlineChildren of them in the value
  // store itself (FChildrenInline, their count in FInlineCount), as most
  // small containers are pairs such as coordinates; or a growable array of
  // node pointers. An inline list that outgrows the store moves to an array.
  struct ChildList {
    TQJson** items;
    int32_t count;
    int32_t capacity;
  };
  static constexpr int kInlineChildren = 2;
  // The value by kind: integer, float and date-time (80-bit), Boolean, text,
  // decimal or the child list of a container. A decimal of up to 28 digits
  // lives inline (precision, sign-and-places, 14 digit bytes); a longer one in
  // a heap record, marked by precision byte kBcdOnHeap.
  static constexpr int kInlineBcdDigits = 28;
  union ValueStore {
    int64_t i;
    long double f;
    bool b;
    CompactString s;
    uint8_t bcd[16];
    ChildList list;
    TQJson* inlineItems[kInlineChildren];
    ValueStore() : i(0) {}
    ~ValueStore() {}
  };

  std::u16string SaveText(TJsonEncodeSettings ASettings) const;
  TQJson* AddInt64(std::u16string_view AName, int64_t AValue);
  TQJson* AddFloat(std::u16string_view AName, Extended AValue);
  TQJson* AddBoolean(std::u16string_view AName, bool AValue);
  inline void InitValue(TQJsonDataType K);  // json/node.cpp only
  TBcd LoadBcd() const;
  void StoreBcd(const TBcd& AValue);
  // The parser's decimal: `ACount` digit values, `APlaces` of them after the
  // point, packed straight into the value store (a record of up to 28
  // digits is not built first). `ADigits` holds at least 32 bytes.
  void SetParsedDecimal(const uint8_t* ADigits, int ACount, int APlaces, bool ANegative);
  // The children of a container (the list must be of a container).
  TQJson* const* ChildItems() const noexcept { return FChildrenInline ? FValue.inlineItems : FValue.list.items; }
  TQJson** ChildItems() noexcept { return FChildrenInline ? FValue.inlineItems : FValue.list.items; }
  int ChildCount() const noexcept { return FChildrenInline ? FInlineCount : FValue.list.count; }
  // Empties the list without freeing its array (the children are gone).
  void ForgetChildren() noexcept {
    if (FChildrenInline) FInlineCount = 0;
    else FValue.list.count = 0;
  }
  // After a release that raised: the list keeps only the children not yet
  // handed over, those after the first ACount or before index ACount.
  void ForgetFirstChildren(int ACount) noexcept;
  void KeepFirstChildren(int ACount) noexcept {
    if (FChildrenInline) FInlineCount = static_cast<unsigned>(ACount) & 3u;
    else FValue.list.count = ACount;
  }
  // Gives back the room of the child list beyond its children when that
  // frees memory (a parsed container no longer grows).
  void FitChildList();
  // Appends ACount children to the list, which grows to fit them exactly;
  // their parent links are the caller's.
  void AppendToChildList(TQJson* const* AItems, size_t ACount);
  // The part of AppendToChildList for children that fit the value store:
  // false, with nothing done, when they do not.
  bool TryAppendInline(TQJson* const* AItems, size_t ACount) noexcept {
    if (!FChildrenInline && FValue.list.capacity != 0) return false;
    const size_t held = FChildrenInline ? FInlineCount : 0;
    if (held + ACount > kInlineChildren) return false;
    if (ACount != 0) FValue.inlineItems[held] = AItems[0];
    if (ACount == 2) FValue.inlineItems[1] = AItems[1];
    FChildrenInline = true;
    FInlineCount = (held + ACount) & 3u;  // at most kInlineChildren
    return true;
  }
  // Inline for the destructor and the teardown (json/node.cpp only).
  inline void FreeValue() noexcept;
  // Moves inline children to a new array of ACapacity (at least their count).
  void MoveChildrenToArray(size_t ACapacity);
  // Makes room in the list for one more child, so that the insertion after it
  // cannot fail (a move takes the child from its old parent in between).
  void ReserveChildSlot();
  void ListInsert(int AIndex, TQJson* AChild);
  void ListDelete(int AIndex);
  void SetNameDirect(std::u16string_view AName);
  // The comment, when the node has one (nullptr otherwise).
  const CompactString* CommentText() const noexcept;
  // Removes the comment and the user data.
  inline void DropExtras() noexcept;
  // Whether the child K has the name AName of hash AHash (under this node's
  // case rule), storing K's hash as a lookup does. Inline: lookups call it for
  // every child, and most children fail its first tests.
  static bool HasNameOf(TQJson* K, std::u16string_view AName, uint32_t AHash, bool AIgnoreCase) {
    if (K->FName.Length() != AName.size()) return false;
    if (AName.empty()) return true;
    if (K->FNameHashed && K->FName.IsHeap() && K->FIgnoreCase == AIgnoreCase &&
        K->FName.KeptHashBits() != static_cast<uint16_t>(AHash))
      return false;
    return HasSameLengthName(K, AName, AHash, AIgnoreCase);
  }
  // The rest of HasNameOf for a non-empty name of K's length.
  static bool HasSameLengthName(TQJson* K, std::u16string_view AName, uint32_t AHash, bool AIgnoreCase);
  // Takes over ASource's kept name hash (a copy made by Assign).
  void CopyNameHash(const TQJson* ASource);
  void AttachChild(TQJson* AChild, int AIndex);

  // 48 bytes: the table pointer, the parent, the value (16-byte aligned for
  // the extended float), the name, the kind and a byte of flags.
  TQJson* FParent = nullptr;
  ValueStore FValue;
  NodeName FName;
  TQJsonDataType FDataType = jdtUnknown;
  uint8_t FCommentStyle : 2 = jcsInherited;  // a TQJsonCommentStyle
  bool FIgnoreCase : 1;
  // The name's hash counts as computed (a lookup has asked for it).
  bool FNameHashed : 1 = false;
  // The node has an entry of comment and user data (json/node_extras.h).
  bool FHasExtras : 1 = false;
  // The children sit in the value store (see ChildList). Both are set by the
  // constructor, so that it writes the flag byte whole instead of reading the
  // new node's memory to keep bits.
  bool FChildrenInline : 1 = false;
  uint8_t FInlineCount : 2 = 0;
};

// ---- Node making and recycling.
TQJson* TakePooledNode();
void RecycleNode(TQJson* AJson);
void ApplyIgnoreCase(TQJson* AJson, bool AValue);

// The recycling pool of nodes: capacity 2048, new items are TQJson(), freed
// items are destroyed.
class TQJsonPool : public DIzizuzIvaz::TDIzizuzIvaz {
 public:
  TQJsonPool();

 private:
  friend bool detail::PoolIsPlain(const TQJsonPool* APool);
  // What PoolIsPlain found last: (the pool's EventChanges then + 1) * 2,
  // plus 1 when plain; 0 before it first looks.
  mutable std::atomic<uint64_t> FPlainFound{0};
};

// The shared node pool, made on first call (race-free).
TQJsonPool* SharedNodePool();

}  // namespace vozaz

// Result containers and enumerators need the complete node class.
#include "json/containers.h"
