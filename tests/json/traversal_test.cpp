/*
 * Parses small JSON documents, runs a walk or a lookup over them and compares what came back with
 * the expected names, nodes or compact text. The walks hand nodes to a callback together with an
 * Accept flag; the callbacks here record what was offered, change the flag, delete the node or
 * throw, which exposes the visiting order and what a refusal means. That meaning differs: in
 * ForEach it stops the walk, in FindIf the search goes on, in DeleteIf the node stays and in
 * CopyIf the node is left out. The later tests cover lookups by name, value and regular
 * expression, whose results are flags, indexes or lists of nodes still owned by the document.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "json/vozaz.h"
#include "node_test_support.h"
#include "platform/datetime.h"
#include "platform/exceptions.h"
#include "platform/format.h"
#include "platform/variant.h"
#include "query_test_support.h"

using namespace vozaz;
using namespace vozaz::testing;
using platform::Variant;
using Names = std::vector<std::u16string>;

namespace {

// Records what a walk offers; refuses by name or by kind as told.
struct Recorder {
  Recorder(TQJson* ASender, void* ATag, std::u16string AStopAt = u"")
      : expectedSender(ASender), expectedTag(ATag), stopAt(std::move(AStopAt)) {}

  // Compared by address and not owned, like the tag below, so the document has to outlive the
  // walk.
  TQJson* expectedSender;
  void* expectedTag;
  Names offered;
  // An empty text switches refusal by name off, so array elements, which have no name, are not
  // refused by accident.
  std::u16string stopAt;
  bool rejectContainers = false;
  // Goes false on the first wrong sender or tag and stays false, so one check after the walk
  // covers the offers made during it.
  bool senderAndTagRight = true;

  // Accept is written just to refuse. For other nodes the value set by the walk stands, so the
  // recorder depends on Accept arriving as true.
  void Offer(TQJson* ASender, TQJson* AItem, bool& Accept, void* ATag) {
    senderAndTagRight = senderAndTagRight && ASender == expectedSender && ATag == expectedTag;
    // Array elements have an empty name, so their text is recorded instead; the elements of [1,2]
    // appear as "1" and "2".
    offered.push_back(AItem->Name().empty() ? AItem->AsString() : AItem->Name());
    if (!stopAt.empty() && AItem->Name() == stopAt) Accept = false;
    if (rejectContainers && TQJson::IsContainerKind(AItem->DataType())) Accept = false;
  }
};

// The accepted names are copied into the closure but AOffered is held by reference, so that vector
// must outlive the returned callback. Unlike Recorder, it writes Accept for both answers.
TQJsonFilterEventA AcceptNames(Names AAccepted, Names& AOffered) {
  return [AAccepted, &AOffered](TQJson*, TQJson* AItem, bool& Accept, void*) {
    AOffered.push_back(AItem->Name());
    Accept = std::find(AAccepted.begin(), AAccepted.end(), AItem->Name()) != AAccepted.end();
  };
}

// Streaming a char16_t pointer into a failure message would not show its text, so the string is
// converted to narrow, printable form first.
std::string P(const char16_t* AText) { return ::testing::PrintToString(std::u16string(AText)); }

}  // namespace

TEST(Traversal, ForEachOffersInPreOrderUntilStopped) {
  auto d = Parsed(u"{\"p\":{\"q\":1},\"r\":2}");
  int tag = 0;
  // With nest and a stop at "q", the refusal inside "p" ends the whole walk and not just that
  // level: "p" and "q" are offered, "r" is not.
  struct Case {
    bool nest;
    const char16_t* stopAt;
    Names offered;
  } cases[] = {{true, u"", {u"p", u"q", u"r"}}, {false, u"", {u"p", u"r"}}, {true, u"q", {u"p", u"q"}},
               {false, u"p", {u"p"}}};
  for (const auto& c : cases) {
    Recorder byEvent(d.get(), &tag, c.stopAt);
    // The object-and-method form of the callback; the closure below must produce the same offers,
    // so each form gets a fresh recorder.
    d->ForEach(TQJsonFilterEvent(&byEvent, &Recorder::Offer), c.nest, &tag);
    EXPECT_EQ(byEvent.offered, c.offered);
    EXPECT_TRUE(byEvent.senderAndTagRight);

    Recorder byClosure(d.get(), &tag, c.stopAt);
    d->ForEach([&byClosure](TQJson* s, TQJson* i, bool& a, void* t) { byClosure.Offer(s, i, a, t); }, c.nest, &tag);
    EXPECT_EQ(byClosure.offered, c.offered);
  }
  // An absent callback in either form must be a plain no-op; the test passes if nothing is called
  // and nothing is thrown.
  d->ForEach(TQJsonFilterEvent(), true, nullptr);
  d->ForEach(TQJsonFilterEventA(), true, nullptr);
}

TEST(Traversal, WalksSurviveCallbacksThatFreeTheOfferedNode) {
  // Released nodes are destroyed at once, so the sanitizer build sees any
  // use of a node after the callback deleted it.
  ScopedHooks hooks(nullptr, [](TQJson* ANode) { delete ANode; });
  auto d = Parsed(u"[{\"a\":[1,2]},{\"b\":3},4]");
  Names offered;
  d->ForEach([&](TQJson*, TQJson* AItem, bool&, void*) {
    offered.push_back(AItem->Name());
    // The elements 1 and 2 go with "a", so they must not be offered; the walk continues with the
    // second object, whose name is empty, then "b" and 4.
    if (AItem->Name() == u"a") AItem->Delete();
  }, true, nullptr);
  EXPECT_EQ(offered, (Names{u"", u"a", u"", u"b", u""}));
  EXPECT_EQ(Compact(d.get()), u"[{},{\"b\":3},4]");

  // FindIf reads the count once: the accessor's range check stops it.
  auto f = Parsed(u"[[1,2],[3]]");
  // The count is 2 at the start. Deleting [1,2] moves [3] to index 0, so the next read at index 1
  // is out of range and raises, leaving [3] not offered and still in the document.
  EXPECT_THROW(f->FindIf(nullptr, true, [](TQJson*, TQJson* AItem, bool& Accept, void*) {
    Accept = false;
    if (AItem->IsArray()) AItem->Delete();
  }), platform::EArgumentOutOfRangeException);
  EXPECT_EQ(Compact(f.get()), u"[[3]]");

  auto g = Parsed(u"{\"a\":{\"x\":1},\"b\":2,\"c\":3}");
  // "b" is removed by the callback while Accept says to keep it. "c" slides into the freed place
  // and must neither be skipped nor removed.
  g->DeleteIf(nullptr, true, [](TQJson*, TQJson* AItem, bool& Accept, void*) {
    Accept = false;
    if (AItem->Name() == u"b") AItem->Delete();
  });
  EXPECT_EQ(Compact(g.get()), u"{\"a\":{\"x\":1},\"c\":3}");

  // A filter that deletes the node itself, accepted or not, leaves the next
  // one to be offered and kept or deleted by its own answer.
  auto numbers = Parsed(u"[0,1,2,3,4,5,6,7,8,9]");
  numbers->DeleteIf(nullptr, true, [](TQJson*, TQJson* AItem, bool& Accept, void*) {
    // Saved before the deletion below, because AItem may not be touched once it is deleted; the
    // final assignment uses this flag alone.
    const bool even = AItem->AsInt64() % 2 == 0;
    if (even && AItem->AsInt64() % 4 == 0) AItem->Delete();  // 0, 4, 8 go by the filter's hand
    Accept = even;
  });
  EXPECT_EQ(Compact(numbers.get()), u"[1,3,5,7,9]");

  auto h = Parsed(u"[1,[2],3]");
  // Deleting [2] moves 3 to index 1, so 3 is copied in its place, and it must appear once in the
  // result, not a second time for its old index.
  std::unique_ptr<TQJson> copy(h->CopyIf(nullptr, [](TQJson*, TQJson* AItem, bool&, void*) {
    if (AItem->IsArray()) AItem->Delete();  // the copy takes what is at that place now
  }));
  EXPECT_EQ(Compact(copy.get()), u"[1,3]");
}

TEST(Traversal, FindIfReturnsTheFirstAcceptedInPreOrder) {
  auto d = Parsed(u"[[1,2],3]");
  // The first argument of FindIf is the tag, whereas ForEach takes it last; the recorder therefore
  // expects a null tag.
  Recorder values(d.get(), nullptr);
  values.rejectContainers = true;
  // Refusing [1,2] does not close it to the search: its elements are offered next, and 1 is the
  // first node that is not a container.
  EXPECT_EQ(d->FindIf(nullptr, true, TQJsonFilterEvent(&values, &Recorder::Offer)), d->Items(0)->Items(0));
  // Without nesting the refused array is not entered, so the search moves on to 3.
  EXPECT_EQ(d->FindIf(nullptr, false, TQJsonFilterEvent(&values, &Recorder::Offer)), d->Items(1));
  // A callback that leaves Accept alone accepts the node. The result is the first child, which
  // shows that the root itself is not a candidate.
  EXPECT_EQ(d->FindIf(nullptr, true, [](TQJson*, TQJson*, bool&, void*) {}), d->Items(0));
  EXPECT_EQ(d->FindIf(nullptr, true, TQJsonFilterEventA()), nullptr);
  EXPECT_EQ(d->FindIf(nullptr, true, [](TQJson*, TQJson*, bool& Accept, void*) { Accept = false; }), nullptr);
}

TEST(Traversal, DeleteIfOffersDescendantsBeforeTheirParent) {
  auto d = Parsed(u"{\"a\":{\"x\":1,\"y\":2},\"b\":3}");
  Names offered;
  // "y" is refused yet disappears, because its parent "a" is offered afterwards and accepted.
  // Keeping a descendant therefore does not protect it from the removal of its parent.
  d->DeleteIf(nullptr, true, AcceptNames({u"x", u"a"}, offered));
  EXPECT_EQ(offered, (Names{u"x", u"y", u"a", u"b"}));
  EXPECT_EQ(Compact(d.get()), u"{\"b\":3}");

  auto shallow = Parsed(u"{\"a\":{\"x\":1},\"x\":2,\"c\":3}");
  offered.clear();
  // Without nesting just the direct children are offered, so the "x" inside "a" survives while the
  // one beside it goes.
  shallow->DeleteIf(nullptr, false, AcceptNames({u"x"}, offered));
  EXPECT_EQ(offered, (Names{u"a", u"x", u"c"}));
  EXPECT_EQ(Compact(shallow.get()), u"{\"a\":{\"x\":1},\"c\":3}");

  // Consecutive accepted children: the index stays while they go.
  auto all = Parsed(u"[1,2,3,[4]]");
  // The stop name matches nothing, so Accept keeps its initial true and each offered node is
  // deleted.
  Recorder none(all.get(), nullptr, u"no such name");
  all->DeleteIf(nullptr, true, TQJsonFilterEvent(&none, &Recorder::Offer));
  EXPECT_EQ(all->Count(), 0);
  ASSERT_EQ(none.offered.size(), 5u);  // the array last, after its element went
  EXPECT_EQ(none.offered[3], u"4");

  auto cleared = Parsed(u"[1,[2]]");
  // An empty filter removes the children without asking, whereas FindIf with an empty filter finds
  // nothing.
  cleared->DeleteIf(nullptr, true, TQJsonFilterEvent());
  EXPECT_EQ(cleared->Count(), 0);
}

TEST(Traversal, CopyIfCopiesTheAcceptedPart) {
  auto d = Parsed(u"[1,{\"k\":2,\"j\":[7]},3]");
  // The name and the comment are set to show which of them a copy carries over: the root's name is
  // kept, the child's comment is not.
  d->SetName(u"root");
  d->Items(0)->SetComment(u"note");
  Names offered;
  auto rejectThree = [&offered](TQJson*, TQJson* AItem, bool& Accept, void*) {
    offered.push_back(AItem->AsString());
    Accept = AItem->AsString() != u"3" && AItem->Name() != u"j";
  };
  // The caller owns the returned tree, hence the unique_ptr. It is a separate root with no parent
  // and with nodes of its own.
  std::unique_ptr<TQJson> copy(d->CopyIf(nullptr, rejectThree));
  EXPECT_EQ(Compact(copy.get()), u"[1,{\"k\":2}]");
  EXPECT_EQ(copy->DataType(), jdtArray);
  EXPECT_EQ(copy->Name(), u"root");
  EXPECT_EQ(copy->Parent(), nullptr);
  EXPECT_EQ(copy->Items(0)->Comment(), u"");
  EXPECT_NE(copy->Items(1), d->Items(1));
  EXPECT_EQ(offered.size(), 5u);  // 1, the object, k, j, 3: nothing inside the rejected j
  EXPECT_EQ(Compact(d.get()), u"[1,{\"k\":2,\"j\":[7]},3]");

  // A value node is copied without asking the filter.
  auto value = Parsed(u"\"text\"");
  bool called = false;
  std::unique_ptr<TQJson> valueCopy(value->CopyIf(nullptr, [&called](TQJson*, TQJson*, bool&, void*) { called = true; }));
  EXPECT_FALSE(called);
  EXPECT_EQ(valueCopy->AsString(), u"text");

  std::unique_ptr<TQJson> full(d->CopyIf(nullptr, TQJsonFilterEvent()));
  EXPECT_EQ(Compact(full.get()), Compact(d.get()));

  // A filter's error ends the copy and nothing is returned or leaked.
  EXPECT_THROW(d->CopyIf(nullptr, [](TQJson*, TQJson* AItem, bool&, void*) {
    // By the time "k" is offered, 1 and the enclosing object have been accepted, so a partly built
    // copy exists and has to be released.
    if (AItem->Name() == u"k") throw platform::Exception(u"stop");
  }), platform::Exception);
}

// An absent callback may be written as nullptr, each walk then doing what
// it does without one.
TEST(Traversal, NullptrIsAnAbsentCallback) {
  auto d = Parsed(uR"({"a":1,"b":{"c":2}})");
  d->ForEach(nullptr, true, nullptr);
  EXPECT_EQ(d->FindIf(nullptr, true, nullptr), nullptr);
  std::unique_ptr<TQJson> copy(d->CopyIf(nullptr, nullptr));
  EXPECT_EQ(Compact(copy.get()), Compact(d.get()));
  std::shared_ptr<IQJsonContainer> all = d->Match(u".", {jmsMatchName, jmsNest});
  // With no filter Match hands back the same container; the comparison is of the shared pointers,
  // not of the contents.
  EXPECT_EQ(all->Match(nullptr, nullptr), all);
  // Comes last because it empties the document that the checks above read.
  d->DeleteIf(nullptr, false, nullptr);
  EXPECT_EQ(d->Count(), 0);
}

TEST(Traversal, ContainsNameEntersObjectsButNotArrays) {
  // Nesting passes through objects alone: "k" is found three objects deep, but not in an object
  // that sits inside an array.
  struct Case {
    const char16_t* doc;
    bool nest;
    bool found;
  } cases[] = {{u"{\"a\":[{\"k\":1}]}", true, false}, {u"{\"a\":{\"k\":1}}", true, true},
               {u"{\"a\":{\"k\":1}}", false, false}, {u"{\"b\":1,\"k\":null}", false, true},
               {u"{\"a\":{\"b\":{\"c\":{\"k\":1}}}}", true, true}};
  for (const auto& c : cases) EXPECT_EQ(Parsed(c.doc)->ContainsName(u"k", c.nest), c.found) << P(c.doc);
  auto folded = Parsed(u"{\"a\":{\"K\":1}}");
  // Set on the root, and it must also hold for the names inside "a", where "K" then answers to
  // "k".
  folded->SetIgnoreCase(true);
  EXPECT_TRUE(folded->ContainsName(u"k", true));
}

TEST(Traversal, ContainsValueLooseByTextStrictByKind) {
  // Strict asks for a matching kind, loose for matching text. The number 1 against the text "1" is
  // therefore a loose match only, while 7 against the double 7.0 passes both ways because the
  // double is a whole number.
  struct Case {
    const char16_t* doc;
    Variant value;
    bool nest;
    bool strict;
    bool loose;
  } cases[] = {
      {u"{\"a\":1}", Variant(u"1"), false, false, true},
      {u"{\"a\":\"1\"}", Variant(1), false, true, true},
      {u"{\"a\":2.5}", Variant(2.5), false, false, true},  // a decimal never matches strictly
      {u"{\"a\":true}", Variant(true), false, true, false},  // loosely "true" against the Boolean word "True"
      {u"{\"a\":7}", Variant(int64_t{7}), false, true, true},
      {u"{\"a\":7}", Variant(7.0), false, true, true},
      {u"{\"a\":null}", platform::Null(), false, true, true},
      {u"{\"a\":null}", Variant(), false, false, false},  // empty is not null
      {u"{\"a\":{\"b\":[5]}}", Variant(5), true, true, true},
      {u"{\"a\":{\"b\":[5]}}", Variant(5), false, false, false},
      {u"{\"a\":[5]}", Variant(u"[\r\n  5\r\n]"), true, false, false},  // containers are never compared
  };
  for (const auto& c : cases) {
    auto d = Parsed(c.doc);
    EXPECT_EQ(d->ContainsValue(c.value, c.nest, true), c.strict) << P(c.doc);
    EXPECT_EQ(d->ContainsValue(c.value, c.nest, false), c.loose) << P(c.doc);
  }

  auto folded = Parsed(u"{\"a\":\"ABC\"}");
  folded->SetIgnoreCase(true);
  // Ignoring case affects the strict comparison of strings; the loose one still tells "ABC" from
  // "abc".
  EXPECT_TRUE(folded->ContainsValue(Variant(u"abc"), false, true));
  EXPECT_FALSE(folded->ContainsValue(Variant(u"abc"), false, false));

  auto dates = Parsed(u"{}");
  dates->AddDateTime(u"d", TDateTime(45000.5));
  EXPECT_TRUE(dates->ContainsValue(Variant(TDateTime(45000.5)), false, true));
  EXPECT_FALSE(dates->ContainsValue(Variant(45000.5), false, true));  // a double is no date
}

TEST(Traversal, IndexOfValueComparesDirectChildren) {
  // The last two columns are the expected index, or -1 for no match. In ["2",2] a search for the
  // number 2 gives 0 loosely, through the text "2", and 1 strictly. An empty variant does match
  // null here, unlike in ContainsValue.
  struct Case {
    const char16_t* doc;
    Variant value;
    int strict;
    int loose;
  } cases[] = {
      {u"[[0],[1,2]]", platform::VarArrayOf({1, 2}), 1, 1},
      {u"[1,2]", platform::VarArrayOf({1, 2}), -1, -1},
      {u"[{\"x\":1,\"y\":\"a\"}]", platform::VarArrayOf({1, u"a"}), 0, 0},  // names play no part
      {u"[\"2\",2]", Variant(2), 1, 0},
      {u"[\"2.5\",2.5]", Variant(2.5), 1, 0},
      {u"[1,\"x\"]", Variant(u"x"), 1, 1},
      {u"[\"true\",true]", Variant(true), 1, 0},
      {u"[1,true]", Variant(true), 1, 0},  // loosely 1 reads as true
      {u"[1,null]", platform::Null(), 1, 1},
      {u"[1,null]", Variant(), 1, 1},
      {u"[[1],1]", Variant(1), 1, 1},
      {u"[3,[[1,2]]]", Variant(1), -1, -1},  // only direct children
  };
  for (const auto& c : cases) {
    auto d = Parsed(c.doc);
    EXPECT_EQ(d->IndexOfValue(c.value, true), c.strict) << P(c.doc);
    EXPECT_EQ(d->IndexOfValue(c.value, false), c.loose) << P(c.doc);
  }

  // A date matches a date-time child, or a string child in any of the three
  // date-time text forms read back to the same moment.
  const TDateTime moment(25569.0 + 1700000000.0 / 86400.0);  // 2023-11-14 22:13:20 UTC
  // The 1 takes index 0, which puts the three text forms and the real date-time at indexes 1 to 4,
  // the range of the loop below.
  auto texts = Parsed(u"[1]");
  texts->Add(u"", std::u16string_view(u"2023-11-14T22:13:20.000"), jdtString);
  texts->Add(u"", std::u16string_view(u"/DATE(1700000000000)/"), jdtString);
  texts->Add(u"", std::u16string_view(u"Tue, 14 Nov 2023 22:13:20 GMT"), jdtString);
  texts->AddDateTime(u"", moment);
  for (int i = 1; i <= 4; ++i) {
    // The leading string is no date and has to be passed over, so a correct match is at index 1.
    auto one = Parsed(u"[\"not a date\"]");
    // Copied because the node from Items still belongs to the other document.
    one->Add(u"", texts->Items(i)->Copy());
    EXPECT_EQ(one->IndexOfValue(Variant(moment), true), 1) << i;
  }
  EXPECT_EQ(Parsed(u"[5]")->IndexOfValue(Variant(moment), false), -1);
}

TEST(Traversal, ItemByNameCollectsExactNamesInPreOrder) {
  auto d = Parsed(u"{\"n\":{\"n\":1},\"m\":[{\"n\":2}],\"nn\":3}");
  // Starts with one entry so that the test can tell appending from replacing.
  std::vector<TQJson*> list{nullptr};
  EXPECT_EQ(d->ItemByName(u"", list, true), -1);
  EXPECT_EQ(list.size(), 1u);

  // The return value is the number found in this call, not the list size. Arrays are entered here,
  // unlike in ContainsName, and "nn" is no match for "n".
  EXPECT_EQ(d->ItemByName(u"n", list, true), 3);
  ASSERT_EQ(list.size(), 4u);  // appended, never cleared
  EXPECT_EQ(list[1], d->Items(0));
  EXPECT_EQ(list[2], d->Items(0)->Items(0));
  EXPECT_EQ(list[3], d->Items(1)->Items(0)->Items(0));
  EXPECT_NE(d->Items(0)->NameHash(), 0u);  // the hash is cached on the way

  list.clear();
  EXPECT_EQ(d->ItemByName(u"n", list, false), 1);
  EXPECT_EQ(d->ItemByName(u"[0]", list, true), 0);  // no index form here
  EXPECT_EQ(list.size(), 1u);

  d->SetIgnoreCase(true);
  list.clear();
  EXPECT_EQ(d->ItemByName(u"N", list, true), 3);
}

TEST(Traversal, ItemByRegexMatchesNamesAnywhere) {
  // The window's document: records "0" to "1000", each with "test1" to "test9" and "test0".
  auto d = Parsed(u"{}");
  const char16_t* members[] = {u"test1", u"test2", u"test3", u"test4", u"test5",
                               u"test6", u"test7", u"test8", u"test9", u"test0"};
  // 1001 records with ten members each give the 10010 nodes expected from the nested search.
  for (int i = 0; i <= 1000; ++i) {
    TQJson* record = d->Add(platform::IntToStr(i), jdtObject);
    for (const char16_t* m : members) record->Add(m)->SetAsString(u"text");
  }

  std::vector<TQJson*> list;
  EXPECT_EQ(d->ItemByRegex(u"^t", list, false), 0);
  EXPECT_TRUE(list.empty());

  // The record names ending in 0 are "0", "10" up to "1000", which makes 101. Each record's index
  // equals its name, so match i is at index i * 10.
  EXPECT_EQ(d->ItemByRegex(u"0$", list, false), 101);
  ASSERT_EQ(list.size(), 101u);
  for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i], d->Items(static_cast<int>(i) * 10));

  list.clear();
  // The record names are digits and do not match, so the members fill the list ten per record, and
  // entry 10 is the first member of record 1.
  EXPECT_EQ(d->ItemByRegex(u"^t", list, true), 10010);
  ASSERT_EQ(list.size(), 10010u);
  EXPECT_EQ(list[0], d->Items(0)->Items(0));
  EXPECT_EQ(list[10], d->Items(1)->Items(0));
  EXPECT_EQ(list.back(), d->Items(1000)->Items(9));

  // Case-sensitive by default; the pattern's own option can fold case.
  list.clear();
  EXPECT_EQ(d->Items(5)->ItemByRegex(u"^TEST[12]$", list, false), 0);
  EXPECT_EQ(d->Items(5)->ItemByRegex(u"(?i)^TEST[12]$", list, false), 2);

  // A pattern the engine refuses raises before anything is appended.
  list.clear();
  // An empty pattern is refused with a message of its own, while the unclosed group below raises
  // the regular expression error.
  EXPECT_EQ(MessageOf([&] { d->ItemByRegex(u"", list, true); }),
            u"A regular expression specified in RegEx is required");
  EXPECT_THROW(d->ItemByRegex(u"(", list, true), platform::ERegularExpressionError);
  EXPECT_TRUE(list.empty());
}
