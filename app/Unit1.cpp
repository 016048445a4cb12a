/*
 * Shows a window with a list and two buttons that fill it in different ways. The create event
 * builds a document of 1001 records and the destroy event frees it, so the document has to exist
 * before the first button is pressed. That button gives the list only a row count, and
 * ListView1Data then supplies rows from the document. The second button stores finished rows in
 * the list without reading the document.
 */
#include "app/Unit1.h"

#include <array>
#include <string_view>

#include "platform/format.h"

namespace Unit1 {

using namespace ui;

TForm1* Form1 = nullptr;

namespace {

constexpr int RecordCount = 1001;

// Every member of every record holds it, and direct mode shows it in every cell.
constexpr std::u16string_view TestText =
    u"asfasd好像不是 BUG.fasd好像不是 BUG.好像不是 BUG.好像不是 BUG.好像不是 BUG.";

// The members of a record, in the order they are added.
constexpr std::array<std::u16string_view, 10> MemberNames = {
    u"test1", u"test2", u"test3", u"test4", u"test5",
    u"test6", u"test7", u"test8", u"test9", u"test0"};

// The members a row request reads: the first eight.
constexpr int ShownMemberCount = 8;

// The sub-items of a row added directly.
constexpr int DirectSubItemCount = 10;

}  // namespace

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
  // Sizes are pixels at 96 dpi; Qt scales them with the screen.
  SetCaption(u"Form1");
  SetBounds(0, 0, 624, 441);
  SetColor(clBtnFace);
  Font()->SetName(u"Segoe UI");
  Font()->SetHeight(-12);
  Font()->SetColor(clWindowText);
  SetOnCreate(TNotifyEvent(this, &TForm1::FormCreate));
  SetOnDestroy(TNotifyEvent(this, &TForm1::FormDestroy));

  ListView1 = new TListView(this);
  ListView1->SetParent(this);
  ListView1->SetBounds(0, 0, 616, 393);
  ListView1->SetAnchors({akLeft, akTop, akRight});
  static constexpr std::array<int, 8> ColumnWidths = {50, 50, 90, 120, 50, 50, 110, 180};
  for (int width : ColumnWidths) {
    TListColumn* column = ListView1->Columns()->Add();
    column->SetCaption(u"Test");
    column->SetWidth(width);
  }
  ListView1->SetRowSelect(true);
  ListView1->SetBevelEdges({ui::beLeft, ui::beTop, ui::beRight});
  ListView1->SetDoubleBuffered(true);
  ListView1->SetTabOrder(0);
  ListView1->SetOnData(TLVOwnerDataEvent(this, &TForm1::ListView1Data));

  BitBtn1 = new TBitBtn(this);
  BitBtn1->SetParent(this);
  // The right edge, 541 + 75 = 616, lines up with the list's, and the top sits 6 pixels below the
  // list's bottom at 393.
  BitBtn1->SetBounds(541, 399, 75, 25);
  BitBtn1->SetCaption(u"OwnerData");
  BitBtn1->SetTabOrder(1);
  BitBtn1->SetOnClick(TNotifyEvent(this, &TForm1::BitBtn1Click));

  BitBtn2 = new TBitBtn(this);
  BitBtn2->SetParent(this);
  BitBtn2->SetBounds(460, 399, 75, 25);
  BitBtn2->SetCaption(u"直接");
  BitBtn2->SetTabOrder(2);
  BitBtn2->SetOnClick(TNotifyEvent(this, &TForm1::BitBtn2Click));
}

void TForm1::FormCreate(TObject*) {
  Djson = new vozaz::TQJson();
  for (int i = 0; i < RecordCount; ++i) {
    // Records are named by position, "0" to "1000", so a record's name equals the caption direct
    // mode gives the same row.
    vozaz::TQJson* record = Djson->Add(platform::IntToStr(i));
    for (std::u16string_view name : MemberNames) record->Add(name)->SetAsString(TestText);
  }
}

void TForm1::FormDestroy(TObject*) {
  // The field is cleared before the delete, so it does not point at a document that is being
  // destroyed.
  vozaz::TQJson* document = Djson;
  Djson = nullptr;
  delete document;
}

void TForm1::BitBtn1Click(TObject*) {
  ListView1->SetOwnerData(true);
  ListView1->Items()->SetCount(Djson->Count());
  ListView1->Update();
}

void TForm1::BitBtn2Click(TObject*) {
  ListView1->SetOwnerData(false);
  // One string serves all 1001 * 10 = 10010 Add calls instead of being built from the view each
  // time.
  const std::u16string text(TestText);
  for (int i = 0; i < RecordCount; ++i) {
    TListItem* item = ListView1->Items()->Add();
    item->SetCaption(platform::IntToStr(i));
    for (int k = 0; k < DirectSubItemCount; ++k) item->SubItems()->Add(text);
  }
}

void TForm1::ListView1Data(TObject*, TListItem* Item) {
  // The row index serves directly as a record position, which relies on BitBtn1Click setting the
  // row count to Djson->Count().
  vozaz::TQJson* record = Djson->Items(Item->Index());
  Item->SetCaption(record->Name());
  for (int k = 0; k < ShownMemberCount; ++k)
    Item->SubItems()->Add(record->ValueByName(MemberNames[k], u""));
}

}  // namespace Unit1
