/*
 * Checks that a TGUID turns into its braced text and back, that text of another shape is refused,
 * and that new GUIDs carry the random version's marks.
 */
#include "platform/guid.h"

#include <gtest/gtest.h>

#include "platform/exceptions.h"

using namespace platform;

namespace {

TEST(GuidTest, TextFormAndBack) {
  TGUID guid{0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
  // Writing gives capital hex digits, while reading takes either case.
  EXPECT_EQ(GUIDToString(guid), u"{01234567-89AB-CDEF-0123-456789ABCDEF}");
  EXPECT_EQ(StringToGUID(u"{01234567-89ab-cdef-0123-456789abcdef}"), guid);
  EXPECT_EQ(GUIDToString(TGUID{}), u"{00000000-0000-0000-0000-000000000000}");
}

TEST(GuidTest, RejectsEverythingButTheBracedForm) {
  // The last text lacks one hyphen but has a digit more, so its length is right and a length check
  // alone would let it through.
  for (std::u16string bad : {u"", u"01234567-89AB-CDEF-0123-456789ABCDEF",
                             u"{01234567-89AB-CDEF-0123-456789ABCDEF",
                             u"{01234567-89AB-CDEF-0123-456789ABCDEF}x",
                             u"{01234567+89AB-CDEF-0123-456789ABCDEF}",
                             u"{0123456G-89AB-CDEF-0123-456789ABCDEF}",
                             u"{01234567-89AB-CDEF-0123456789ABCDEF0}"}) {
    TGUID guid;
    EXPECT_FALSE(TryStringToGUID(bad, guid)) << std::string(bad.begin(), bad.end());
  }
  try {
    StringToGUID(u"{x}");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'{x}' is not a valid GUID value");
  }
}

TEST(GuidTest, NewGuidsAreRandomVersionFour) {
  TGUID a = NewGUID(), b = NewGUID();
  EXPECT_NE(a, b);
  // The top four bits of D3 hold the version, and the top two of D4[0] hold the variant, binary
  // 10.
  EXPECT_EQ(a.D3 >> 12, 4);
  EXPECT_EQ(a.D4[0] & 0xC0, 0x80);
  EXPECT_EQ(StringToGUID(GUIDToString(a)), a);
}

}  // namespace
