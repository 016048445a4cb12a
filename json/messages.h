// The library's fixed error messages (%s and %d are filled by Format).
#pragma once

namespace vozaz {

inline constexpr const char16_t* kMsgDuplicateName = u"指定的父结点下已经存在名为 %s 的子结点。";
inline constexpr const char16_t* kMsgNotContainer = u"%s 的类型不是数组或对象。";
inline constexpr const char16_t* kMsgAttachSelf = u"不允许自己附加为自己的子结点。";
inline constexpr const char16_t* kMsgMoveUnderChild = u"不能将自己移动到自己的子结点下面";
inline constexpr const char16_t* kMsgParentNotContainer = u"不能将结点附加到非数组和对象类型的结点下。";
inline constexpr const char16_t* kMsgUnnamedInObject = u"不能将未命名的结点做为对象类型的子结点。";
// Replace refuses a node that already is a child of the node it works on.
inline constexpr const char16_t* kMsgAlreadyChild = u"指定的结点已经是当前结点的子结点。";

inline constexpr const char16_t* kMsgCannotConvertValue = u"%s 不是一个有效的 %s 类型的值。";
inline constexpr const char16_t* kMsgCannotConvertType = u"无法将类型 %s 转换为 %s ";
inline constexpr const char16_t* kMsgNotANumber = u"\"%s\"不是有效的数值。";
inline constexpr const char16_t* kMsgNotADateTime = u"\"%s\"不是一个有效的日期时间值。";
inline constexpr const char16_t* kMsgNotFinite = u"NaN/+∞/-∞不受JSON规范支持。";
inline constexpr const char16_t* kMsgUnsupportedVariant = u"不支持的变体类型 %d 。";

inline constexpr const char16_t* kMsgUnsupportedItem = u"添加的动态数组第%d个元素类型不受支持。";

inline constexpr const char16_t* kMsgBadBlockEncoding =
    u"无效的编码，编码只能是UTF-8，ANSI，Unicode 16 LE，Unicode 16 BE。";

}  // namespace vozaz
