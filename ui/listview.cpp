/*
 * Shows a list's rows and columns through a Qt tree view, whose model copies no text but reads the
 * list each time Qt asks for a cell. Rows come from stored items or, in owner-data mode, from one
 * reusable item that the OnData handler fills. Changes to the number of rows or columns are
 * bracketed by the model's begin and end calls, with the data changed between them, so that Qt's
 * idea of the list stays in step. Changes to an item's text only schedule a repaint.
 */
#include "ui/listview.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTreeView>

#include "platform/exceptions.h"
#include "ui/qt_bridge.h"

namespace ui {

// What Qt's view reads: the list view's rows and columns, read only when the
// view needs a cell (for owner-data mode: only the rows it paints).
class ListViewModel : public QAbstractTableModel {
 public:
  ListViewModel(TListView* AListView, QObject* AParent)
      : QAbstractTableModel(AParent), FListView(AListView) {}

  // The list view reports its changes through these.
  using QAbstractItemModel::beginInsertColumns;
  using QAbstractItemModel::beginInsertRows;
  using QAbstractItemModel::beginRemoveRows;
  using QAbstractItemModel::endInsertColumns;
  using QAbstractItemModel::endInsertRows;
  using QAbstractItemModel::endRemoveRows;

  int rowCount(const QModelIndex& AParent) const override {
    // A valid parent is a cell, and cells have no children here; only the invisible root has rows.
    return AParent.isValid() ? 0 : FListView->Items()->Count();
  }

  int columnCount(const QModelIndex& AParent) const override {
    return AParent.isValid() ? 0 : FListView->Columns()->Count();
  }

  QVariant data(const QModelIndex& AIndex, int ARole) const override {
    if (ARole != Qt::DisplayRole || !AIndex.isValid()) return {};
    try {
      // Qt asks cell by cell, so in owner-data mode the first cell of a row calls the handler and
      // the others reuse its answer.
      const TListItem* item = FListView->Row(AIndex.row());
      const int column = AIndex.column();
      if (column == 0) return bridge::ToQString(item->Caption());
      // Sub-items beyond the columns are held but not shown; columns beyond
      // the sub-items stay empty.
      if (column - 1 < item->SubItems()->Count())
        return bridge::ToQString(item->SubItems()->Strings(column - 1));
      return QString();
    } catch (...) {
      // An exception must not unwind through Qt's own code, so it is handled here and the cell is
      // left empty.
      HandleException();
      return {};
    }
  }

  QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override {
    if (AOrientation != Qt::Horizontal || ARole != Qt::DisplayRole ||
        ASection >= FListView->Columns()->Count())
      return {};
    return bridge::ToQString(FListView->Columns()->Items(ASection)->Caption());
  }

 private:
  TListView* FListView;
};

// Qt's view of the list: each paint asks each row it shows afresh.
class ListViewWidget : public QTreeView {
 public:
  explicit ListViewWidget(TListView* AListView) : FListView(AListView) {}

 protected:
  void paintEvent(QPaintEvent* AEvent) override {
    FListView->ForgetRequestedRow();
    QTreeView::paintEvent(AEvent);
  }

 private:
  TListView* FListView;
};

void TListColumn::SetCaption(const std::u16string& ACaption) {
  FCaption = ACaption;
  emit FListView->FModel->headerDataChanged(Qt::Horizontal, FIndex, FIndex);
}

// The header holds the width, not the column, so a width the user dragged is returned too.
int TListColumn::Width() const { return FListView->View()->header()->sectionSize(FIndex); }

void TListColumn::SetWidth(int AWidth) {
  FListView->View()->header()->resizeSection(FIndex, std::max(AWidth, 0));
}

TListColumn* TListColumns::Add() {
  const int index = Count();
  auto column = std::unique_ptr<TListColumn>(new TListColumn(FListView, index));
  // Making room before the insertion is announced keeps push_back from throwing between the begin
  // and end calls.
  FColumns.reserve(FColumns.size() + 1);
  FListView->FModel->beginInsertColumns(QModelIndex(), index, index);
  FColumns.push_back(std::move(column));
  FListView->FModel->endInsertColumns();
  // The header has a section for the column only after endInsertColumns, so the width is set last.
  FColumns.back()->SetWidth(TListColumn::DefaultWidth);
  return FColumns.back().get();
}

int TSubItems::Add(const std::u16string& AText) {
  FStrings.push_back(AText);
  FItem->Changed();
  return Count() - 1;
}

void TListItem::SetCaption(const std::u16string& ACaption) {
  FCaption = ACaption;
  Changed();
}

void TListItem::Changed() {
  // The item filled by a row request has no list view. Otherwise filling it during a paint would
  // schedule another paint, which would ask again, without end.
  if (FListView) FListView->ItemChanged();
}

TListItem* TListItems::Add() {
  if (FListView->OwnerData())
    throw platform::Exception(u"Items cannot be added to a list view in owner-data mode");
  const int row = static_cast<int>(FItems.size());
  // Room grows 16, 32, 64 and so on, so adding many items one by one moves the stored pointers
  // only rarely.
  auto item = std::unique_ptr<TListItem>(new TListItem(FListView, row));
  // Room first, so nothing can fail between announcing the row and adding it.
  if (FItems.size() == FItems.capacity()) FItems.reserve(std::max<size_t>(16, 2 * FItems.size()));
  FListView->FModel->beginInsertRows(QModelIndex(), row, row);
  FItems.push_back(std::move(item));
  FListView->FModel->endInsertRows();
  return FItems.back().get();
}

int TListItems::Count() const {
  return FListView->OwnerData() ? FVirtualCount : static_cast<int>(FItems.size());
}

void TListItems::SetCount(int ACount) {
  // A negative count throws in either mode, even where a valid one would be ignored.
  if (ACount < 0) throw platform::EArgumentOutOfRangeException();
  if (FListView->OwnerData()) FListView->SetVirtualCount(ACount);
}

TListItem* TListItems::Item(int AIndex) {
  if (AIndex < 0 || AIndex >= Count()) throw platform::EArgumentOutOfRangeException();
  return FListView->Row(AIndex);
}

TListView::TListView(TComponent* AOwner) : TControl(AOwner, new ListViewWidget(this)) {
  QTreeView* view = View();
  // The model is a child of the view and is deleted with it. Setting it makes Qt read the counts,
  // which works because FColumns and FItems are already constructed.
  FModel = new ListViewModel(this, view);
  view->setModel(FModel);
  view->setRootIsDecorated(false);
  view->setItemsExpandable(false);
  // Every row as high as the first, so the view lays out the rows without
  // reading them.
  view->setUniformRowHeights(true);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->header()->setStretchLastSection(false);
  view->header()->setSectionsMovable(false);
  view->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Qt's tree view selects whole rows by default, so the initial false has to be applied as well.
  SetRowSelect(FRowSelect);
}

TListView::~TListView() {
  // The view and its model go before the rows they read.
  delete Handle();
}

QTreeView* TListView::View() const { return static_cast<QTreeView*>(Handle()); }

void TListView::SetRowSelect(bool AValue) {
  FRowSelect = AValue;
  View()->setSelectionBehavior(AValue ? QAbstractItemView::SelectRows
                                      : QAbstractItemView::SelectItems);
  View()->setAllColumnsShowFocus(AValue);
}

void TListView::SetOwnerData(bool AValue) {
  if (AValue == FOwnerData) return;
  // The rows go before the mode changes, because Count still has to report those of the old mode.
  RemoveAllRows();
  FOwnerData = AValue;
}

void TListView::Update() { View()->viewport()->repaint(); }

TListItem* TListView::Row(int ARow) {
  if (!FOwnerData) return FItems.FItems.at(ARow).get();
  if (ARow == FRequestedRow) return &FRequestedItem;
  // Nothing counts as kept while the handler runs; if it throws, a half-filled item is not taken
  // for this row's answer later.
  FRequestedRow = -1;
  FRequestedItem.FIndex = ARow;
  FRequestedItem.FCaption.clear();
  FRequestedItem.FSubItems.FStrings.clear();
  if (FOnData) FOnData(this, &FRequestedItem);
  FRequestedRow = ARow;
  return &FRequestedItem;
}

void TListView::SetVirtualCount(int ACount) {
  const int old = FItems.FVirtualCount;
  // Going from 4 to 10 inserts rows 4 to 9, and from 10 to 4 removes the same rows. An equal count
  // skips both branches but still drops the kept answer and repaints, so setting it again
  // refreshes the rows.
  if (ACount > old) {
    FModel->beginInsertRows(QModelIndex(), old, ACount - 1);
    FItems.FVirtualCount = ACount;
    FModel->endInsertRows();
  } else if (ACount < old) {
    FModel->beginRemoveRows(QModelIndex(), ACount, old - 1);
    FItems.FVirtualCount = ACount;
    FModel->endRemoveRows();
  }
  // The rows that stay are asked again when next painted.
  ForgetRequestedRow();
  View()->viewport()->update();
}

void TListView::RemoveAllRows() {
  const int count = FItems.Count();
  if (count > 0) {
    FModel->beginRemoveRows(QModelIndex(), 0, count - 1);
    FItems.FItems.clear();
    FItems.FVirtualCount = 0;
    FModel->endRemoveRows();
  }
  ForgetRequestedRow();
}

// The repaint is queued, so many changes in a row lead to one paint, whereas Update paints at
// once.
void TListView::ItemChanged() { View()->viewport()->update(); }

}  // namespace ui
