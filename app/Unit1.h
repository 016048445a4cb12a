// Unit Unit1: the record list window. It keeps 1001 records in a JSON
// document and shows them in a list view, either row by row as the list asks
// for them (owner-data mode) or added to the list all at once.
#pragma once

#include "json/vozaz.h"
#include "ui/buttons.h"
#include "ui/forms.h"
#include "ui/listview.h"

namespace Unit1 {

class TForm1 : public ui::TForm {
 public:
  // Lays the window out; its create event builds the document.
  explicit TForm1(ui::TComponent* AOwner);

  ui::TListView* ListView1;
  ui::TBitBtn* BitBtn1;  // "OwnerData"
  ui::TBitBtn* BitBtn2;  // "直接"
  // The document, from the create event to the destroy event.
  vozaz::TQJson* Djson = nullptr;

  void FormCreate(ui::TObject* Sender);
  void FormDestroy(ui::TObject* Sender);
  void BitBtn1Click(ui::TObject* Sender);
  void BitBtn2Click(ui::TObject* Sender);
  void ListView1Data(ui::TObject* Sender, ui::TListItem* Item);
};

extern TForm1* Form1;

}  // namespace Unit1
