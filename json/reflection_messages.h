// Messages of the mapping between documents and reflected types.
#pragma once

namespace vozaz {

inline constexpr const char16_t* kMsgParamNodeNotFound = u"参数 %s 同名的结点未找到。";
inline constexpr const char16_t* kMsgMethodNotFound = u"指定的函数 %s 不存在。";
inline constexpr const char16_t* kMsgNoRttiType =
    u"无法找到 %s 的RTTI类型信息，尝试将对应的类型单独定义(如array[0..1] of Byte改为TByteArr=array[0..1]，然后用TByteArr声明)。";
inline constexpr const char16_t* kMsgUnsupportedPropertyType = u"不支持的属性类型。";
// An object that refers back to an object it is part of cannot become a tree.
inline constexpr const char16_t* kMsgObjectCycle = u"对象之间存在循环引用，无法转换为JSON。";

}  // namespace vozaz
