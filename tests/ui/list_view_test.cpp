// The list view of the toolkit: its two modes and its row requests.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QTreeView>
#include <vector>

#include "platform/exceptions.h"
#include "ui/forms.h"
#include "ui/listview.h"

namespace {

// A form with a three-column list view whose row requests are logged and
// answered with "r<row>" and "r<row>.<k>" for k = 0, 1.
class ListForm : public ui::TForm {
 public:
  explicit ListForm(ui::TComponent* AOwner) : ui::TForm(AOwner) {
    SetBounds(0, 0, 300, 200);
    List = new ui::TListView(this);
    List->SetParent(this);
    List->SetBounds(0, 0, 300, 200);
    for (int i = 0; i < 3; ++i) List->Columns()->Add()->SetCaption(u"c");
    List->SetOnData(ui::TLVOwnerDataEvent(this, &ListForm::Answer));
  }
  ~ListForm() override = default;

  // Works only outside owner-data mode, where Items()->Add() throws.
  void AddRows(int ACount) {
    for (int i = 0; i < ACount; ++i) List->Items()->Add()->SetCaption(u"item");
  }

  // Reads through the Qt model, so in owner-data mode a call here can trigger a row request.
  QString Cell(int ARow, int AColumn) const {
    QAbstractItemModel* model = List->View()->model();
    return model->data(model->index(ARow, AColumn)).toString();
  }

  ui::TListView* List;
  std::vector<int> Requests;

 private:
  // The caption arithmetic yields a digit only for rows 0 to 9, so tests using this handler must
  // stay within ten rows. It appends sub-items without clearing, and so relies on receiving an
  // item that has none.
  void Answer(ui::TObject* Sender, ui::TListItem* Item) {
    EXPECT_EQ(Sender, List);
    Requests.push_back(Item->Index());
    const std::u16string text = u"r" + std::u16string(1, u'0' + Item->Index());
    Item->SetCaption(text);
    Item->SubItems()->Add(text + u".0");
    Item->SubItems()->Add(text + u".1");
  }
};

class ListViewTest : public testing::Test {
 protected:
  ListForm* form = ui::Create<ListForm>(nullptr);
  ~ListViewTest() override { form->Free(); }
};

TEST_F(ListViewTest, SettingTheCurrentModeKeepsTheRowsAndChangingItEmptiesTheList) {
  form->AddRows(3);
  form->List->SetOwnerData(false);
  EXPECT_EQ(form->List->Items()->Count(), 3);

  form->List->SetOwnerData(true);
  EXPECT_EQ(form->List->Items()->Count(), 0);
  form->List->Items()->SetCount(5);
  // Setting the mode already in force is a no-op, so the count of 5 survives; only a real change
  // of mode empties the list.
  form->List->SetOwnerData(true);
  EXPECT_EQ(form->List->Items()->Count(), 5);

  form->List->SetOwnerData(false);
  EXPECT_EQ(form->List->Items()->Count(), 0);
  EXPECT_EQ(form->List->View()->model()->rowCount(), 0);
  // Setting counts and switching modes never needs a row's text, so the handler has not run.
  EXPECT_TRUE(form->Requests.empty());
}

TEST_F(ListViewTest, OwnerDataAsksOncePerRowWhateverTheCellsRead) {
  form->List->SetOwnerData(true);
  form->List->Items()->SetCount(10);
  EXPECT_TRUE(form->Requests.empty());  // nothing is asked before it is needed

  EXPECT_EQ(form->Cell(4, 0), "r4");
  EXPECT_EQ(form->Cell(4, 1), "r4.0");
  EXPECT_EQ(form->Cell(4, 2), "r4.1");
  EXPECT_EQ(form->Cell(7, 2), "r7.1");
  EXPECT_EQ(form->Cell(4, 0), "r4");
  // Three cells of row 4 cost one request because the answered row is kept. Reading row 7 replaces
  // it, so going back to row 4 asks again: 4, 7, 4.
  EXPECT_EQ(form->Requests, (std::vector<int>{4, 7, 4}));

  // A new count asks again even for the row read last.
  form->List->Items()->SetCount(10);
  EXPECT_EQ(form->Cell(4, 0), "r4");
  EXPECT_EQ(form->Requests.size(), 4u);
}

TEST_F(ListViewTest, RowsBeyondTheColumnsOrTheSubItemsShowAsHeldOrEmpty) {
  // The list starts outside owner-data mode, so the cells show the item's own text and not the
  // handler's. Column 1 shows sub-item 0; column 2 has no sub-item behind it and reads as empty.
  ui::TListItem* item = form->List->Items()->Add();
  item->SetCaption(u"a");
  item->SubItems()->Add(u"b");
  EXPECT_EQ(item->Index(), 0);
  EXPECT_EQ(form->Cell(0, 0), "a");
  EXPECT_EQ(form->Cell(0, 1), "b");
  EXPECT_EQ(form->Cell(0, 2), "");
}

TEST_F(ListViewTest, RefusesWhatOwnerDataModeCannotDo) {
  form->List->SetOwnerData(true);
  EXPECT_THROW(form->List->Items()->Add(), platform::Exception);
  EXPECT_THROW(form->List->Items()->SetCount(-1), platform::EArgumentOutOfRangeException);
  form->List->Items()->SetCount(2);
  // With a count of 2 the valid rows are 0 and 1, so 2 is the first index refused.
  EXPECT_THROW(form->List->Items()->Item(2), platform::EArgumentOutOfRangeException);
  // Fetching the item directly also requests its row: no cell was read through the model, yet the
  // caption is filled.
  EXPECT_EQ(form->List->Items()->Item(1)->Caption(), u"r1");
}

TEST_F(ListViewTest, AnExceptionFromARowRequestLeavesTheRowEmptyAndAsksAgain) {
  struct Failing {
    int calls = 0;
    void Answer(ui::TObject*, ui::TListItem*) {
      ++calls;
      throw platform::Exception(u"no such row");
    }
  } failing;
  // Replaces the handler that the form's constructor bound, so Requests stays empty and the calls
  // are counted in the local struct.
  form->List->SetOnData(ui::TLVOwnerDataEvent(&failing, &Failing::Answer));
  form->List->SetOwnerData(true);
  form->List->Items()->SetCount(1);
  EXPECT_EQ(form->Cell(0, 0), "");
  EXPECT_EQ(form->Cell(0, 1), "");
  // The exception does not escape the model read, and the failed answer is not kept: two cells of
  // the same row make two calls, where a successful answer would have served both.
  EXPECT_EQ(failing.calls, 2);
}

}  // namespace
