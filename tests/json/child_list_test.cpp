// Child lists in each of their forms: none yet, up to two children held in
// the node itself, and a growing array, with the moves between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/json/node_test_support.h"

namespace vozaz::testing {
namespace {

// The values of an array's integer children, in order.
std::vector<int64_t> Values(TQJson* n) {
  std::vector<int64_t> values;
  for (TQJson* c : *n) values.push_back(c->AsInt64());
  return values;
}

// Every child points back at its parent and finds itself at its own index.
void ExpectLinked(TQJson* n) {
  for (int i = 0; i < n->Count(); ++i) {
    EXPECT_EQ(n->Items(i)->Parent(), n);
    EXPECT_EQ(n->Items(i)->ItemIndex(), i);
  }
}

// Random edits of one array against a plain vector of the same values, so
// that lists keep crossing between two and three children in both ways.
TEST(ChildList, RandomEditsMatchAPlainVector) {
  std::mt19937 random(20261216);
  for (int round = 0; round < 40; ++round) {
    Doc d = NewDoc();
    TQJson* list = d->AddArray(u"list");
    std::vector<int64_t> model;
    int64_t next = 0;
    for (int step = 0; step < 60; ++step) {
      const int n = static_cast<int>(model.size());
      switch (random() % 7) {
        case 0:
        case 1: {  // insert anywhere
          const int at = static_cast<int>(random() % (n + 1));
          list->Insert(at, u"")->SetAsInt64(next);
          model.insert(model.begin() + at, next++);
          break;
        }
        case 2:  // remove anywhere
          if (n != 0) {
            const int at = static_cast<int>(random() % n);
            delete list->Remove(at);
            model.erase(model.begin() + at);
          }
          break;
        case 3:  // move within the list
          if (n != 0) {
            const int from = static_cast<int>(random() % n), to = static_cast<int>(random() % n);
            list->Items(from)->MoveTo(list, to);
            const int64_t v = model[from];
            model.erase(model.begin() + from);
            model.insert(model.begin() + to, v);
          }
          break;
        case 4:  // swap and reverse
          if (n != 0) {
            const int a = static_cast<int>(random() % n), b = static_cast<int>(random() % n);
            list->ExchangeOrder(a, b);
            std::swap(model[a], model[b]);
          }
          list->RevertOrder(false);
          std::reverse(model.begin(), model.end());
          break;
        case 5:  // replace one child by a new node
          if (n != 0) {
            const int at = static_cast<int>(random() % n);
            TQJson* fresh = new TQJson();
            fresh->SetAsInt64(next);
            list->Replace(at, fresh);
            model[at] = next++;
          }
          break;
        case 6:  // start over now and then
          if (random() % 4 == 0) {
            list->Clear();
            model.clear();
          }
          break;
      }
      ASSERT_EQ(Values(list), model) << "round " << round << " step " << step;
      ExpectLinked(list);
    }
  }
}

// Parsed containers of every small size, nested in each other, read back and
// edited across the two-children boundary.
TEST(ChildList, ParsedSmallContainersReadAndEdit) {
  Doc d = NewDoc();
  const std::u16string text = u"[[],[1],[1,2],[1,2,3],{\"a\":1,\"b\":[[3,4],[5,6]]},[[7,8]]]";
  d->Parse(text);
  EXPECT_EQ(d->Encode(false, false, u""), text);
  ASSERT_EQ(d->Count(), 6);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d->Items(i)->Count(), i);
  ExpectLinked(d->Items(4));
  EXPECT_EQ(d->Items(4)->ItemByName(u"b")->Items(1)->Items(0)->AsInt64(), 5);

  TQJson* pair = d->Items(2);
  pair->Add(u"")->SetAsInt64(9);  // a parsed pair grows into an array
  pair->Insert(0, u"")->SetAsInt64(0);
  EXPECT_EQ(Values(pair), (std::vector<int64_t>{0, 1, 2, 9}));
  delete d->Items(1)->Remove(0);  // a single child leaves none
  EXPECT_EQ(d->Items(1)->Count(), 0);
  d->Items(1)->Add(u"")->SetAsInt64(4);
  EXPECT_EQ(Values(d->Items(1)), (std::vector<int64_t>{4}));

  // A change of kind drops the children, to the other container kind too.
  TQJson* inner = d->Items(5)->Items(0);
  inner->SetDataType(jdtObject);
  EXPECT_EQ(inner->Count(), 0);
  inner->Add(u"x")->SetAsInt64(1);
  inner->SetDataType(jdtString);
  EXPECT_EQ(inner->Count(), 0);
  inner->SetDataType(jdtArray);
  EXPECT_EQ(inner->Count(), 0);
  inner->Add(u"")->SetAsInt64(1);
  EXPECT_EQ(d->Encode(false, false, u""), u"[[],[4],[0,1,2,9],[1,2,3],{\"a\":1,\"b\":[[3,4],[5,6]]},[[1]]]");
}

// Children move between lists of different forms, and a list whose parse
// ends with two children after growing holds them like a parsed pair.
TEST(ChildList, ChildrenMoveBetweenListsOfEveryForm) {
  Doc d = NewDoc();
  d->Parse(u"{\"pair\":[1,2],\"long\":[3,4,5,6,7],\"none\":[]}");
  TQJson* pair = d->ItemByName(u"pair");
  TQJson* longList = d->ItemByName(u"long");
  TQJson* none = d->ItemByName(u"none");
  longList->Items(0)->MoveTo(pair, 1);
  longList->Items(0)->MoveTo(none, 0);
  pair->Items(0)->MoveTo(none, 5);
  EXPECT_EQ(Values(pair), (std::vector<int64_t>{3, 2}));
  EXPECT_EQ(Values(longList), (std::vector<int64_t>{5, 6, 7}));
  EXPECT_EQ(Values(none), (std::vector<int64_t>{4, 1}));
  ExpectLinked(pair);
  ExpectLinked(none);

  TQJson* copy = d->Copy();
  EXPECT_TRUE(copy->Equals(d.get()));
  delete copy;
  pair->Sort(false, false, jdtUnknown);
  EXPECT_EQ(Values(pair), (std::vector<int64_t>{2, 3}));
}

}  // namespace
}  // namespace vozaz::testing
