// The report-style list view: columns of text, one row per item, filled
// either with items held by the control or, in owner-data mode, row by row
// from the program when the control needs a row to paint it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/events.h"
#include "ui/control.h"

class QTreeView;

namespace ui {

class TListView;
class TListItem;
class ListViewModel;

class TListColumn {
 public:
  int Index() const { return FIndex; }
  const std::u16string& Caption() const { return FCaption; }
  void SetCaption(const std::u16string& ACaption);
  // The width in pixels at 96 dpi; the user may change it by dragging.
  int Width() const;
  void SetWidth(int AWidth);

  static constexpr int DefaultWidth = 50;

 private:
  friend class TListColumns;
  TListColumn(TListView* AListView, int AIndex) : FListView(AListView), FIndex(AIndex) {}

  TListView* FListView;
  int FIndex;
  std::u16string FCaption;
};

class TListColumns {
 public:
  // Appends a column with an empty caption and the default width.
  TListColumn* Add();
  int Count() const { return static_cast<int>(FColumns.size()); }
  TListColumn* Items(int AIndex) const { return FColumns.at(AIndex).get(); }

 private:
  friend class TListView;
  explicit TListColumns(TListView* AListView) : FListView(AListView) {}

  TListView* FListView;
  std::vector<std::unique_ptr<TListColumn>> FColumns;
};

// The texts an item shows after its caption: sub-item k in column k + 1.
class TSubItems {
 public:
  // Appends AText and returns its index.
  int Add(const std::u16string& AText);
  int Count() const { return static_cast<int>(FStrings.size()); }
  const std::u16string& Strings(int AIndex) const { return FStrings.at(AIndex); }

 private:
  friend class TListItem;
  friend class TListView;
  explicit TSubItems(TListItem* AItem) : FItem(AItem) {}

  TListItem* FItem;
  std::vector<std::u16string> FStrings;
};

class TListItem {
 public:
  TListItem(const TListItem&) = delete;
  TListItem& operator=(const TListItem&) = delete;

  // The row of the item.
  int Index() const { return FIndex; }
  const std::u16string& Caption() const { return FCaption; }
  void SetCaption(const std::u16string& ACaption);
  TSubItems* SubItems() { return &FSubItems; }
  const TSubItems* SubItems() const { return &FSubItems; }

 private:
  friend class TSubItems;
  friend class TListItems;
  friend class TListView;
  // AListView is repainted when the item changes; nullptr for the item a row
  // request fills, which is read while painting.
  TListItem(TListView* AListView, int AIndex)
      : FListView(AListView), FIndex(AIndex), FSubItems(this) {}
  void Changed();

  TListView* FListView;
  int FIndex;
  std::u16string FCaption;
  TSubItems FSubItems;
};

class TListItems {
 public:
  // Appends an item with an empty caption and no sub-items (not in owner-data
  // mode, where the control holds no items).
  TListItem* Add();
  // The number of rows: the items held, or in owner-data mode the number set.
  int Count() const;
  // In owner-data mode, sets the number of rows 0 to ACount - 1; otherwise
  // it does nothing (the count is that of the items added).
  void SetCount(int ACount);
  // The item of row AIndex. In owner-data mode it is filled by a row request
  // and stays valid until the next one.
  TListItem* Item(int AIndex);

 private:
  friend class TListView;
  explicit TListItems(TListView* AListView) : FListView(AListView) {}

  TListView* FListView;
  std::vector<std::unique_ptr<TListItem>> FItems;
  int FVirtualCount = 0;
};

// A row request: the handler fills Item (carrying the row's Index, an empty
// caption and no sub-items) with the row's texts.
using TLVOwnerDataEvent = platform::TEvent<void(TObject* Sender, TListItem* Item)>;

// Always a report view: a header with the columns' captions, then the rows.
class TListView : public TControl {
 public:
  explicit TListView(TComponent* AOwner);
  ~TListView() override;

  TListColumns* Columns() { return &FColumns; }
  TListItems* Items() { return &FItems; }

  // Selecting highlights the whole row rather than the first cell.
  bool RowSelect() const { return FRowSelect; }
  void SetRowSelect(bool AValue);

  // Qt paints every widget through a back buffer, so this records the choice
  // and changes nothing.
  bool DoubleBuffered() const { return FDoubleBuffered; }
  void SetDoubleBuffered(bool AValue) { FDoubleBuffered = AValue; }
  // The sides that have a bevel. Qt's style draws the list's frame on all
  // four sides whatever is set, so this too records the choice.
  TBevelEdges BevelEdges() const { return FBevelEdges; }
  void SetBevelEdges(TBevelEdges AValue) { FBevelEdges = AValue; }

  // Owner-data mode: the control holds no rows and asks OnData for each row
  // it needs. Changing the mode empties the list; setting the current mode
  // does nothing.
  bool OwnerData() const { return FOwnerData; }
  void SetOwnerData(bool AValue);

  const TLVOwnerDataEvent& OnData() const { return FOnData; }
  void SetOnData(const TLVOwnerDataEvent& AEvent) {
    FOnData = AEvent;
    ForgetRequestedRow();
  }

  // Repaints what needs painting now, not later in the event loop.
  void Update();

  QTreeView* View() const;

 private:
  friend class TListColumns;
  friend class TListColumn;
  friend class TListItems;
  friend class TListItem;
  friend class ListViewModel;
  friend class ListViewWidget;

  // The texts of row ARow; in owner-data mode from a row request, one per row
  // however many cells are read (the last row's answer is kept).
  TListItem* Row(int ARow);
  // Forgets the kept answer, so the next read of any row asks again.
  void ForgetRequestedRow() { FRequestedRow = -1; }
  void SetVirtualCount(int ACount);
  void RemoveAllRows();
  void ItemChanged();

  ListViewModel* FModel = nullptr;
  TListColumns FColumns{this};
  TListItems FItems{this};
  bool FRowSelect = false;
  bool FDoubleBuffered = false;
  TBevelEdges FBevelEdges{beLeft, beTop, beRight, beBottom};
  bool FOwnerData = false;
  TLVOwnerDataEvent FOnData;
  TListItem FRequestedItem{nullptr, -1};
  int FRequestedRow = -1;
};

}  // namespace ui
