// The JSON parser: a recursive-descent reader over NUL-terminated UTF-16 text,
// strict or tolerant (comments, apostrophes, bare names, trailing commas, empty
// values, hexadecimal and octal numbers, literals in any case). Readers walk a
// cursor taken by reference and pass failure codes upwards; only the entry
// points raise, as an EJsonError positioned by line and column.
#include <climits>
#include <new>
#include <string>
#include <typeinfo>

#include "json/parse_context.h"
#include "json/parser_messages.h"
#include "json/text_scan.h"
#include "json/vozaz.h"
#include "platform/bcd.h"
#include "platform/format.h"
#include "text/char_classes.h"
#include "text/dadevar.h"

namespace vozaz {

using dadevar::TDAdevarCatHelperW;
using platform::Exception;
using platform::Format;

int JsonMaxNestingDepth = 1000;

namespace {

const char16_t kEmptyText[1] = {0};

inline bool IsValueEnd(char16_t c) { return c == u',' || c == u']' || c == u'}'; }

// Whether the text at `p` starts with the lower-case literal `ALiteral` in
// any case; the usual lower-case spelling is matched inline.
template <size_t N>
inline bool HasLiteral(const char16_t* p, const char16_t (&ALiteral)[N]) {
  size_t i = 1;  // the first letter was matched by the caller's switch
  while (i < N - 1 && p[i] == ALiteral[i]) ++i;
  return i == N - 1 || dadevar::HasPrefixAt(p, ALiteral, true);
}

using detail::IsBlank;
using detail::SkipBlanks;

// Skips white space and, unless strict, comments; the comment text (lines
// joined by CR LF) goes to `AComment`. In strict mode a solidus gives code 3,
// and a closer after a comma (`AComma`) code 5; otherwise a solidus that
// starts no comment gives code 4 and is not passed.
int SkipBlanksAndComments(const char16_t*& p, std::u16string& AComment, char16_t AComma, bool AStrict) {
  SkipBlanks(p);
  AComment.clear();
  if (AStrict) {
    if (*p == u'/') return jpcCommentInStrict;
    if (AComma == u',' && (*p == u'}' || *p == u']')) return jpcEndExpected;
    return jpcOk;
  }
  while (*p == u'/') {
    if (p[1] == u'/') {
      p += 2;
      std::u16string line;
      dadevar::ReadLineClipped(p, false, INT32_MAX, line, 0);
      AComment += line;
      AComment += u"\r\n";
    } else if (p[1] == u'*') {
      p += 2;
      const char16_t* close = dadevar::FindSubstring(p, u"*/");
      if (close == nullptr) {  // unclosed: runs to the end and is not kept
        p += std::char_traits<char16_t>::length(p);
        break;
      }
      AComment.append(p, close);
      AComment += u"\r\n";
      p = close + 2;
    } else {
      return jpcBadComment;
    }
    SkipBlanks(p);
  }
  if (!AComment.empty()) AComment.resize(AComment.size() - 2);
  return jpcOk;
}

// SkipBlanksAndComments with the blanks skipped inline; only a solidus, the
// start of a comment, goes out of line.
// `AGuess`, when given, is the length of a gap that this one likely repeats
// (see SkipBlanksGuessed).
inline int SkipGap(const char16_t*& p, std::u16string& AComment, char16_t AComma, bool AStrict,
                   uint32_t* AGuess = nullptr) {
  char16_t c = *p;
  // Units from "!" to U+009F are no blanks: one test passes the usual
  // punctuation, digits and letters on.
  if (static_cast<unsigned>(c) - 0x21u >= 0x7Fu) {
    if (AGuess != nullptr) detail::SkipBlanksGuessed(p, *AGuess);
    else SkipBlanks(p);
    c = *p;
  }
  if (c == u'/') return SkipBlanksAndComments(p, AComment, AComma, AStrict);
  if (!AComment.empty()) AComment.clear();
  return AComma == u',' && AStrict && (c == u']' || c == u'}') ? jpcEndExpected : jpcOk;
}

// One character of a string literal at `p`, an escape decoded. A backslash
// before the end of the text is dropped and the cursor stays on the end.
char16_t ReadEscapedChar(const char16_t*& p, bool AStrict) {
  const char16_t c = *p;
  if (c == 0) return 0;
  ++p;
  if (c != u'\\') return c;
  const char16_t e = *p;
  switch (e) {
    case 0:
      return 0;
    case u'"':
    case u'\'':
    case u'\\':
    case u'/':
      ++p;
      return e;
    case u'a':
      ++p;
      return 0x07;
    case u'b':
      ++p;
      return 0x08;
    case u'f':
      ++p;
      return 0x0C;
    case u'n':
      ++p;
      return 0x0A;
    case u'r':
      ++p;
      return 0x0D;
    case u't':
      ++p;
      return 0x09;
    case u'v':
      ++p;
      return 0x0B;
    case u'u': {
      unsigned value = 0;
      for (int i = 1; i <= 4; ++i) {  // stops at the first non-digit, so never passes the end
        const int digit = dadevar::detail::HexDigitValue(p[i]);
        if (digit < 0) throw Exception(Format(kMsgEscapeExpected, kEscapeHexDigits, dadevar::CopyCharacters(p, 0, 4)));
        value = (value << 4) | static_cast<unsigned>(digit);
      }
      p += 5;
      return static_cast<char16_t>(value);
    }
    default:
      if (AStrict) throw Exception(Format(kMsgEscapeExpected, kEscapeLetters, dadevar::CopyCharacters(p, 0, 4)));
      ++p;
      return e;
  }
}

// Reads one string token at `p`: a literal in quotation marks or apostrophes
// (escapes decoded, a doubled quote standing for one, white space after it
// skipped), or a bare token up to a colon, comma, "]", "}" or the end. `AText`
// is the token: a view into the source when it needs no decoding, otherwise
// the content of the builder that `AGetBuilder` gives (emptied first). False
// when a quoted literal runs to the end of the text (what was read is kept).
template <class GetBuilder>
bool ReadStringToken(GetBuilder&& AGetBuilder, const char16_t*& p, std::u16string_view& AText, bool AStrict) {
  const char16_t quote = *p;
  if (quote != u'"' && quote != u'\'') {
    const char16_t* q = p;
    while (*q != 0 && *q != u':' && !IsValueEnd(*q)) ++q;
    AText = std::u16string_view(p, static_cast<size_t>(q - p));
    p = q;
    return true;
  }
  const char16_t* run = p + 1;
  const char16_t* q = detail::FindQuoteOrEscape(run, quote);
  if (*q == quote && q[1] != quote) {  // one plain run: no copy needed
    AText = std::u16string_view(run, static_cast<size_t>(q - run));
    p = q + 1;
    SkipBlanks(p);
    return true;
  }
  TDAdevarCatHelperW& ABuilder = AGetBuilder();
  ABuilder.Reset();
  for (;;) {
    ABuilder.Cat(run, q - run);
    const char16_t c = *q;
    if (c == 0) {
      p = q;
      AText = std::u16string_view(ABuilder.Start(), static_cast<size_t>(ABuilder.Position()));
      return false;
    }
    if (c == quote) {
      if (q[1] != quote) {
        p = q + 1;
        SkipBlanks(p);
        AText = std::u16string_view(ABuilder.Start(), static_cast<size_t>(ABuilder.Position()));
        return true;
      }
      ABuilder.Cat(quote);
      q += 2;
    } else if (q[1] == 0) {  // a backslash at the very end is dropped
      ++q;
    } else {
      p = q;  // an escape error is positioned after the backslash
      ABuilder.Cat(ReadEscapedChar(p, AStrict));
      q = p;
    }
    run = q;
    q = detail::FindQuoteOrEscape(q, quote);
  }
}

// Where the text starts after a byte-order mark. Text in the other byte order
// (mark U+FFFE) is swapped into `ASwapped`, never in place.
const char16_t* SkipTextBom(const char16_t* p, std::u16string& ASwapped) {
  if (*p == 0xFEFF) return p + 1;
  if (*p != 0xFFFE) return p;
  ASwapped.assign(p + 1);
  for (char16_t& c : ASwapped) c = static_cast<char16_t>((c << 8) | (c >> 8));
  return ASwapped.c_str();
}

// The error text: line and column of `APos`, the message, and the line that
// holds it; a line longer than 1024 units is cut to 50 around the column, with
// a caret under the column's character.
EJsonError MakePositionedError(std::u16string_view AMessage, const char16_t* AStart, const char16_t* APos) {
  int column = 0, line = 0;
  const char16_t* lineStart = dadevar::LocateLineColumn(AStart, APos, column, line);
  std::u16string context;
  dadevar::ReadLineClipped(lineStart, false, INT32_MAX, context, 0);
  constexpr int64_t kLongLine = 1024, kWindow = 50, kHalfWindow = 25;
  const auto length = static_cast<int64_t>(context.size());
  if (length > kLongLine) {
    const int64_t k = column;
    const int64_t begin = length - k > kHalfWindow ? (k > kHalfWindow ? k - kHalfWindow : 0) : length - kWindow;
    std::u16string window = context.substr(static_cast<size_t>(begin), kWindow);
    window += u"\r\n";
    window.append(static_cast<size_t>(k - begin > 1 ? k - begin - 1 : 0), u'0');
    window += u'^';
    context = std::move(window);
  }
  return EJsonError(Format(kMsgPositioned, line, column, AMessage, context), line, column);
}

const char16_t* ParseCodeMessage(int ACode) {
  switch (ACode) {
    case jpcApostropheInStrict:
      return kMsgApostropheInStrict;
    case jpcNoValue:
      return kMsgNoValue;
    case jpcCommentInStrict:
    case jpcBadComment:
      return kMsgCommentInStrict;
    case jpcEndExpected:
      return kMsgEndExpected;
    case jpcNameNotQuoted:
      return kMsgNameNotQuoted;
    case jpcNameNotEnded:
      return kMsgNameNotEnded;
    case jpcNameUnterminated:
      return kMsgNameUnterminated;
    default:
      return kMsgUnknownError;
  }
}

[[noreturn]] void RaiseParseFailure(int ACode, const char16_t* AStart, const char16_t* APos) {
  if (ACode == jpcTooDeep) throw MakePositionedError(Format(kMsgTooDeep, JsonMaxNestingDepth), AStart, APos);
  throw MakePositionedError(ParseCodeMessage(ACode), AStart, APos);
}

// A text given with a length, as NUL-terminated text: in place when a NUL ends
// it within the length, else copied into `ACopy`. Nothing at or after
// p[l] is read.
const char16_t* TerminatedText(const char16_t* p, int64_t l, std::u16string& ACopy) {
  if (p == nullptr || l == 0) return kEmptyText;
  if (l < 0 || detail::FindNul(p, static_cast<size_t>(l)) != nullptr) return p;
  ACopy.assign(p, static_cast<size_t>(l));
  return ACopy.c_str();
}

}  // namespace

// ---------------------------------------------------------------- entry points

void TQJson::Parse(const char16_t* p, int64_t l) {
  if (IsContainerKind(FDataType)) Clear();
  std::u16string copy;
  const char16_t* text = TerminatedText(p, l, copy);
  if (*text != 0) ParseNodeText(text);
}

void TQJson::Parse(const std::u16string& S) { Parse(S.c_str(), -1); }

bool TQJson::TryParse(const char16_t* p, int64_t l) {
  if (IsContainerKind(FDataType)) Clear();
  std::u16string copy, swapped;
  const char16_t* text = SkipTextBom(TerminatedText(p, l, copy), swapped);
  try {
    TParseContext context;
    SkipBlanks(text);
    return ParseElement(context, text, jdtUnknown) == jpcOk;
  } catch (const platform::Exception&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool TQJson::TryParse(const std::u16string& S) { return TryParse(S.c_str(), -1); }

void TQJson::ParseNodeText(const char16_t*& p, bool AAsChild) {
  std::u16string swapped;
  const bool isSwapped = *p == 0xFFFE;
  const char16_t* text = SkipTextBom(p, swapped);
  const char16_t* const start = text;
  // `p` follows the reader, in the caller's text also when a swapped copy is read.
  auto syncCaller = [&]() { p = isSwapped ? p + 1 + (text - start) : text; };
  try {
    try {
      TParseContext context;
      SkipBlanksAndComments(text, context.Comment, 0, context.Strict);
      if (!context.Comment.empty()) SetComment(context.Comment);
      int code = ParseElement(context, text, jdtUnknown);
      if (code == jpcOk && AAsChild && !IsContainerKind(FDataType)) {
        code = SkipGap(text, context.Comment, 0, context.Strict);
        if (!context.Comment.empty()) SetComment(context.Comment);
        if (code == jpcOk && !IsValueEnd(*text)) code = jpcEndExpected;
      }
      if (code != jpcOk) RaiseParseFailure(code, start, text);
    } catch (const EJsonError&) {
      throw;
    } catch (const platform::Exception& e) {
      throw MakePositionedError(e.Message(), start, text);
    } catch (const std::bad_alloc&) {
      throw MakePositionedError(u"Out of memory", start, text);
    }
  } catch (...) {
    syncCaller();
    ParseFinished();
    throw;
  }
  syncCaller();
  ParseFinished();
}

void TQJson::SetAsJson(const std::u16string& Value) {
  if (IsContainerKind(FDataType)) Clear();
  const char16_t* p = Value.c_str();
  int code;
  // Text the reader refuses becomes a string; running out of memory says
  // nothing about the text, and passes on.
  try {
    TParseContext context;
    code = ParseScalar(context, p);
  } catch (const platform::Exception&) {
    code = jpcNoValue;
  }
  if (code != jpcOk) SetAsString(Value);
}

bool TQJson::BuildJsonString(TDAdevarCatHelperW& ABuilder, const char16_t*& p) {
  ABuilder.Reset();
  std::u16string_view text;
  const bool terminated =
      ReadStringToken([&]() -> TDAdevarCatHelperW& { return ABuilder; }, p, text, StrictJson);
  if (ABuilder.IsEmpty()) ABuilder.Cat(text);  // the token was read in place
  return terminated;
}

bool TQJson::BuildJsonString(TDAdevarCatHelperW& ABuilder, const std::u16string& S) {
  const char16_t* p = S.c_str();
  return BuildJsonString(ABuilder, p);
}

std::u16string TQJson::BuildJsonString(const std::u16string& S) {
  TDAdevarCatHelperW builder;
  BuildJsonString(builder, S);
  return builder.Value();
}

std::u16string TQJson::JsonUnescape(const std::u16string& S) { return BuildJsonString(S); }

// ---------------------------------------------------------------- readers

[[gnu::always_inline]] inline TQJson* TQJson::AddParsedChild(TParseContext& AContext, TQJsonPool* APlainPool) {
  if (APlainPool != nullptr) {
    // Room first: a node taken is then always owned by the stack.
    AContext.Children.Reserve();
    TQJson* n = detail::TakePlainNode(APlainPool, this);
    AContext.Children.PushReserved(n);
    return n;
  }
  TQJson* n = NewChildNode();
  // One from NewChildNode that is not fresh takes the checks of Add.
  if (n == this || n->FParent != nullptr || n->Count() != 0) {
    Add(n);
    return n;
  }
  try {
    ListInsert(ChildCount(), n);
  } catch (...) {
    ReleaseNode(n);
    throw;
  }
  n->FParent = this;
  n->FIgnoreCase = FIgnoreCase;
  return n;
}

[[gnu::always_inline]] inline void TQJson::AdoptStackedChildren(TParseContext& AContext, size_t ABase) {
  const size_t count = AContext.Children.Size() - ABase;
  if (count == 0) return;
  if (TryAppendInline(AContext.Children.Items() + ABase, count)) {
    AContext.Children.Truncate(ABase);
    return;
  }
  try {
    AppendToChildList(AContext.Children.Items() + ABase, count);
  } catch (...) {
    ReleaseStackedChildren(AContext, ABase);
    throw;
  }
  AContext.Children.Truncate(ABase);
}

void TQJson::ReleaseStackedChildren(TParseContext& AContext, size_t ABase) noexcept {
  TQJson* const* items = AContext.Children.Items();
  for (size_t i = ABase; i < AContext.Children.Size(); ++i) {
    items[i]->FParent = nullptr;
    ReleaseNode(items[i]);
  }
  AContext.Children.Truncate(ABase);
}

// A long name shares the block of the same name read before in this parse.
[[gnu::always_inline]] inline void TQJson::SetParsedName(TParseContext& AContext, std::u16string_view AName) {
  if (AName.size() > NodeName::kInlineCapacity) AContext.Names.Name(FName, AName);
  else FName = AName;
  FNameHashed = false;
}

[[gnu::always_inline]] inline int TQJson::ParseMemberName(TParseContext& AContext, const char16_t*& p) {
  if (*p == u'"') {
    const char16_t* q = detail::FindQuoteOrEscape(p + 1, u'"');
    if (*q == u'"' && q[1] == u':') {
      SetParsedName(AContext, std::u16string_view(p + 1, static_cast<size_t>(q - p - 1)));
      p = q + 2;
      SkipGap(p, AContext.Comment, 0, AContext.Strict, &AContext.NameGap);
      AContext.Comment.clear();
      return jpcOk;
    }
  }
  return ParseOtherMemberName(AContext, p);
}

[[gnu::noinline]] int TQJson::ParseOtherMemberName(TParseContext& AContext, const char16_t*& p) {
  if (*p != u'"' && AContext.Strict) return jpcNameNotQuoted;
  const bool quoted = *p == u'"' || *p == u'\'';
  std::u16string_view name;
  auto builder = [&AContext]() -> TDAdevarCatHelperW& { return AContext.Builder(); };
  if (!ReadStringToken(builder, p, name, AContext.Strict)) return jpcNameUnterminated;
  SkipGap(p, AContext.Comment, 0, AContext.Strict);
  if (*p != u':') return jpcNameNotEnded;
  if (!quoted) {
    while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
  }
  SetParsedName(AContext, name);
  ++p;
  SkipGap(p, AContext.Comment, 0, AContext.Strict);
  AContext.Comment.clear();
  return jpcOk;
}

template <bool kNestedFirst>
[[gnu::always_inline]] inline int TQJson::ParseChildValue(TParseContext& AContext, const char16_t*& p,
                                                          TQJsonDataType AContainer) {
  if (AContainer == jdtObject) {
    const int code = ParseMemberName(AContext, p);
    if (code != jpcOk) return code;
  }
  const char16_t c = *p;
  const auto nested = [c] { return c == u'{' || c == u'['; };
  if (kNestedFirst && nested()) return ParseBody(AContext, p);
  // Numbers, the most frequent scalars, skip the dispatch on the first unit.
  int code;
  if (c == u'-' || dadevar::detail::IsDecimalDigit(c)) code = ParseNumber(AContext, p);
  else if (!kNestedFirst && nested()) return ParseBody(AContext, p);
  else code = ParseScalar(AContext, p);
  if (code != jpcOk) return code;
  // Mostly the comma or closer follows at once. A comment left in the
  // context then is dropped by the caller, which reads the next gap or
  // clears it.
  if (IsValueEnd(*p)) return jpcOk;
  // A value ends at a comma or closer; a comment before it belongs to the
  // value (strings only: other values skip theirs).
  SkipGap(p, AContext.Comment, 0, AContext.Strict);
  if (!AContext.Comment.empty()) SetComment(AContext.Comment);
  return IsValueEnd(*p) ? jpcOk : jpcEndExpected;
}

int TQJson::ParseElement(TParseContext& AContext, const char16_t*& p, TQJsonDataType AContainer) {
  int code = SkipGap(p, AContext.Comment, 0, AContext.Strict);
  if (code != jpcOk) return code;
  if (!AContext.Comment.empty()) SetComment(AContext.Comment);
  if (AContainer != jdtUnknown) return ParseChildValue<true>(AContext, p, AContainer);
  const char16_t c = *p;
  if (c == u'{' || c == u'[') return ParseBody(AContext, p);
  return c == u'-' || dadevar::detail::IsDecimalDigit(c) ? ParseNumber(AContext, p) : ParseScalar(AContext, p);
}

template <TQJsonDataType kKind, bool kNestedFirst>
[[gnu::always_inline]] inline int TQJson::ParseChildren(TParseContext& AContext, const char16_t*& p,
                                                        TQJsonPool* APlainPool) {
  constexpr char16_t closer = kKind == jdtObject ? u'}' : u']';
  while (*p != 0 && *p != closer) {
    TQJson* child = AddParsedChild(AContext, APlainPool);
    if (!AContext.Comment.empty()) {
      child->SetComment(AContext.Comment);
      AContext.Comment.clear();
    }
    // A gap is behind: only a solidus, a comment that failed, is left for
    // ParseElement to report.
    int code = *p == u'/' ? child->ParseElement(AContext, p, kKind)
                          : child->ParseChildValue<kNestedFirst>(AContext, p, kKind);
    if (code != jpcOk) return code;
    if (*p == u',') {
      ++p;
      // A comment here is the next child's.
      code = SkipGap(p, AContext.Comment, u',', AContext.Strict, &AContext.ChildGap(AContext.Depth));
      if (code != jpcOk) return code;
    } else {
      AContext.Comment.clear();  // one after a nested closer is dropped
    }
  }
  const int code = SkipGap(p, AContext.Comment, 0, AContext.Strict);
  if (code != jpcOk) return code;
  if (*p != closer) return jpcNoValue;
  ++p;
  SkipGap(p, AContext.Comment, 0, AContext.Strict, &AContext.ClosingGap(AContext.Depth - 1));
  return jpcOk;
}

int TQJson::ParseBody(TParseContext& AContext, const char16_t*& p) {
  if (AContext.Depth >= AContext.MaxDepth) return jpcTooDeep;
  ++AContext.Depth;
  const TQJsonDataType kind = *p == u'{' ? jdtObject : jdtArray;
  if (FDataType <= jdtNull) {  // a new node: no value to free first
    FValue.list = ChildList{nullptr, 0, 0};
    FDataType = kind;
  } else {
    SetDataType(kind);
  }
  // A node of this very class makes its children as NewChildNode does, so
  // they may come from the plain pool directly.
  TQJsonPool* const plainPool = typeid(*this) == typeid(TQJson) ? AContext.PlainPool() : nullptr;
  const size_t base = AContext.Children.Size();
  int code;
  try {
    ++p;
    // Pretty-printed text puts each child on a line of its own, indented by
    // its depth. A comment here is the first child's.
    SkipGap(p, AContext.Comment, 0, AContext.Strict, &AContext.ChildGap(AContext.Depth));
    // Arrays of containers and arrays of scalars read their children in
    // loops of their own: the tests on each child's first unit then take
    // the same way from one child to the next, as nested arrays (pairs of
    // coordinates in a list of them, say) would otherwise alternate.
    if (kind == jdtObject) code = ParseChildren<jdtObject, true>(AContext, p, plainPool);
    else if (*p == u'[' || *p == u'{') code = ParseChildren<jdtArray, true>(AContext, p, plainPool);
    else code = ParseChildren<jdtArray, false>(AContext, p, plainPool);
    // What was read stays, also when the text fails further on.
    if (plainPool != nullptr) AdoptStackedChildren(AContext, base);
    else if (code == jpcOk && FDataType == kind) FitChildList();
  } catch (...) {
    ReleaseStackedChildren(AContext, base);
    Clear();
    throw;
  }
  if (code != jpcOk) return code;
  --AContext.Depth;
  return jpcOk;
}

int TQJson::ParseScalar(TParseContext& AContext, const char16_t*& p) {
  // A new node has no value to free: literals are stored in place.
  const auto setBoolean = [this](bool AValue) {
    if (FDataType > jdtNull) return SetAsBoolean(AValue);
    FValue.i = 0;
    FValue.b = AValue;
    FDataType = jdtBoolean;
  };
  const auto setNull = [this]() {
    if (FDataType == jdtUnknown) {
      FValue.i = 0;
      FDataType = jdtNull;
    } else {
      ResetNull();
    }
  };
  switch (*p) {
    case u'"':
    case u'\'': {
      const bool apostrophe = *p == u'\'';
      std::u16string_view text;
      auto builder = [&AContext]() -> TDAdevarCatHelperW& { return AContext.Builder(); };
      ReadStringToken(builder, p, text, AContext.Strict);  // an unterminated literal keeps the text read
      if (FDataType <= jdtNull) {  // a new node: no value to free first
        new (&FValue.s) CompactString(text);
        FDataType = jdtString;
      } else {
        SetAsString(text);
      }
      return apostrophe && AContext.Strict ? jpcApostropheInStrict : jpcOk;
    }
    case u'{':
    case u'[':
      return ParseBody(AContext, p);
    case u',':  // an empty value
      setNull();
      return jpcOk;
    case u'f':
    case u'F':
      if (!HasLiteral(p, u"false")) return jpcNoValue;
      p += 5;
      SkipGap(p, AContext.Comment, 0, AContext.Strict);
      setBoolean(false);
      return jpcOk;
    case u't':
    case u'T':
      if (!HasLiteral(p, u"true")) return jpcNoValue;
      p += 4;
      SkipGap(p, AContext.Comment, 0, AContext.Strict);
      setBoolean(true);
      return jpcOk;
    case u'n':
    case u'N':
      if (!HasLiteral(p, u"null")) return jpcNoValue;
      p += 4;
      SkipGap(p, AContext.Comment, 0, AContext.Strict);
      setNull();
      return jpcOk;
    default:
      return ParseNumber(AContext, p);
  }
}

inline void TQJson::SetParsedDecimal(const uint8_t* ADigits, int ACount, int APlaces, bool ANegative) {
  if (ACount > kInlineBcdDigits || FDataType > jdtNull) {
    TBcd value;
    detail::PackDigitPairs(ADigits, ACount, value.Fraction);
    value.Precision = static_cast<uint8_t>(ACount);
    value.SignSpecialPlaces = static_cast<uint8_t>((ANegative ? 0x80 : 0) | APlaces);
    SetAsBcd(value);
    return;
  }
  detail::PackInlineDecimal(ADigits, ACount, static_cast<uint8_t>((ANegative ? 0x80 : 0) | APlaces), FValue.bcd);
  FDataType = jdtBcd;
}

namespace {

// The value of a number in "$" or "0x" and hexadecimal digits, or in "0" and
// octal digits, at `p`, which moves past it; false when no hexadecimal digit
// follows the prefix. Out of line: such numbers are rare.
[[gnu::noinline]] bool ReadRadixNumber(const char16_t*& p, int64_t& ABits) {
  if (*p == u'$' || p[1] == u'x' || p[1] == u'X') {
    p += *p == u'$' ? 1 : 2;
    return dadevar::ReadHexDigits(p, ABits) != 0;
  }
  uint64_t octal = 0;
  for (++p; *p >= u'0' && *p <= u'7'; ++p) octal = (octal << 3) | static_cast<uint64_t>(*p - u'0');
  ABits = static_cast<int64_t>(octal);
  return true;
}

// The magnitude of an integer of `ACount` digits (more than 18); false when
// it passes the 64-bit range, which reaches one further for a negative number.
[[gnu::noinline]] bool LongMagnitude(const uint8_t* ADigits, int ACount, bool ANegative, uint64_t& AMagnitude) {
  constexpr int kMaxDigits = 19;
  constexpr uint64_t kTenthOfMax = 922337203685477580ULL;
  if (ACount > kMaxDigits) return false;
  const unsigned lastDigitLimit = ANegative ? 8 : 7;
  uint64_t magnitude = 0;
  for (int i = 0; i < ACount; ++i) {
    if (magnitude > kTenthOfMax || (magnitude == kTenthOfMax && ADigits[i] > lastDigitLimit)) return false;
    magnitude = magnitude * 10 + ADigits[i];
  }
  AMagnitude = magnitude;
  return true;
}

}  // namespace

// Numbers by their form: "$" or "0x" and hexadecimal digits, "0" and octal
// digits, or a decimal with optional sign, fraction and exponent. A decimal
// counts only when a comma, closer or the end follows it (after blanks and
// comments); otherwise, like text that is no number, it gives code 2 and the
// cursor stays.
int TQJson::ParseNumber(TParseContext& AContext, const char16_t*& p) {
  const bool radix = *p == u'$' || (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X' || (p[1] >= u'0' && p[1] <= u'7')));
#ifdef VOZAZ_SSE2_SCAN
  // The usual integers and decimals, with a comma or closer right after
  // them, go straight into the value store of a new node.
  static_assert(detail::kInlineDecimalDigits == kInlineBcdDigits, "the inline record's capacity");
  if (!radix && FDataType <= jdtNull) {
    const char16_t* end = p;
    int64_t integer;
    __m128i record;
    const detail::TShortNumber form = detail::ReadShortNumber(end, integer, record);
    bool ended = form != detail::snNone && IsValueEnd(*end);
    if (form != detail::snNone && !ended && IsBlank(*end)) {  // pretty-printed text has blanks before a closer
      detail::SkipBlanksGuessed(end, AContext.ClosingGap(AContext.Depth));
      ended = IsValueEnd(*end);
    }
    if (ended) {
      if (form == detail::snInteger) {
        FValue.i = integer;
        FDataType = jdtInteger;
      } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(FValue.bcd), record);
        FDataType = jdtBcd;
      }
      if (!AContext.Comment.empty()) AContext.Comment.clear();
      p = end;
      return jpcOk;
    }
  }
#endif
  return ParseOtherNumber(AContext, p, radix);
}

// Every other form, out of line, so that the short forms of ParseNumber run
// without a stack frame. `ARadix`: the text starts with a radix mark.
[[gnu::noinline]] int TQJson::ParseOtherNumber(TParseContext& AContext, const char16_t*& p, bool ARadix) {
  const char16_t* q = p;
  if (ARadix) {
    int64_t bits = 0;
    if (!ReadRadixNumber(q, bits)) return jpcNoValue;
    SetAsInt64(bits);
    p = q;
    SkipGap(p, AContext.Comment, 0, AContext.Strict);
    return *p == 0 || IsValueEnd(*p) ? jpcOk : jpcNoValue;
  }

  const bool negative = *q == u'-';
  if (*q == u'-' || *q == u'+') ++q;
  if (!dadevar::detail::IsDecimalDigit(*q)) return jpcNoValue;
  // The significant digits as a decimal record holds them: integer digits
  // without leading zeros, then the fraction digits. Beyond the record's
  // capacity they are only counted.
  while (*q == u'0') ++q;
  uint8_t digits[platform::MaxBcdDigits];
  static_assert(platform::MaxBcdDigits >= 64, "the short reader fills 64 bytes");
  int integerCount = 0, places = 0;
  bool fractionDigit = false;  // a non-zero digit after the point
  if (const char16_t* end = detail::ReadShortDecimal(q, digits, integerCount, places, fractionDigit)) {
    q = end;
  } else {
    const char16_t* const integer = q;
    bool nonZero = false;  // true here unless the integer part is 0
    q = detail::ReadDigitRun(q, digits, platform::MaxBcdDigits, integerCount, nonZero);
    integerCount = static_cast<int>(q - integer);
    if (*q == u'.') {
      const char16_t* const fraction = ++q;
      int kept = integerCount < platform::MaxBcdDigits ? integerCount : platform::MaxBcdDigits;
      q = detail::ReadDigitRun(q, digits, platform::MaxBcdDigits, kept, fractionDigit);
      places = static_cast<int>(q - fraction);
    }
  }
  const int count = integerCount + places;
  bool exponent = false;
  if (*q == u'e' || *q == u'E') {
    exponent = true;
    ++q;
    if (*q == u'+' || *q == u'-') ++q;
    while (dadevar::detail::IsDecimalDigit(*q)) ++q;
  }
  const char16_t* after = q;
  SkipGap(after, AContext.Comment, 0, AContext.Strict);
  if (*after != 0 && !IsValueEnd(*after)) return jpcNoValue;

  const std::u16string_view text(p, static_cast<size_t>(q - p));
  if (exponent) {
    // The JSON number form has a full stop whatever the locale says.
    Extended value;
    if (!platform::TryStrToFloat(text, value, platform::TFormatSettings::Invariant())) return jpcNoValue;
    SetAsFloat(value);
    p = after;
    return jpcOk;
  }
  // The magnitude of the integer part, looked at only when there is no
  // fraction digit. Up to 18 digits always fit in 64 bits.
  constexpr int kDigitsThatFit = 18;
  uint64_t magnitude = 0;
  bool overflow = false;
  if (fractionDigit) {
    // a decimal record, made below
  } else if (integerCount <= kDigitsThatFit) {
    for (int i = 0; i < integerCount; ++i) magnitude = magnitude * 10 + digits[i];
  } else {
    overflow = !LongMagnitude(digits, integerCount, negative, magnitude);
  }
  // The cursor moves first: a conversion that raises is positioned after
  // the number, like any error found there.
  p = after;
  if (overflow || fractionDigit) {
    // Non-zero, kept as the record TryStrToBcd makes of its text (integer
    // digits without leading zeros, every fraction digit kept); too many
    // digits for the record need the rounding of the text conversion.
    if (count <= platform::MaxBcdDigits && places <= platform::MaxBcdPlaces) {
      SetParsedDecimal(digits, count, places, negative);
    } else {
      SetAsBcd(platform::StrToBcd(text));
    }
  } else {
    SetAsInt64(static_cast<int64_t>(negative ? 0 - magnitude : magnitude));
  }
  return jpcOk;
}

}  // namespace vozaz
