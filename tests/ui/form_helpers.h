// Shared by the window's tests: making the real form and reading what its
// list shows, through the same Qt model the view paints from.
#pragma once

#include <QAbstractItemModel>
#include <QPushButton>
#include <QString>
#include <QTreeView>
#include <string>

#include "app/Unit1.h"
#include "ui/component.h"

namespace test_ui {

inline const QString kTestText =
    QString::fromUtf8("asfasd好像不是 BUG.fasd好像不是 BUG.好像不是 BUG.好像不是 BUG.好像不是 BUG.");

// A form made and freed the way the toolkit makes and frees forms, so its
// create and destroy events run.
template <class T = Unit1::TForm1>
class FormHolder {
 public:
  FormHolder() : FForm(ui::Create<T>(nullptr)) {}
  ~FormHolder() { FForm->Free(); }
  FormHolder(const FormHolder&) = delete;
  FormHolder& operator=(const FormHolder&) = delete;
  T* operator->() const { return FForm; }
  T* get() const { return FForm; }

 private:
  T* FForm;
};

// The text the list shows in a cell.
inline QString Cell(ui::TListView* AListView, int ARow, int AColumn) {
  QAbstractItemModel* model = AListView->View()->model();
  return model->data(model->index(ARow, AColumn)).toString();
}

inline int RowCount(ui::TListView* AListView) { return AListView->View()->model()->rowCount(); }

// A press as the user makes it, through Qt's button.
inline void Press(ui::TBitBtn* AButton) { static_cast<QPushButton*>(AButton->Handle())->click(); }

}  // namespace test_ui
