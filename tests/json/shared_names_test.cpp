// A parse lets repeated long member names share one block of text. Every
// node must still behave as if it had its own name: renaming one leaves the
// others alone, lookups work in documents of either case rule, and the
// blocks are freed exactly once whatever order their nodes go in (the
// sanitizer build checks the memory).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>

#include "json/vozaz.h"
#include "platform/format.h"
#include "text/hashing.h"

using namespace vozaz;

namespace {

// `count` objects that each hold the members "description" and "screen_name".
std::u16string RepeatedNames(int count) {
  std::u16string text = u"[";
  for (int i = 0; i < count; ++i) {
    if (i != 0) text += u",";
    text += u"{\"description\":" + std::u16string(1, u'0' + i % 10) + u",\"screen_name\":\"n\"}";
  }
  return text + u"]";
}

// An object of `count` members named `prefix` and their number, each
// holding its number.
std::u16string NumberedMembers(std::u16string_view prefix, int count) {
  std::u16string object = u"{";
  for (int i = 0; i < count; ++i) {
    if (i != 0) object += u",";
    object += u"\"" + std::u16string(prefix) + platform::IntToStr(i) + u"\":" + platform::IntToStr(i);
  }
  return object + u"}";
}

}  // namespace

TEST(SharedNames, RenamingOneNodeLeavesTheOthers) {
  TQJson doc;
  doc.Parse(RepeatedNames(3));
  doc.Items(1)->Items(0)->SetName(u"summary");
  doc.Items(2)->Items(1)->SetName(u"x");
  EXPECT_EQ(doc.Items(0)->Items(0)->Name(), u"description");
  EXPECT_EQ(doc.Items(1)->Items(0)->Name(), u"summary");
  EXPECT_EQ(doc.Items(2)->Items(0)->Name(), u"description");
  EXPECT_EQ(doc.Items(2)->Items(1)->Name(), u"x");
  EXPECT_EQ(doc.Encode(false, false, u""),
            u"[{\"description\":0,\"screen_name\":\"n\"},{\"summary\":1,\"screen_name\":\"n\"},"
            u"{\"description\":2,\"x\":\"n\"}]");
}

// More distinct names than the parse's table has places: names push each
// other out, and a name read again after that gets a block of its own.
TEST(SharedNames, ManyDistinctNamesKeepTheirTexts) {
  const std::u16string object = NumberedMembers(u"member_", 3000);
  TQJson doc;
  doc.Parse(u"[" + object + u"," + object + u"]");
  for (int copy = 0; copy < 2; ++copy) {
    TQJson* o = doc.Items(copy);
    ASSERT_EQ(o->Count(), 3000);
    for (int i = 0; i < 3000; i += 7) {
      EXPECT_EQ(o->Items(i)->Name(), u"member_" + platform::IntToStr(i));
      ASSERT_NE(o->ItemByName(u"member_" + platform::IntToStr(i)), nullptr);
      EXPECT_EQ(o->ItemByName(u"member_" + platform::IntToStr(i))->AsInteger(), i);
    }
  }
  delete doc.Items(0)->Remove(5);
  EXPECT_EQ(doc.Items(1)->Items(5)->Name(), u"member_5");
}

// A node moved into a document that ignores case keeps a name it shares
// with nodes that still match case exactly: each finds its own by name.
TEST(SharedNames, LookupsWorkUnderBothCaseRules) {
  TQJson exact;
  exact.SetIgnoreCase(false);
  exact.Parse(RepeatedNames(4));
  ASSERT_NE(exact.Items(0)->ItemByName(u"description"), nullptr);  // keeps the exact hash

  TQJson folding;
  folding.SetIgnoreCase(true);
  folding.Parse(u"[]");
  TQJson* moved = exact.Items(1);
  moved->Detach();
  folding.Add(moved);
  folding.SetIgnoreCase(false);
  folding.SetIgnoreCase(true);  // over the whole tree, the moved node included

  EXPECT_NE(moved->ItemByName(u"DESCRIPTION"), nullptr);
  EXPECT_NE(moved->ItemByName(u"Screen_Name"), nullptr);
  for (int i = 0; i < exact.Count(); ++i) {
    EXPECT_NE(exact.Items(i)->ItemByName(u"description"), nullptr) << i;
    EXPECT_EQ(exact.Items(i)->ItemByName(u"DESCRIPTION"), nullptr) << i;
    EXPECT_EQ(exact.Items(i)->Items(0)->NameHash(), dadevar::HashBytes(u"description", 22)) << i;
  }
}

// Nodes named in a parse may go before the parse ends: here the partly read
// container is dropped for the text, as a value that is no JSON value.
TEST(SharedNames, NodesReleasedBeforeTheParseEndsFreeTheirNamesOnce) {
  TQJson node;
  node.SetValue(u"[{\"description\":1},{\"description\":2},{\"description\":");
  EXPECT_EQ(node.DataType(), jdtString);

  TQJson failed;
  std::u16string text = RepeatedNames(5);
  text.back() = u',';
  EXPECT_THROW(failed.Parse(text + u"{\"description\":}"), EJsonError);
  EXPECT_GE(failed.Count(), 5);  // what was read stays
  EXPECT_EQ(failed.Items(4)->Items(1)->Name(), u"screen_name");
}

TEST(SharedNames, CopiesAndTheirSourcesGoInAnyOrder) {
  auto* source = new TQJson();
  source->Parse(RepeatedNames(50));
  TQJson* copy = source->Copy();
  TQJson* half = source->Items(25);
  half->Detach();
  delete source;
  EXPECT_EQ(half->Items(0)->Name(), u"description");
  EXPECT_EQ(copy->Items(49)->Items(1)->Name(), u"screen_name");
  copy->ReleaseNode(copy);
  delete half;
}

// Two documents that share name blocks are torn down on two threads at once.
TEST(SharedNames, DocumentsSharingNamesDieOnTwoThreads) {
  for (int round = 0; round < 20; ++round) {
    auto* first = new TQJson();
    first->Parse(RepeatedNames(400));
    auto* second = new TQJson();
    second->Parse(u"[]");
    while (second->Count() < 200) {
      TQJson* node = first->Items(0);
      node->Detach();
      second->Add(node);
    }
    std::thread other([first] { delete first; });
    delete second;
    other.join();
  }
}

// A teardown lets go of many names at once: here more distinct shared names
// than it tallies together, each met again in every object, while a detached
// object still holds its own share of every block.
TEST(SharedNames, TeardownOfManyAlternatingNamesLeavesOtherOwnersTheirs) {
  const std::u16string object = NumberedMembers(u"shared_member_", 300);
  auto* doc = new TQJson();
  doc->Parse(u"[" + object + u"," + object + u"," + object + u"]");
  TQJson* kept = doc->Items(1);
  kept->Detach();
  delete doc;
  ASSERT_EQ(kept->Count(), 300);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(kept->Items(i)->Name(), u"shared_member_" + platform::IntToStr(i));
  EXPECT_NE(kept->ItemByName(u"shared_member_299"), nullptr);
  delete kept;
}
