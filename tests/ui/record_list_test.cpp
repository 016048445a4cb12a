// The record list window, driven through its buttons as a user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "form_helpers.h"

using namespace test_ui;
using Unit1::TForm1;

namespace {

// Which rows the list shows after a sequence of presses: how many times the
// captions "0" to "1000" run, and whether they come from the document.
struct PressCase {
  const char* name;
  std::string presses;  // 'O' for "OwnerData", 'D' for "直接"
  int runs;
  bool ownerData;
};

void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }

class RecordListPresses : public testing::TestWithParam<PressCase> {};

TEST_P(RecordListPresses, ListShowsTheRecords) {
  const PressCase& c = GetParam();
  FormHolder form;
  for (char press : c.presses) Press(press == 'O' ? form->BitBtn1 : form->BitBtn2);

  ui::TListView* list = form->ListView1;
  EXPECT_EQ(list->OwnerData(), c.ownerData);
  ASSERT_EQ(RowCount(list), 1001 * c.runs);
  ASSERT_EQ(list->Items()->Count(), 1001 * c.runs);
  for (int row = 0; row < 1001 * c.runs; ++row) {
    ASSERT_EQ(Cell(list, row, 0), QString::number(row % 1001)) << "row " << row;
    for (int column = 1; column < 8; ++column)
      ASSERT_EQ(Cell(list, row, column), kTestText) << "row " << row << " column " << column;
    // Rows from the document carry the eight members read; rows added directly ten texts.
    ASSERT_EQ(list->Items()->Item(row)->SubItems()->Count(), c.ownerData ? 8 : 10);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Window, RecordListPresses,
    testing::Values(PressCase{"OwnerData", "O", 1, true},
                    PressCase{"OwnerDataTwice", "OO", 1, true},
                    PressCase{"DirectAtStart", "D", 1, false},
                    PressCase{"DirectTwiceAppends", "DD", 2, false},
                    PressCase{"OwnerDataThenDirect", "OD", 1, false},
                    PressCase{"OwnerDataDirectOwnerData", "ODO", 1, true},
                    PressCase{"DirectThenOwnerData", "DO", 1, true}),
    [](const testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

TEST(RecordList, StartsEmptyWithTheDocumentBuilt) {
  FormHolder form;
  EXPECT_EQ(RowCount(form->ListView1), 0);
  EXPECT_FALSE(form->ListView1->OwnerData());
  EXPECT_EQ(form->ListView1->BevelEdges(), (ui::TBevelEdges{ui::beLeft, ui::beTop, ui::beRight}));
  ASSERT_NE(form->Djson, nullptr);
  ASSERT_EQ(form->Djson->Count(), 1001);
  vozaz::TQJson* last = form->Djson->Items(1000);
  EXPECT_EQ(last->Name(), u"1000");
  ASSERT_EQ(last->Count(), 10);
  EXPECT_EQ(last->Items(9)->Name(), u"test0");
  EXPECT_EQ(last->Items(9)->DataType(), vozaz::jdtString);
  EXPECT_EQ(QString::fromStdU16String(last->Items(9)->AsString()), kTestText);
}

// Records every row request, then answers it as the window does.
class RequestRecordingForm : public TForm1 {
 public:
  explicit RequestRecordingForm(ui::TComponent* AOwner) : TForm1(AOwner) {
    ListView1->SetOnData(ui::TLVOwnerDataEvent(this, &RequestRecordingForm::RecordRequest));
  }

  struct Request {
    int row;
    std::u16string caption;
    std::vector<std::u16string> subItems;
  };
  std::vector<Request> Requests;

 private:
  void RecordRequest(ui::TObject* Sender, ui::TListItem* Item) {
    EXPECT_TRUE(Item->Caption().empty());
    EXPECT_EQ(Item->SubItems()->Count(), 0);
    ListView1Data(Sender, Item);
    Request r{Item->Index(), Item->Caption(), {}};
    for (int k = 0; k < Item->SubItems()->Count(); ++k) r.subItems.push_back(Item->SubItems()->Strings(k));
    Requests.push_back(std::move(r));
  }
};

// Showing the window in owner-data mode asks for the rows it paints, each
// once, and each answer comes from the document.
TEST(RecordList, OwnerDataPaintsOnlyVisibleRowsFromTheDocument) {
  FormHolder<RequestRecordingForm> form;
  form->Show();
  QApplication::processEvents();
  Press(form->BitBtn1);  // its Update paints now

  QTreeView* view = form->ListView1->View();
  const int lastVisible = view->indexAt(QPoint(1, view->viewport()->height() - 1)).row();
  ASSERT_GT(lastVisible, 5);
  ASSERT_LT(lastVisible, 60);

  std::set<int> rows;
  for (const auto& r : form->Requests) {
    EXPECT_TRUE(rows.insert(r.row).second) << "row " << r.row << " asked twice in one paint";
    vozaz::TQJson* record = form->Djson->Items(r.row);
    EXPECT_EQ(r.caption, record->Name());
    static const char16_t* const names[] = {u"test1", u"test2", u"test3", u"test4",
                                            u"test5", u"test6", u"test7", u"test8"};
    ASSERT_EQ(r.subItems.size(), 8u);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(r.subItems[k], record->ValueByName(names[k], u"x"));
  }
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(*rows.begin(), 0);
  EXPECT_EQ(*rows.rbegin(), lastVisible);
  EXPECT_EQ(static_cast<int>(rows.size()), lastVisible + 1);

  // A later paint asks again, for the same rows.
  form->Requests.clear();
  form->ListView1->Update();
  EXPECT_EQ(static_cast<int>(form->Requests.size()), lastVisible + 1);
  form->Close();
}

// Closing the main window ends the loop and frees the form: its destroy
// event releases the whole document once, after clearing the field.
TEST(RecordList, ClosingReleasesTheDocumentOnce) {
  int released = 0;
  bool fieldClearedFirst = true;
  vozaz::JsonNodeReleaser = [&](vozaz::TQJson* ANode) {
    ++released;
    fieldClearedFirst = fieldClearedFirst && Unit1::Form1 && Unit1::Form1->Djson == nullptr;
    delete ANode;
  };
  ui::Application->CreateForm(Unit1::Form1);
  ASSERT_EQ(ui::Application->MainForm(), Unit1::Form1);
  QTimer::singleShot(0, [] { Unit1::Form1->Close(); });
  ui::Application->Run();
  vozaz::JsonNodeReleaser = nullptr;

  EXPECT_EQ(released, 1001 + 1001 * 10);  // the records and their members
  EXPECT_TRUE(fieldClearedFirst);
  EXPECT_EQ(Unit1::Form1, nullptr);
  EXPECT_EQ(ui::Application->MainForm(), nullptr);
}

}  // namespace
