// Setting a node's value from text: the Value setter of arrays, objects and
// the unknown, null and decimal kinds, and value text read by a given kind.
#include "json/messages.h"
#include "json/parse_context.h"
#include "json/parser_messages.h"
#include "json/vozaz.h"
#include "platform/format.h"
#include "text/dadevar.h"

namespace vozaz {

using platform::Exception;
using platform::Format;

// A container takes the text as one complete JSON text; another node keeps
// the value read from its start, or becomes the string of text that is no
// JSON value.
void TQJson::SetValueFromText(std::u16string_view AText) {
  const std::u16string text(AText);
  const char16_t* p = text.c_str();
  if (IsContainerKind(FDataType)) {
    Clear();
    ParseNodeText(p);
    return;
  }
  dadevar::TDAdevarCatHelperW builder;
  TParseContext context(builder);
  if (ParseScalar(context, p) != jpcOk) SetAsString(text);
}

void TQJson::SetValueFromText(std::u16string_view AValue, TQJsonDataType ADataType) {
  const std::u16string text(AValue);
  switch (ADataType) {
    case jdtUnknown: {
      // One JSON value and nothing after it; anything else is a string.
      const char16_t* p = text.c_str();
      dadevar::TDAdevarCatHelperW builder;
      TParseContext context(builder);
      if (ParseScalar(context, p) != jpcOk || *p != 0) SetAsString(text);
      break;
    }
    case jdtString:
      SetAsString(text);
      break;
    case jdtInteger:
      SetAsInt64(platform::StrToInt64(text));
      break;
    case jdtFloat:
      SetAsFloat(platform::StrToFloat(text));
      break;
    case jdtBoolean:
      SetAsBoolean(platform::StrToBool(text));
      break;
    case jdtDateTime: {
      TDateTime value;
      if (!ReadAnyDateTime(text.c_str(), value, false)) throw Exception(Format(kMsgNotADateTime, text));
      SetAsDateTime(value);
      break;
    }
    case jdtArray:
    case jdtObject: {
      const bool isArray = ADataType == jdtArray;
      if (text.empty() || text[0] != (isArray ? u'[' : u'{')) {
        throw Exception(Format(isArray ? kMsgNotJsonArray : kMsgNotJsonObject, text));
      }
      const char16_t* p = text.c_str();
      ParseNodeText(p);
      break;
    }
    default:  // null and decimal nodes keep the state they were made in
      break;
  }
}

}  // namespace vozaz
