/*
 * Checks string lists, collections and the class information of objects. The collection tests use
 * TTag, a small item class described to the type system below, because a collection is given a
 * class at run time and makes its own items from it. Indexes, counts and ownership are then
 * followed as items are added and removed.
 */
#include "platform/classes.h"

#include <gtest/gtest.h>

using namespace platform;

namespace classes_test {

class TTag : public TCollectionItem {
 public:
  PLATFORM_CLASS_INFO
  std::u16string Caption;
};

}  // namespace classes_test

PLATFORM_RTTI_CLASS(classes_test::TTag, platform::TCollectionItem) {}

using classes_test::TTag;

TEST(Classes, StringListTextJoinsAndSplitsLines) {
  TStringList list;
  list.Add(u"a");
  list.Add(u"b");
  EXPECT_EQ(list.Text(), u"a\r\nb\r\n");
  struct Case {
    const char16_t* text;
    std::vector<std::u16string> lines;
  } cases[] = {{u"x\r\ny", {u"x", u"y"}},
               {u"x\ny\n", {u"x", u"y"}},
               {u"x\r\r\ny", {u"x", u"", u"y"}},
               {u"\n\n", {u"", u""}},
               {u"", {}}};
  // SetText replaces the former lines. A final break adds no empty line, and a lone carriage
  // return ends a line, so x\r\r\ny has an empty line in the middle.
  for (const auto& c : cases) {
    list.SetText(c.text);
    std::vector<std::u16string> lines;
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Strings(i));
    EXPECT_EQ(lines, c.lines);
  }
  // The last case left the list empty.
  EXPECT_THROW(list.Strings(5), EArgumentOutOfRangeException);
  EXPECT_THROW(list.Insert(-1, u"z"), EArgumentOutOfRangeException);
}

TEST(Classes, CollectionsMakeOwnAndReleaseTheirItems) {
  TCollection tags(TypeOf<TTag>());
  auto* first = static_cast<TTag*>(tags.Add());
  tags.Add();
  tags.Add();
  EXPECT_EQ(tags.Count(), 3);
  EXPECT_EQ(first->ClassInfo(), TypeOf<TTag>());
  EXPECT_EQ(first->Collection(), &tags);
  EXPECT_EQ(tags.Items(2)->Index(), 2);
  // This removes the item that first points to, so the pointer is not used again; the items behind
  // it move down one index.
  tags.Delete(0);
  EXPECT_EQ(tags.Count(), 2);
  EXPECT_EQ(tags.Items(1)->Index(), 1);
  delete tags.Items(0);  // an item that ends leaves its collection
  EXPECT_EQ(tags.Count(), 1);
  tags.Clear();
  EXPECT_EQ(tags.Count(), 0);
  EXPECT_THROW(tags.Items(0), EArgumentOutOfRangeException);
  // Only collection item classes that can be made are item classes.
  EXPECT_THROW(TCollection(TypeOf<TStringList>()), EInvalidCast);
  EXPECT_THROW(TCollection(nullptr), EInvalidCast);
  TCollection plain(TypeOf<TCollectionItem>());
  EXPECT_EQ(plain.Add()->ClassInfo(), TypeOf<TCollectionItem>());
}

TEST(Classes, ObjectsKnowTheirClass) {
  TStringList list;
  // Asking through the base type shows that the answers come from the object itself.
  const TObject& object = list;
  EXPECT_EQ(object.ClassInfo(), TypeOf<TStringList>());
  EXPECT_EQ(object.ClassName(), u"TStringList");
  EXPECT_TRUE(object.InheritsFrom(TypeOf<TStrings>()));
  EXPECT_TRUE(object.InheritsFrom(TypeOf<TObject>()));
  EXPECT_FALSE(object.InheritsFrom(TypeOf<TCollection>()));
}
