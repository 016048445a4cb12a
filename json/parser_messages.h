// The parser's failure codes and fixed messages (%s and %d are filled by Format).
#pragma once

namespace vozaz {

// Codes that the parser's readers pass upwards; 0 is success.
enum TJsonParseCode : int {
  jpcOk = 0,
  jpcApostropheInStrict = 1,  // strict mode: a string value in apostrophes
  jpcNoValue = 2,             // no value here, or an array or object not closed
  jpcCommentInStrict = 3,     // strict mode: a solidus where blanks are skipped
  jpcBadComment = 4,          // a solidus that starts no comment
  jpcEndExpected = 5,         // no comma or closer after a value
  jpcNameNotQuoted = 6,       // strict mode: a member name without a quotation mark
  jpcNameNotEnded = 7,        // a member name without its colon
  jpcNameUnterminated = 8,    // a quoted member name without its closing quote
  jpcTooDeep = 9              // arrays and objects nested beyond JsonMaxNestingDepth
};

inline constexpr const char16_t* kMsgApostropheInStrict = u"严格栻上JSON字符串必需以\"开始。";
inline constexpr const char16_t* kMsgNoValue = u"当前内容不是有效的JSON字符串。";
inline constexpr const char16_t* kMsgCommentInStrict =
    u"严格模式下不支持注释，要解析包括注释的JSON内容，请将StrictJson变量设置为False。";
inline constexpr const char16_t* kMsgEndExpected = u"当前位置需要Json结束字符\",]}\"。";
inline constexpr const char16_t* kMsgNameNotQuoted = u"Json名称应以'\"'字符开始。";
inline constexpr const char16_t* kMsgNameNotEnded = u"Json名称未正确结束。";
inline constexpr const char16_t* kMsgNameUnterminated = u"项目名称未找到。";
// %d: the limit, JsonMaxNestingDepth.
inline constexpr const char16_t* kMsgTooDeep = u"JSON数组和对象的嵌套超过了%d层的限制。";
inline constexpr const char16_t* kMsgUnknownError = u"未知的错误。";

// %d line, %d column, %s the message, %s the text of the line.
inline constexpr const char16_t* kMsgPositioned = u"第%d行第%d列:%s \r\n%s";
// A bad escape: %s what may stand here, %s what stands here.
inline constexpr const char16_t* kMsgEscapeExpected = u"当前位置应该是 \"%s\" ，而不是 \"%s\"。";
inline constexpr const char16_t* kEscapeHexDigits = u"0-9A-Fa-f";
inline constexpr const char16_t* kEscapeLetters = u"btfrn\"u'/";
// Value text of the wrong form for the kind asked for (%s: the text).
inline constexpr const char16_t* kMsgNotJsonArray = u"%s 不是一个有效的JSON数组定义。";
inline constexpr const char16_t* kMsgNotJsonObject = u"%s 不是一个有效的JSON对象定义。";

}  // namespace vozaz
